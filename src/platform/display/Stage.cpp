/*
 * Runs the root of the display tree: it passes clock ticks on as frame events, draws the tree, and
 * routes touches and keys to its objects. Each tick first notifies the frame listeners while
 * started, then requests a redraw if something is dirty. Drawing clears that dirty flag whatever
 * the destination, so the cached image keeps a freshness flag of its own. Touch state persists
 * between injections, which lets moves and releases reach the object that was pressed.
 */
#include "platform/display/Stage.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <QImage>
#include <QPainter>

#include "platform/display/AppLifecycle.h"
#include "platform/display/KeyboardEvent.h"
#include "platform/display/Occlusion.h"
#include "platform/display/RenderContext.h"
#include "platform/display/TouchEvent.h"

namespace ossel {

namespace {

// A touch counts as down from its beginning until it ends; a hover does not.
bool isDown(TouchPhase phase) { return phase != TouchPhase::Hover && phase != TouchPhase::Ended; }

// Objects listening to the frame event, with handles that keep them alive while
// the frame is sent (the root may live outside a shared_ptr).
void collectFrameListeners(DisplayObject& object, std::vector<DisplayObject*>& out,
                           std::vector<std::shared_ptr<DisplayObject>>& keepAlive) {
  if (object.hasEventListener(Event::ENTER_FRAME)) {
    out.push_back(&object);
    // Stays null for an object that no shared_ptr owns; the raw pointer in `out` is the one used
    // for dispatch.
    keepAlive.push_back(object.weak_from_this().lock());
  }
  if (auto* container = dynamic_cast<DisplayObjectContainer*>(&object))
    for (const auto& child : container->children()) collectFrameListeners(*child, out, keepAlive);
}

}  // namespace

Stage::Size Stage::sizeForScreen(double screenWidth, double screenHeight) {
  // The larger ratio wins, so neither side exceeds its reference. A screen 2 times the reference
  // width and 3 times its height gives s = 3: full reference height and two thirds of the width.
  const double s = std::max(screenWidth / REFERENCE_WIDTH, screenHeight / REFERENCE_HEIGHT);
  if (s <= 0) return {REFERENCE_WIDTH, REFERENCE_HEIGHT};
  return {screenWidth / s, screenHeight / s};
}

Stage::Stage(double width, double height, std::shared_ptr<FrameClock> clock)
    : _stageWidth(width), _stageHeight(height), _clock(clock ? std::move(clock) : FrameClock::current()) {
  connectClock();
}

// The clock is shared and may outlive the stage, so the callback that captures `this` has to be
// removed.
Stage::~Stage() { disconnectClock(); }

void Stage::setStageSize(double width, double height) {
  if (width == _stageWidth && height == _stageHeight) return;
  _stageWidth = width;
  _stageHeight = height;
  // Size and flag are set before the event, so resize listeners already see the new state.
  _dirty = true;
  dispatchEventWith(Event::RESIZE, false, Value{{"width", width}, {"height", height}});
}

void Stage::setColor(std::uint32_t color) {
  _color = color;
  _dirty = true;
}

void Stage::setClock(std::shared_ptr<FrameClock> clock) {
  if (!clock || clock == _clock) return;
  // Must precede the assignment, because the connection number belongs to the old clock.
  disconnectClock();
  _clock = std::move(clock);
  connectClock();
}

void Stage::connectClock() {
  _clockConnection = _clock->onFrame.add([this](double seconds) { advanceTime(seconds); });
}

void Stage::disconnectClock() {
  if (_clockConnection != 0) _clock->onFrame.remove(_clockConnection);
  // 0 stands for no connection, which makes a second call harmless.
  _clockConnection = 0;
}

void Stage::start() { _started = true; }
void Stage::stop() { _started = false; }

void Stage::advanceTime(double seconds) {
  // Frame events go first, so changes made by listeners are part of the redraw requested below. A
  // stopped stage sends no frames but still asks for redraws.
  if (_started) sendEnterFrame(seconds);
  if (_dirty && _redrawRequest) _redrawRequest();
}

void Stage::sendEnterFrame(double seconds) {
  std::vector<DisplayObject*> listeners;
  std::vector<std::shared_ptr<DisplayObject>> keepAlive;
  // The list is complete before any listener runs, so adding or removing children during the frame
  // cannot upset the walk; objects added now wait for the next frame.
  collectFrameListeners(*this, listeners, keepAlive);
  EnterFrameEvent event(seconds);
  for (DisplayObject* object : listeners) {
    // Objects taken off the stage by an earlier listener in this frame get no frame.
    if (object != this && object->stage() != this) continue;
    event.setTarget(object);
    object->notifyListeners(event);
  }
}

// Tells whether the stage's edges fall on device pixel boundaries without rotation or skew. A
// width of 100.5 at scale 1 fails, because its last pixel is only partly covered.
bool Stage::coversWholePixels(const QTransform& stageToDevice) const {
  const QRectF device = stageToDevice.mapRect(QRectF(0, 0, _stageWidth, _stageHeight));
  const auto whole = [](double value) { return std::abs(value - std::round(value)) < 1e-6; };
  return stageToDevice.isAffine() && stageToDevice.m12() == 0 && stageToDevice.m21() == 0 && whole(device.left()) &&
         whole(device.top()) && whole(device.right()) && whole(device.bottom());
}

void Stage::drawTo(QPainter& painter, const QTransform& stageToDevice, double rasterScale) {
  // This call clears _dirty even when it paints elsewhere, so the image kept by drawToImage() must
  // be marked stale or it would be returned as current.
  _lastImageFresh = false;
  painter.save();
  painter.setTransform(stageToDevice);
  // Narrows a clip the caller has already set instead of replacing it.
  painter.setClipRect(QRectF(0, 0, _stageWidth, _stageHeight), painter.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
  // Without a given scale, the density is the device length of one horizontal stage unit, which
  // rotation does not change.
  const double density = rasterScale > 0 ? rasterScale : std::hypot(stageToDevice.m11(), stageToDevice.m12());
  // What an opaque picture over the whole stage hides is not drawn, nor is the
  // stage's colour where that picture lays every pixel anew.
  const auto occlusion = Occlusion::find(*this, stageToDevice, density);
  if (!occlusion || !coversWholePixels(stageToDevice)) {
    // Source mode replaces what the target held, including its alpha, instead of blending over it.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(QRectF(0, 0, _stageWidth, _stageHeight), QColor::fromRgb(_color & 0xffffff));
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  }
  painter.setRenderHint(QPainter::Antialiasing);
  // Cleared first: an object that changes while it is drawn asks for the next frame.
  _dirty = false;
  // The context borrows the occlusion, which lives only until this function returns.
  RenderContext context{&painter, stageToDevice, 1.0, density, occlusion.get()};
  render(context);
  painter.restore();
}

// Rounded to the nearest pixel, and never below 1 even for a tiny scale.
int Stage::snapshotWidth(double scale) const { return std::max(1, static_cast<int>(std::lround(_stageWidth * scale))); }
int Stage::snapshotHeight(double scale) const {
  return std::max(1, static_cast<int>(std::lround(_stageHeight * scale)));
}

QImage Stage::drawToImage(double scale) {
  const int w = snapshotWidth(scale);
  const int h = snapshotHeight(scale);
  const bool sameImage = _lastImage && _lastImageScale == scale && _lastImage->width() == w && _lastImage->height() == h;
  // The kept image is reused only if nothing changed, the scale and size match, and no other
  // drawing has happened since.
  if (!_dirty && sameImage && _lastImageFresh) return *_lastImage;
  if (!sameImage) {
    _lastImage = std::make_unique<QImage>(w, h, QImage::Format_ARGB32_Premultiplied);
    _lastImageScale = scale;
  }
  // Painting detaches a QImage that is still shared, so results handed out earlier keep their
  // pixels.
  QPainter painter(_lastImage.get());
  drawTo(painter, QTransform::fromScale(scale, scale));
  painter.end();
  // Set after drawTo(), which resets it.
  _lastImageFresh = true;
  return *_lastImage;
}

SharedPixels Stage::snapshotPixels(double scale) {
  // A picture of its own, drawn once and never drawn into again.
  auto image = std::make_shared<QImage>(snapshotWidth(scale), snapshotHeight(scale), QImage::Format_ARGB32_Premultiplied);
  QPainter painter(image.get());
  drawTo(painter, QTransform::fromScale(scale, scale));
  painter.end();
  // Read through a const image so that no copy is made. Rows of a 32-bit format have no padding,
  // so the pixels form one continuous run of words.
  const auto* words = reinterpret_cast<const std::uint32_t*>(std::as_const(*image).constBits());
  const int width = image->width();
  const int height = image->height();
  // The image's owner is passed along with the pointer to its pixels; moving the shared_ptr does
  // not move the pixels.
  return *SharedPixels::over(width, height, SharedPixels::Alpha::Premultiplied, words,
                             std::shared_ptr<const QImage>(std::move(image)));
}

DisplayObject* Stage::hitTest(const Point& localPoint) {
  if (!visible() || !touchable()) return nullptr;
  DisplayObject* hit = DisplayObjectContainer::hitTest(localPoint);
  // Where no child is hit, the stage itself is the target, so an empty spot still receives
  // touches. Null is returned only while the stage is invisible or untouchable.
  return hit != nullptr ? hit : this;
}

DisplayObject* Stage::hitTestStage(const Point& stagePoint) { return hitTest(stagePoint); }

void Stage::injectTouch(int id, TouchPhase phase, double x, double y) {
  injectTouches({TouchInput{id, phase, x, y, 0}});
}

// Forgets taps older than the interval, then searches from the newest, so a third tap meets the
// second one's count. The returned pointer is valid only until _recentTaps changes.
const Stage::RecentTap* Stage::repeatedTap(double x, double y, double now) {
  std::erase_if(_recentTaps, [&](const RecentTap& tap) { return now - tap.time > _tapInterval; });
  for (auto tap = _recentTaps.rbegin(); tap != _recentTaps.rend(); ++tap)
    if (std::hypot(tap->x - x, tap->y - y) <= _tapDistance) return &*tap;
  return nullptr;
}

// Updates the stored touches from one batch of input and then sends a single event for the batch.
// The order counts: states change first, listeners run next, and ended touches are removed last.
void Stage::injectTouches(const std::vector<TouchInput>& inputs, bool shiftKey, bool ctrlKey) {
  const double now = _clock->seconds();
  std::vector<std::weak_ptr<DisplayObject>> formerHoverTargets;
  for (auto& state : _touches) state.changed = false;
  for (const TouchInput& input : inputs) {
    auto found = std::find_if(_touches.begin(), _touches.end(),
                              [&](const TouchState& s) { return s.touch.id == input.id; });
    const bool exists = found != _touches.end();
    const bool down = exists && isDown(found->touch.phase);
    if (input.phase == TouchPhase::Hover || input.phase == TouchPhase::Began) {
      if (down) continue;  // already pressed: ignore a repeated press or a hover
      DisplayObject* hit = hitTest({input.x, input.y});
      Touch touch;
      touch.id = input.id;
      touch.phase = input.phase;
      // A new touch starts with equal positions, so it reports no movement; a known pointer gets
      // its former position back below.
      touch.globalX = touch.previousGlobalX = input.x;
      touch.globalY = touch.previousGlobalY = input.y;
      touch.timestamp = now;
      touch.target = hit != nullptr ? hit->weak_from_this() : std::weak_ptr<DisplayObject>();
      if (input.phase == TouchPhase::Began) {
        // A count forced by the window (its double click) repeats the latest tap.
        const RecentTap* repeated = input.tapCount > 0
                                        ? (_recentTaps.empty() ? nullptr : &_recentTaps.back())
                                        : repeatedTap(input.x, input.y, now);
        // A forced count is used as given. Otherwise a nearby recent tap with count 1 makes this
        // one 2, and without such a tap it is 1.
        touch.tapCount = input.tapCount > 0 ? input.tapCount : (repeated != nullptr ? repeated->count + 1 : 1);
        if (touch.tapCount > 1 && repeated != nullptr) touch.previousTapTarget = repeated->target;
      }
      if (exists) {
        touch.previousGlobalX = found->touch.globalX;
        touch.previousGlobalY = found->touch.globalY;
        const auto oldTarget = found->touch.target.lock();
        // Remembered before the state is overwritten, because the old target is lost after that.
        if (input.phase == TouchPhase::Hover && oldTarget && oldTarget.get() != hit)
          formerHoverTargets.push_back(oldTarget);
        found->touch = touch;
        found->changed = true;
      } else {
        _touches.push_back(TouchState{touch, true});
      }
      continue;
    }
    if (!down) continue;  // moves and ends of a touch that never began
    Touch& touch = found->touch;
    // The target is not looked up again, so a drag keeps reporting to the object it began on, even
    // outside its bounds.
    touch.previousGlobalX = touch.globalX;
    touch.previousGlobalY = touch.globalY;
    touch.globalX = input.x;
    touch.globalY = input.y;
    touch.phase = input.phase;
    touch.timestamp = now;
    found->changed = true;
    // Taps are recorded on release, with the release position and time, for later presses to be
    // compared with.
    if (input.phase == TouchPhase::Ended) _recentTaps.push_back({input.x, input.y, now, touch.tapCount, touch.target});
  }
  dispatchTouchEvent(shiftKey, ctrlKey);
  // A hover that moved off an object tells it, so it can drop its hover look.
  if (!formerHoverTargets.empty()) {
    std::vector<Touch> touches;
    // These are the current touches, already aimed at their new targets, so the former target can
    // see that none hovers over it any more.
    for (const auto& state : _touches) touches.push_back(state.touch);
    for (const auto& weak : formerHoverTargets) {
      if (auto target = weak.lock()) {
        TouchEvent event(touches, shiftKey, ctrlKey);
        target->dispatchEvent(event);
      }
    }
  }
  // Removed only after the dispatch, so listeners still get to see the Ended phase.
  std::erase_if(_touches, [](const TouchState& s) { return s.touch.phase == TouchPhase::Ended; });
}

void Stage::dispatchTouchEvent(bool shiftKey, bool ctrlKey) {
  std::vector<Touch> touches;
  std::vector<std::shared_ptr<DisplayObject>> targets;
  for (const auto& state : _touches) {
    Touch touch = state.touch;
    // Changes the copy only. With two fingers down and one moving, the event lists one as Moved
    // and the other as Stationary, and only the moving finger's target starts a chain.
    if (!state.changed && isDown(touch.phase)) touch.phase = TouchPhase::Stationary;
    if (!state.changed && touch.phase == TouchPhase::Hover) continue;
    touches.push_back(touch);
    if (!state.changed) continue;
    auto target = touch.target.lock();
    if (target && std::find(targets.begin(), targets.end(), target) == targets.end()) targets.push_back(target);
  }
  if (targets.empty()) return;
  // Each changed touch's target gets the event, bubbling; an object on several
  // chains hears it once.
  TouchEvent event(std::move(touches), shiftKey, ctrlKey);
  std::vector<const DisplayObject*> reached;
  for (const auto& target : targets) {
    std::vector<DisplayObject*> chain;
    std::vector<std::shared_ptr<DisplayObject>> keepAlive;
    for (DisplayObject* current = target.get(); current != nullptr; current = current->parent()) {
      // A chain stops where it joins one already notified. Siblings A and B in P give A, P, stage
      // and then just B, provided A's chain was not stopped early.
      if (std::find(reached.begin(), reached.end(), current) != reached.end()) break;
      chain.push_back(current);
      // The chain is fixed and kept alive before any listener runs, so removing objects meanwhile
      // does not alter the route.
      keepAlive.push_back(current->weak_from_this().lock());
    }
    event.setTarget(target.get());
    // The same event serves all targets, so a stop in one chain must not silence the next.
    event.resetPropagation();
    for (DisplayObject* object : chain) {
      reached.push_back(object);
      object->notifyListeners(event);
      if (event.isPropagationStopped()) break;
    }
  }
}

// Includes hovering pointers, with the phase last stored for each.
std::vector<Touch> Stage::activeTouches() const {
  std::vector<Touch> result;
  for (const auto& state : _touches) result.push_back(state.touch);
  return result;
}

// The application's handlers come first and can keep the key from the stage by stopping
// propagation. The result tells whether a listener prevented the default action.
bool Stage::injectKey(int keyCode, const std::string& text, bool shiftKey, bool ctrlKey, bool altKey) {
  KeyboardEvent event(Event::KEY_DOWN, keyCode, text, shiftKey, ctrlKey, altKey);
  AppLifecycle::instance().dispatchKeyDown(event);
  if (!event.isPropagationStopped()) dispatchEvent(event);
  return event.isDefaultPrevented();
}

// Goes to the stage's listeners directly, without text or modifiers.
bool Stage::injectKeyUp(int keyCode) {
  KeyboardEvent event(Event::KEY_UP, keyCode);
  dispatchEvent(event);
  return event.isDefaultPrevented();
}

}  // namespace ossel
