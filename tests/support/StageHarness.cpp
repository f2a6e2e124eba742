/*
 * Puts a stage on a frame clock that moves only when asked and drives it as a user would, with
 * touches, keys and lifecycle events, then looks at the result through the display tree or a
 * picture. Touches are given in stage points, and the gestures advance a frame after each phase so
 * that it is handled before the next one comes. The constructor sets state that belongs to the
 * whole process (frame clock, soft keyboard and, if asked, the animation clock) and the destructor
 * resets it, so harnesses should live one after another, not side by side.
 */
#include "StageHarness.h"
#include "BuildPaths.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include <QDir>
#include <QImage>
#include <QString>

#include <gtest/gtest.h>

#include "lib/AnimationClock.h"
#include "platform/display/AppLifecycle.h"
#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/FrameClock.h"
#include "platform/display/KeyboardEvent.h"
#include "platform/ui/FocusManager.h"
#include "platform/ui/SoftKeyboard.h"
#include "platform/ui/TextEditor.h"
#include "utils/MyResource.h"

namespace ossel {
namespace {

// Goes depth first, a parent before its children. With firstOnly it stops at the first match;
// without it the search also goes on inside a match, so nested objects of the same name are all
// found. The pointers collected do not own their objects.
void collect(DisplayObject& object, const std::string& name, std::vector<DisplayObject*>& found, bool firstOnly) {
  if (firstOnly && !found.empty()) return;
  if (object.name() == name) {
    found.push_back(&object);
    if (firstOnly) return;
  }
  auto* container = dynamic_cast<DisplayObjectContainer*>(&object);
  if (container == nullptr) return;
  for (const auto& child : container->children()) {
    collect(*child, name, found, firstOnly);
    if (firstOnly && !found.empty()) return;
  }
}

// Searches below `root`, not `root` itself.
DisplayObject* findBelow(DisplayObject& root, const std::string& name) {
  auto* container = dynamic_cast<DisplayObjectContainer*>(&root);
  if (container == nullptr) return nullptr;
  std::vector<DisplayObject*> found;
  for (const auto& child : container->children()) {
    // A match deep inside an earlier child wins over a later child that carries the name itself.
    collect(*child, name, found, true);
    if (!found.empty()) return found.front();
  }
  return nullptr;
}

// The Qt key code of a typed character: capitals for letters, the code point otherwise.
int keyCodeFor(char32_t character) {
  // 'b' (98) becomes 98 - 97 + 65 = 66, while '7' stays 55.
  if (character >= U'a' && character <= U'z') return static_cast<int>(character - U'a' + U'A');
  return static_cast<int>(character);
}

}  // namespace

StageHarness::StageHarness() : StageHarness(Options{}) {}

StageHarness::StageHarness(double screenWidth, double screenHeight)
    : StageHarness(Options{screenWidth, screenHeight}) {}

StageHarness::StageHarness(Options options) : _options(options), _clock(std::make_shared<ManualFrameClock>()) {
  // Timers made from now on follow the manual clock.
  FrameClock::setCurrent(_clock);
  const Stage::Size size = Stage::sizeForScreen(options.screenWidth, options.screenHeight);
  _stage = std::make_shared<Stage>(size.width, size.height, _clock);
  _stage->setColor(0xffffff);
  // Screen pixels to the stage point, taken from the width alone; screenshot() draws at this
  // scale.
  _screenScale = options.screenWidth / size.width;
  _textureScaleId = textureScaleIdFor(options.screenWidth);
  // The keyboard's state outlives a harness, so each one starts with it closed.
  SoftKeyboard::setHeight(0);
  SoftKeyboard::setOpen(false);
  if (options.driveAnimationClock) {
    // Kept so that the destructor can hand it back.
    _previousAnimationClock = MyResource::animationClock();
    _animationClock = std::make_shared<AnimationClock>();
    MyResource::setAnimationClock(_animationClock);
    // The listener holds the clock itself rather than this harness, and moves it by the same time
    // the frame took, so animations keep step with the manual frames.
    _stage->addEventListener(Event::ENTER_FRAME, [clock = _animationClock](Event& event) {
      if (auto* frame = dynamic_cast<EnterFrameEvent*>(&event)) clock->update(frame->passedTime());
    });
  }
}

StageHarness::~StageHarness() {
  // The focus is kept outside the stage, so it is let go while the tree still stands.
  FocusManager::clearFocus();
  // Comes before the children go, so that listeners on the stage do not hear the teardown.
  _stage->removeEventListeners();
  _stage->removeChildren(0, -1, true);
  SoftKeyboard::setHeight(0);
  SoftKeyboard::setOpen(false);
  AppLifecycle::instance().reset();
  // Without the option no earlier clock was read, and setting it here would replace the current
  // one with null.
  if (_options.driveAnimationClock) MyResource::setAnimationClock(_previousAnimationClock);
  FrameClock::setCurrent(nullptr);
}

int StageHarness::textureScaleIdFor(double screenWidth) {
  // The upper bounds are inclusive: 1.5 times the reference width still gives 1, 1.6 times gives
  // 2, 3 times gives 3 and anything wider 4.
  const double factor = screenWidth / Stage::REFERENCE_WIDTH;
  if (factor <= 1.5) return 1;
  if (factor <= 2) return 2;
  if (factor <= 3) return 3;
  return 4;
}

// --- time

void StageHarness::advanceFrames(int frames) { _clock->advanceFrames(frames, _options.frameSeconds); }

void StageHarness::advanceSeconds(double seconds) {
  // Rounds up to whole frames: with frames of 0.25 s, 1.1 s takes 5. The small deduction absorbs
  // rounding errors: 0.1 + 0.2 over frames of 0.1 s comes out just above 3 and would otherwise
  // cost a fourth frame. Zero or negative seconds still run one frame.
  const int frames = std::max(1, static_cast<int>(std::ceil(seconds / _options.frameSeconds - 1e-9)));
  advanceFrames(frames);
}

bool StageHarness::waitUntil(const std::function<bool()>& predicate, int maxFrames) {
  for (int frame = 0; frame < maxFrames; ++frame) {
    if (predicate()) return true;
    advanceFrames(1);
  }
  // Looks once more, so that a condition met by the last frame counts; with maxFrames 0 this is
  // the only look.
  return predicate();
}

// --- touches

void StageHarness::touchDown(double x, double y, int id) { _stage->injectTouch(id, TouchPhase::Began, x, y); }
void StageHarness::touchMove(double x, double y, int id) { _stage->injectTouch(id, TouchPhase::Moved, x, y); }
void StageHarness::touchUp(double x, double y, int id) { _stage->injectTouch(id, TouchPhase::Ended, x, y); }

void StageHarness::tap(double x, double y) {
  touchDown(x, y);
  advanceFrames(1);
  touchUp(x, y);
  advanceFrames(1);
}

Point StageHarness::centerOf(const DisplayObject& object) {
  // The box has to be in stage points, since tap() injects its centre unchanged: a box at (100,
  // 40) of 60 x 20 gives (130, 50).
  const Rectangle box = object.getBounds(nullptr);
  return {box.x + box.width / 2, box.y + box.height / 2};
}

// Only the point is injected, so whatever the stage finds at the object's centre gets the touch,
// even if that is something lying over it.
void StageHarness::tap(const DisplayObject& object) { tap(centerOf(object)); }

void StageHarness::doubleTap(double x, double y) {
  // The second press comes two frames after the first, so both fall within a double-tap time only
  // while the frames are short.
  tap(x, y);
  tap(x, y);
}

void StageHarness::longPress(double x, double y, double seconds) {
  touchDown(x, y);
  advanceSeconds(seconds);
  touchUp(x, y);
  advanceFrames(1);
}

void StageHarness::drag(const Point& from, const Point& to, int steps, bool release) {
  // With no step at all the finger would lift at the target without having moved there.
  steps = std::max(1, steps);
  touchDown(from.x, from.y);
  advanceFrames(1);
  for (int step = 1; step <= steps; ++step) {
    // From x 0 to 100 in 4 steps the finger goes to 25, 50, 75 and 100. The last move already lies
    // on the target, so the release adds no movement.
    const double t = static_cast<double>(step) / steps;
    touchMove(from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t);
    advanceFrames(1);
  }
  // The finger stays down; the test has to end the touch with touchUp() itself.
  if (!release) return;
  touchUp(to.x, to.y);
  advanceFrames(1);
}

void StageHarness::pinch(const Point& center, double startDistance, double endDistance, int steps) {
  steps = std::max(1, steps);
  // The fingers lie level with each other, half the distance to each side of the centre: around x
  // 300, a pinch from 100 to 200 starts at 250 and 350 and ends at 200 and 400.
  auto fingers = [&](double distance, TouchPhase phase) {
    return std::vector<TouchInput>{{0, phase, center.x - distance / 2, center.y},
                                   {1, phase, center.x + distance / 2, center.y}};
  };
  // Both fingers go in with one call, so the stage gets them as one gesture and not as a single
  // touch joined later by another.
  _stage->injectTouches(fingers(startDistance, TouchPhase::Began));
  advanceFrames(1);
  for (int step = 1; step <= steps; ++step) {
    const double t = static_cast<double>(step) / steps;
    _stage->injectTouches(fingers(startDistance + (endDistance - startDistance) * t, TouchPhase::Moved));
    advanceFrames(1);
  }
  _stage->injectTouches(fingers(endDistance, TouchPhase::Ended));
  advanceFrames(1);
}

// --- keys and lifecycle

bool StageHarness::pressKey(int keyCode, const std::string& text, bool shift, bool ctrl) {
  // The result comes from the key-down alone; the key-up follows either way, so no key stays held.
  // No frame passes here.
  const bool prevented = _stage->injectKey(keyCode, text, shift, ctrl);
  _stage->injectKeyUp(keyCode);
  return prevented;
}

void StageHarness::typeText(const std::string& text) {
  // A failed assertion leaves only this function: the test itself goes on with nothing typed.
  ASSERT_NE(FocusManager::focusedEditor(), nullptr) << "no text field has the focus to type \"" << text << "\"";
  // Split by code points, not bytes, so that a character of several UTF-8 bytes is one key press.
  for (char32_t character : QString::fromStdString(text).toStdU32String()) {
    if (character == U'\n') {
      // Qt's Return key carries "\r" as its text, not a newline.
      pressKey(KEY_RETURN, "\r");
      continue;
    }
    const std::string one = QString::fromStdU32String(std::u32string(1, character)).toStdString();
    // Shift is not reported for capitals: 'a' and 'A' share a key code and differ only in the
    // text.
    pressKey(keyCodeFor(character), one);
  }
}

std::shared_ptr<TextEditor> StageHarness::focusedEditor() const { return FocusManager::focusedEditor(); }

void StageHarness::activate() { AppLifecycle::instance().dispatchActivate(); }
void StageHarness::deactivate() { AppLifecycle::instance().dispatchDeactivate(); }
void StageHarness::exiting() { AppLifecycle::instance().dispatchExiting(); }

// --- the tree

DisplayObject* StageHarness::findByName(const std::string& nameOrPath) const {
  DisplayObject* current = _stage.get();
  std::stringstream path(nameOrPath);
  std::string segment;
  while (std::getline(path, segment, '/')) {
    // Skips the empty parts, so "/menu//ok" means the same as "menu/ok".
    if (segment.empty()) continue;
    // Each part may lie at any depth below the one before. Only the first match is followed: if
    // the first "menu" holds no "ok", a second "menu" is not tried.
    current = findBelow(*current, segment);
    if (current == nullptr) return nullptr;
  }
  // A path without any name in it finds nothing, rather than the stage.
  return current == _stage.get() ? nullptr : current;
}

std::vector<DisplayObject*> StageHarness::findAllByName(const std::string& name) const {
  std::vector<DisplayObject*> found;
  // The name is compared whole, so a path with slashes is not followed here, and the stage itself
  // is not among the results.
  for (const auto& child : _stage->children()) collect(*child, name, found, false);
  return found;
}

// --- pictures

std::string StageHarness::outputDirectory() { return OSSEL_TEST_OUTPUT_DIR; }

std::string StageHarness::screenshot(const std::string& name) {
  const QString folder = QString::fromStdString(outputDirectory());
  if (!QDir().mkpath(folder)) return {};
  const QString path = folder + QLatin1Char('/') + QString::fromStdString(name) + QStringLiteral(".png");
  // Draws the tree as it stands, without advancing a frame, so changes that wait for the next
  // frame are not in the picture yet.
  const QImage image = _stage->drawToImage(_screenScale);
  // An empty path tells the caller that no picture was written.
  if (image.isNull() || !image.save(path, "PNG")) return {};
  return path.toStdString();
}

}  // namespace ossel
