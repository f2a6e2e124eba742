/*
 * Moves a content sprite behind a clip rectangle, with one record of position, drag and animation
 * state per axis. Touches go through onTouch() to release(), which ends the scroll, starts a throw
 * or starts a tween back to the edge. onEnterFrame() then advances the throw or tween until
 * finishScrolling() ends it. Each change of position passes through setPositions(), which stores
 * it, places the content and sends SCROLL. A frame listener is added for a pending measurement, a
 * throw or a tween, and removed once none is left.
 */
#include "platform/ui/ScrollContainer.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "platform/display/Stage.h"
#include "platform/display/TouchEvent.h"

namespace ossel {
namespace {

constexpr int kHorizontal = 0;
constexpr int kVertical = 1;
// Share of the velocity kept per millisecond of a throw.
constexpr double kDecelerationPerMs = 0.998;
// Below this speed (points per second) a released drag does not throw.
constexpr double kMinimumThrowVelocity = 100;
// A throw ends when it is slower than this.
constexpr double kRestVelocity = 10;
// Seconds over which the finger's last moves give the throw's velocity.
constexpr double kVelocityWindow = 0.1;
// Seconds of the way back from beyond an edge.
constexpr double kSnapBackDuration = 0.3;

// Fast at first, slow at the end: half of the time (t = 0.5) already covers 0.875 of the way.
double easeOut(double t) { return 1 - std::pow(1 - t, 3); }

// The container that drags each finger. A touch reaches the innermost container
// first, so a scroller inside another one keeps the finger it starts dragging and
// the outer one stays still.
thread_local std::map<int, std::weak_ptr<DisplayObject>> dragOwners;

bool draggedByAnother(int touchId, const DisplayObject* self) {
  const auto found = dragOwners.find(touchId);
  if (found == dragOwners.end()) return false;
  // An owner that was destroyed locks to null and counts as no owner, so the finger is free again.
  const auto owner = found->second.lock();
  return owner && owner.get() != self;
}

void releaseDrag(int touchId, const DisplayObject* self) {
  const auto found = dragOwners.find(touchId);
  // Erases only this container's own claim or a dead one; another living container keeps its
  // finger.
  if (found != dragOwners.end() && (found->second.expired() || found->second.lock().get() == self)) {
    dragOwners.erase(found);
  }
}

}  // namespace

ScrollContainer::ScrollContainer() : _content(std::make_shared<Sprite>()) {
  // A new container is dragged vertically only. The policy governs dragging:
  // setHorizontalScrollPosition() still moves an axis that is off.
  _axes[kHorizontal].policy = ScrollPolicy::Off;
  _content->setName("scrollContent");
  addChild(_content);
  addEventListener(Event::TOUCH, [this](Event& event) {
    if (auto* touch = event.as<TouchEvent>()) onTouch(*touch);
  });
}

ScrollContainer::~ScrollContainer() = default;

// --- size

void ScrollContainer::setSize(double width, double height) {
  _axes[kHorizontal].explicitSize = std::max(0.0, width);
  _axes[kVertical].explicitSize = std::max(0.0, height);
  validate();
}

void ScrollContainer::setWidth(double width) {
  _axes[kHorizontal].explicitSize = std::max(0.0, width);
  validate();
}

void ScrollContainer::setHeight(double height) {
  _axes[kVertical].explicitSize = std::max(0.0, height);
  validate();
}

// Measured in the content's own space, so the scroll offset does not count. Whatever lies left of
// the origin is ignored: bounds from -20 to 300 give 300.
double ScrollContainer::contentWidth() const {
  return std::max(0.0, _content->getBounds(_content.get()).right());
}

double ScrollContainer::contentHeight() const {
  return std::max(0.0, _content->getBounds(_content.get()).bottom());
}

// An unset side is exactly as large as the content with its padding, which makes maxPosition() 0
// for it.
double ScrollContainer::viewWidth() const {
  const auto& size = _axes[kHorizontal].explicitSize;
  return size ? *size : contentWidth() + paddingLeft() + paddingRight();
}

double ScrollContainer::viewHeight() const {
  const auto& size = _axes[kVertical].explicitSize;
  return size ? *size : contentHeight() + paddingTop() + paddingBottom();
}

void ScrollContainer::setPadding(double top, double right, double bottom, double left) {
  _padding[0] = top;
  _padding[1] = right;
  _padding[2] = bottom;
  _padding[3] = left;
  validate();
}

// --- positions

double ScrollContainer::maxPosition(int axis) const {
  // Content 500 high with paddings of 10 and 10 in a view of 200 can scroll to 320; content that
  // fits gives 0.
  if (axis == kHorizontal) return std::max(0.0, contentWidth() + paddingLeft() + paddingRight() - viewWidth());
  return std::max(0.0, contentHeight() + paddingTop() + paddingBottom() - viewHeight());
}

// Repeats the arithmetic of maxPosition(), so a change to one has to be made in both.
std::pair<double, double> ScrollContainer::maxPositions() const {
  const Rectangle content = _content->getBounds(_content.get());
  const double width = std::max(0.0, content.right());
  const double height = std::max(0.0, content.bottom());
  const auto& explicitWidth = _axes[kHorizontal].explicitSize;
  const auto& explicitHeight = _axes[kVertical].explicitSize;
  const double viewW = explicitWidth ? *explicitWidth : width + paddingLeft() + paddingRight();
  const double viewH = explicitHeight ? *explicitHeight : height + paddingTop() + paddingBottom();
  return {std::max(0.0, width + paddingLeft() + paddingRight() - viewW),
          std::max(0.0, height + paddingTop() + paddingBottom() - viewH)};
}

double ScrollContainer::maxVerticalScrollPosition() const { return maxPosition(kVertical); }
double ScrollContainer::maxHorizontalScrollPosition() const { return maxPosition(kHorizontal); }

bool ScrollContainer::canScroll(int axis) const {
  switch (_axes[axis].policy) {
    case ScrollPolicy::On:
      return true;
    case ScrollPolicy::Auto:
      return maxPosition(axis) > 0;
    default:
      return false;
  }
}

void ScrollContainer::setVerticalScrollPolicy(ScrollPolicy policy) {
  _axes[kVertical].policy = policy;
  applyPositions();
}

void ScrollContainer::setHorizontalScrollPolicy(ScrollPolicy policy) {
  _axes[kHorizontal].policy = policy;
  applyPositions();
}

void ScrollContainer::setVerticalScrollPosition(double position) {
  // A running throw or tween would overwrite the new position on the next frame. Stopping it sends
  // SCROLL_COMPLETE before the SCROLL of this jump.
  if (_throwing || _axes[0].tweening || _axes[1].tweening) stopScrolling();
  setPositions(_axes[kHorizontal].position, std::clamp(position, 0.0, maxPosition(kVertical)));
}

void ScrollContainer::setHorizontalScrollPosition(double position) {
  if (_throwing || _axes[0].tweening || _axes[1].tweening) stopScrolling();
  setPositions(std::clamp(position, 0.0, maxPosition(kHorizontal)), _axes[kVertical].position);
}

void ScrollContainer::setPositions(double horizontal, double vertical) {
  if (horizontal == _axes[kHorizontal].position && vertical == _axes[kVertical].position) return;
  _axes[kHorizontal].position = horizontal;
  _axes[kVertical].position = vertical;
  applyPositions();
  dispatchEventWith(SCROLL);
}

void ScrollContainer::applyPositions() {
  const double viewW = viewWidth();
  const double viewH = viewHeight();
  const Rectangle clip{0, 0, viewW, viewH};
  if (!clipRect() || *clipRect() != clip) setClipRect(clip);
  // With a top padding of 10, a position of 50 puts the content at y = -40.
  _content->setPosition(paddingLeft() - _axes[kHorizontal].position, paddingTop() - _axes[kVertical].position);
  if (!_scrollBar) return;
  const double max = maxPosition(kVertical);
  _scrollBar->setVisible(max > 0 && _axes[kVertical].policy != ScrollPolicy::Off);
  const Rectangle thumb = _scrollBar->bounds();
  const double travel = std::max(0.0, viewH - thumb.height);
  // In an elastic overshoot the position lies outside 0..max, and the clamp keeps the bar at the
  // end of its travel. The test of max avoids a division by zero.
  const double share = max > 0 ? std::clamp(_axes[kVertical].position / max, 0.0, 1.0) : 0;
  // Subtracting the corner of the bar's bounds cancels its present offset, so repeated calls do
  // not add up. In a view 200 high a bar of 40 can travel 160; at half of the greatest position
  // its top stands at 80.
  _scrollBar->setPosition(_scrollBar->x() + (viewW - thumb.width) - thumb.x,
                          _scrollBar->y() + travel * share - thumb.y);
}

void ScrollContainer::setVerticalScrollBar(std::shared_ptr<DisplayObject> thumb) {
  if (_scrollBar) removeChild(_scrollBar.get());
  _scrollBar = std::move(thumb);
  if (_scrollBar) {
    _scrollBar->setTouchable(false);
    addChild(_scrollBar);
  }
  applyPositions();
}

// The content is measured again on the next frame (or at once by validate()).
void ScrollContainer::invalidate() {
  _invalid = true;
  // Several calls before the next frame cost one measurement: they set the same flag and add no
  // second listener.
  listenToFrames(true);
}

void ScrollContainer::validate() {
  if (_validationHolds > 0) {
    _validationDue = true;
    return;
  }
  _invalid = false;
  // During a scroll the position may rightly lie beyond an edge, so clamping is left to
  // finishScrolling() or the way back.
  if (!_scrolling) {
    const auto [maxHorizontal, maxVertical] = maxPositions();
    setPositions(std::clamp(_axes[kHorizontal].position, 0.0, maxHorizontal),
                 std::clamp(_axes[kVertical].position, 0.0, maxVertical));
  }
  // Needed even when the position stayed the same, since setPositions() then returns early while
  // the clip, padding or bar may have to follow a new size.
  applyPositions();
}

ScrollContainer::ValidationHold::ValidationHold(ScrollContainer& list) : _list(list) { ++_list._validationHolds; }

ScrollContainer::ValidationHold::~ValidationHold() {
  // A hold during which nobody called validate() ends without measuring.
  if (--_list._validationHolds > 0 || !_list._validationDue) return;
  _list._validationDue = false;
  _list.validate();
}

// --- animation

void ScrollContainer::scrollToPosition(double horizontal, double vertical, double duration) {
  validate();
  horizontal = std::clamp(horizontal, 0.0, maxPosition(kHorizontal));
  vertical = std::clamp(vertical, 0.0, maxPosition(kVertical));
  if (_throwing || _axes[0].tweening || _axes[1].tweening) stopScrolling();
  if (duration == 0) {
    setPositions(horizontal, vertical);
    return;
  }
  if (horizontal == _axes[kHorizontal].position && vertical == _axes[kVertical].position) return;
  startTween(horizontal, vertical, duration < 0 ? DEFAULT_SCROLL_DURATION : duration);
}

void ScrollContainer::startTween(double horizontal, double vertical, double duration) {
  if (stage() == nullptr) {
    // Off the stage no frame would move it: go there at once.
    setPositions(horizontal, vertical);
    // Closes a scroll that a drag had begun, with SCROLL_COMPLETE. Coming from rest, a
    // scrollToPosition() off the stage sends only SCROLL.
    finishScrolling();
    return;
  }
  const double targets[2] = {horizontal, vertical};
  // An axis already at its target tweens from and to the same value, so it stays still and both
  // axes finish together.
  for (int axis = 0; axis < 2; ++axis) {
    _axes[axis].tweening = true;
    _axes[axis].tweenFrom = _axes[axis].position;
    _axes[axis].tweenTo = targets[axis];
    _axes[axis].velocity = 0;
  }
  _throwing = false;
  _tweenElapsed = 0;
  _tweenDuration = duration;
  beginScrolling();
  listenToFrames(true);
}

void ScrollContainer::stopScrolling() {
  // Must come before the id is forgotten, or the claim on the finger would stay in dragOwners.
  if (_touchId >= 0) releaseDrag(_touchId, this);
  _touchId = -1;  // the finger still down no longer drags
  for (Axis& axis : _axes) axis.dragging = false;
  finishScrolling();
}

void ScrollContainer::beginScrolling() {
  // A finger that catches a moving view and drags it on finds the flag still set, so throw, catch
  // and new throw together send one SCROLL_START and one SCROLL_COMPLETE.
  if (_scrolling) return;
  _scrolling = true;
  dispatchEventWith(SCROLL_START);
}

void ScrollContainer::finishScrolling() {
  // With a measurement still pending the listener stays; the next frame validates and then removes
  // it.
  if (!_invalid) listenToFrames(false);
  _throwing = false;
  for (Axis& axis : _axes) {
    axis.tweening = false;
    axis.velocity = 0;
  }
  const bool wasScrolling = _scrolling;
  // Cleared before the last setPositions(), so a SCROLL handler already sees isScrolling() as
  // false, and SCROLL_COMPLETE follows the final position.
  _scrolling = false;
  setPositions(std::clamp(_axes[kHorizontal].position, 0.0, maxPosition(kHorizontal)),
               std::clamp(_axes[kVertical].position, 0.0, maxPosition(kVertical)));
  if (wasScrolling) dispatchEventWith(SCROLL_COMPLETE);
}

void ScrollContainer::listenToFrames(bool listen) {
  // An id of 0 means no listener, which makes repeated calls with the same value harmless.
  if (listen && _frameListener == 0) {
    _frameListener = addEventListener(Event::ENTER_FRAME, [this](Event& event) {
      if (auto* frame = dynamic_cast<EnterFrameEvent*>(&event)) onEnterFrame(frame->passedTime());
    });
  } else if (!listen && _frameListener != 0) {
    removeEventListener(Event::ENTER_FRAME, _frameListener);
    _frameListener = 0;
  }
}

void ScrollContainer::onEnterFrame(double seconds) {
  if (_invalid) validate();
  // Reached after a lone measurement, or when a finger has halted the motion: nothing is left to
  // move.
  if (!_throwing && !_axes[0].tweening && !_axes[1].tweening) {
    listenToFrames(false);
    return;
  }
  if (_axes[0].tweening || _axes[1].tweening) {
    _tweenElapsed += seconds;
    // The cap at 1 makes a late frame land on the target instead of past it.
    const double t = _tweenDuration > 0 ? std::min(1.0, _tweenElapsed / _tweenDuration) : 1.0;
    const double eased = easeOut(t);
    double positions[2];
    for (int axis = 0; axis < 2; ++axis) {
      const Axis& a = _axes[axis];
      positions[axis] = a.tweenFrom + (a.tweenTo - a.tweenFrom) * eased;
    }
    setPositions(positions[0], positions[1]);
    if (t >= 1) finishScrolling();
    return;
  }
  double positions[2];
  bool moving = false;
  for (int axis = 0; axis < 2; ++axis) {
    Axis& a = _axes[axis];
    positions[axis] = a.position + a.velocity * seconds;
    // The slowing depends on elapsed time and not on the number of frames: one frame of 50 ms
    // keeps about 0.90 of the velocity, as five frames of 10 ms do.
    a.velocity *= std::pow(kDecelerationPerMs, seconds * 1000);
    const double max = maxPosition(axis);
    // A throw stops dead at an edge; only a drag goes elastically beyond it.
    if (positions[axis] < 0 || positions[axis] > max) {
      positions[axis] = std::clamp(positions[axis], 0.0, max);
      a.velocity = 0;
    }
    if (std::abs(a.velocity) >= kRestVelocity) moving = true;
  }
  setPositions(positions[0], positions[1]);
  if (!moving) finishScrolling();
}

// --- dragging

double ScrollContainer::elasticPosition(int axis, double raw) const {
  // Only the part beyond the edge is scaled. With a max of 300 and an elasticity of 0.33, a raw
  // 400 becomes 333 and a raw -100 becomes -33.
  const double max = maxPosition(axis);
  if (raw < 0) return _elasticEdges ? raw * _elasticity : 0;
  if (raw > max) return _elasticEdges ? max + (raw - max) * _elasticity : max;
  return raw;
}

void ScrollContainer::onTouch(TouchEvent& event) {
  // While one finger is followed, others are ignored until it lifts. With no finger followed only
  // a new touch counts, so after stopScrolling() the further moves of the old finger are dropped.
  const Touch* touch = _touchId >= 0 ? event.getTouch(*this, std::nullopt, _touchId)
                                     : event.getTouch(*this, TouchPhase::Began);
  if (touch == nullptr) return;
  const Point local = touch->getLocation(*this);
  const double coordinates[2] = {local.x, local.y};
  switch (touch->phase) {
    case TouchPhase::Began:
      releaseDrag(touch->id, this);
      _touchId = touch->id;
      _touchDragged = false;
      validate();
      // _scrolling stays true here, so a finger that lifts without dragging still ends the scroll
      // through release().
      if (_throwing || _axes[0].tweening || _axes[1].tweening) {
        // A finger on a moving list holds it where it is.
        _throwing = false;
        for (Axis& axis : _axes) axis.tweening = false;
      }
      for (int axis = 0; axis < 2; ++axis) {
        Axis& a = _axes[axis];
        a.dragging = false;
        a.touchStart = coordinates[axis];
        a.positionAtStart = a.position;
        a.samples.clear();
        a.velocity = 0;
      }
      break;
    case TouchPhase::Moved: {
      bool anyDragging = false;
      const bool free = !draggedByAnother(touch->id, this);
      for (int axis = 0; axis < 2; ++axis) {
        Axis& a = _axes[axis];
        if (free && !a.dragging && canScroll(axis) &&
            std::abs(coordinates[axis] - a.touchStart) >= _minimumDragDistance) {
          dragOwners[touch->id] = weak_from_this();
          a.dragging = true;
          // The drag is counted from here, so the view does not jump by the distance needed to
          // start it. A finger that touched at 100 and starts the drag at 125 moves the view by 5
          // when it reaches 130.
          a.touchStart = coordinates[axis];
          a.positionAtStart = a.position;
          _touchDragged = true;
          beginScrolling();
        }
        anyDragging = anyDragging || a.dragging;
      }
      if (!anyDragging) break;
      double positions[2] = {_axes[0].position, _axes[1].position};
      for (int axis = 0; axis < 2; ++axis) {
        Axis& a = _axes[axis];
        if (!a.dragging) continue;
        // Worked out from the start of the drag and not from the last move, so the elastic share
        // applies once to the whole way beyond the edge. A finger moving up or left raises the
        // position.
        positions[axis] = elasticPosition(axis, a.positionAtStart - (coordinates[axis] - a.touchStart));
        a.samples.push_back({touch->timestamp, coordinates[axis]});
        // The oldest sample goes first; release() looks only at those of the last moments.
        if (a.samples.size() > 12) a.samples.erase(a.samples.begin());
      }
      setPositions(positions[0], positions[1]);
      break;
    }
    case TouchPhase::Ended:
      _touchId = -1;
      releaseDrag(touch->id, this);
      // The finger's last place and time: one that rested before lifting throws nothing.
      for (int axis = 0; axis < 2; ++axis) {
        if (_axes[axis].dragging) _axes[axis].samples.push_back({touch->timestamp, coordinates[axis]});
      }
      release();
      break;
    default:
      break;
  }
}

void ScrollContainer::release() {
  bool dragged = false;
  bool outOfBounds = false;
  bool fast = false;
  for (int axis = 0; axis < 2; ++axis) {
    Axis& a = _axes[axis];
    // An axis that was not dragged keeps the velocity of 0 set when the finger landed, so a throw
    // moves only the dragged ones.
    if (!a.dragging) continue;
    dragged = true;
    a.dragging = false;
    a.velocity = 0;
    if (a.samples.size() >= 2) {
      const Sample& last = a.samples.back();
      // Finds the oldest sample inside the window. With 300 at 0.05 s and 230 at 0.12 s, a sample
      // at 0.00 s is too old, and the velocity becomes 70 / 0.07 = 1000 points per second.
      auto first = std::find_if(a.samples.begin(), a.samples.end(),
                                [&](const Sample& s) { return last.time - s.time <= kVelocityWindow; });
      // After a rest only the last sample is in the window, so both times are equal: the velocity
      // stays 0 and nothing is divided by zero.
      if (first != a.samples.end() && last.time > first->time) {
        // The content moves against the finger.
        a.velocity = -(last.position - first->position) / (last.time - first->time);
      }
    }
    if (a.position < 0 || a.position > maxPosition(axis)) outOfBounds = true;
    if (std::abs(a.velocity) >= kMinimumThrowVelocity) fast = true;
  }
  // A plain tap began no scroll, so there is none to end.
  if (!_scrolling) return;
  // Comes before the throw, so a fast finger that lifts beyond an edge goes back instead of being
  // thrown. Without a drag the finger had only caught a moving view, perhaps on its way back from
  // an edge.
  if (!dragged || outOfBounds) {
    const double h = std::clamp(_axes[kHorizontal].position, 0.0, maxPosition(kHorizontal));
    const double v = std::clamp(_axes[kVertical].position, 0.0, maxPosition(kVertical));
    if (h == _axes[kHorizontal].position && v == _axes[kVertical].position) {
      finishScrolling();
    } else {
      startTween(h, v, kSnapBackDuration);
    }
    return;
  }
  // A throw needs frames to move it; off the stage the scroll ends at once.
  if (fast && stage() != nullptr) {
    _throwing = true;
    listenToFrames(true);
    return;
  }
  finishScrolling();
}

// --- tree

Rectangle ScrollContainer::getBounds(const DisplayObject* targetSpace) const {
  // The bounds are those of the view, however large the content. All four corners are transformed
  // because under a rotation any of them can be the outermost: 100 by 50 turned by 90 degrees
  // gives 50 by 100.
  const Matrix matrix = getTransformationMatrix(targetSpace);
  const double w = viewWidth();
  const double h = viewHeight();
  const Point corners[4] = {matrix.transformPoint({0, 0}), matrix.transformPoint({w, 0}),
                            matrix.transformPoint({0, h}), matrix.transformPoint({w, h})};
  double left = corners[0].x;
  double right = corners[0].x;
  double top = corners[0].y;
  double bottom = corners[0].y;
  for (const Point& p : corners) {
    left = std::min(left, p.x);
    right = std::max(right, p.x);
    top = std::min(top, p.y);
    bottom = std::max(bottom, p.y);
  }
  return {left, top, right - left, bottom - top};
}

DisplayObject* ScrollContainer::hitTest(const Point& localPoint) {
  if (!visible() || !touchable()) return nullptr;
  // Tested before the children, so content hidden by the clip takes no touches.
  if (!Rectangle{0, 0, viewWidth(), viewHeight()}.contains(localPoint)) return nullptr;
  if (DisplayObject* hit = DisplayObjectContainer::hitTest(localPoint)) return hit;
  return this;  // the empty parts of the view take touches too, for dragging
}


}  // namespace ossel
