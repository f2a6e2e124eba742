#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Point.h"
#include "platform/display/DisplayObject.h"
#include "platform/display/ManualFrameClock.h"
#include "platform/display/Stage.h"

namespace ossel {

class AnimationClock;
class TextEditor;

// An offscreen stage for tests, on a manual clock. The stage's size follows the
// screen size as the application's does (the screen divided by the larger of
// screenWidth / 1080 and screenHeight / 1920). Frames, the millisecond timers made
// while the harness lives, and (unless switched off) the animation clock registered
// with MyResource all move only when the test advances the clock.
//
// Touches are injected in stage coordinates; every gesture advances frames between
// its steps, so the stage sees time pass as it would under a finger.
class StageHarness {
 public:
  struct Options {
    double screenWidth = 1080;
    double screenHeight = 1920;
    // Seconds of one frame.
    double frameSeconds = 1.0 / 60.0;
    // Make a fresh AnimationClock, register it with MyResource and advance it on
    // every enter-frame. Switched off where the application under test advances it.
    bool driveAnimationClock = true;
  };

  // Qt key codes for pressKey.
  static constexpr int KEY_BACK = 16777238;
  static constexpr int KEY_BACKSPACE = 0x01000003;
  static constexpr int KEY_RETURN = 0x01000004;
  static constexpr int KEY_DELETE = 0x01000007;
  static constexpr int KEY_HOME = 0x01000010;
  static constexpr int KEY_END = 0x01000011;
  static constexpr int KEY_LEFT = 0x01000012;
  static constexpr int KEY_RIGHT = 0x01000014;

  StageHarness();
  explicit StageHarness(Options options);
  StageHarness(double screenWidth, double screenHeight);
  ~StageHarness();
  StageHarness(const StageHarness&) = delete;
  StageHarness& operator=(const StageHarness&) = delete;

  // --- the stage
  [[nodiscard]] Stage& stage() const { return *_stage; }
  [[nodiscard]] const std::shared_ptr<Stage>& sharedStage() const { return _stage; }
  [[nodiscard]] double stageWidth() const { return _stage->stageWidth(); }
  [[nodiscard]] double stageHeight() const { return _stage->stageHeight(); }
  // Screen pixels per stage point.
  [[nodiscard]] double screenScale() const { return _screenScale; }
  // 1 up to 1.5 times the reference width, 2 up to 2, 3 up to 3, else 4.
  [[nodiscard]] int textureScaleId() const { return _textureScaleId; }
  [[nodiscard]] static int textureScaleIdFor(double screenWidth);

  // --- time
  [[nodiscard]] ManualFrameClock& clock() const { return *_clock; }
  [[nodiscard]] const std::shared_ptr<AnimationClock>& animationClock() const { return _animationClock; }
  void advanceFrames(int frames = 1);
  // Whole frames covering the seconds (at least one).
  void advanceSeconds(double seconds);
  void advanceMs(double milliseconds) { advanceSeconds(milliseconds / 1000.0); }
  // Advances frame by frame until the predicate holds; false when it still does not
  // after maxFrames frames. The predicate is checked before the first frame too.
  bool waitUntil(const std::function<bool()>& predicate, int maxFrames = 600);

  // --- touches (stage coordinates)
  void touchDown(double x, double y, int id = 0);
  void touchMove(double x, double y, int id = 0);
  void touchUp(double x, double y, int id = 0);
  void tap(double x, double y);
  void tap(const Point& point) { tap(point.x, point.y); }
  // A tap on the centre of the object's stage bounds.
  void tap(const DisplayObject& object);
  void doubleTap(double x, double y);
  void longPress(double x, double y, double seconds = 1.0);
  // Down at `from`, `steps` moves to `to` with a frame after each, then up unless told not to.
  void drag(const Point& from, const Point& to, int steps = 10, bool release = true);
  // A quick drag: few steps, so it leaves with speed.
  void swipe(const Point& from, const Point& to, int steps = 3) { drag(from, to, steps, true); }
  // Two fingers on a horizontal line through `center`, moving from `startDistance`
  // apart to `endDistance` apart.
  void pinch(const Point& center, double startDistance, double endDistance, int steps = 10);
  [[nodiscard]] static Point centerOf(const DisplayObject& object);

  // --- keys and lifecycle
  // Returns whether a listener prevented the default action.
  bool pressKey(int keyCode, const std::string& text = {}, bool shift = false, bool ctrl = false);
  bool pressBack() { return pressKey(KEY_BACK); }
  // Types into the focused text editor through the stage's key events, one key per
  // character (a line break is the Return key). Fails the test when nothing has the focus.
  void typeText(const std::string& text);
  [[nodiscard]] std::shared_ptr<TextEditor> focusedEditor() const;
  void activate();
  void deactivate();
  void exiting();

  // --- the tree
  // The first object with that name, depth first from the stage; "a/b" finds a "b"
  // below an "a". Null when none.
  [[nodiscard]] DisplayObject* findByName(const std::string& nameOrPath) const;
  [[nodiscard]] std::vector<DisplayObject*> findAllByName(const std::string& name) const;
  template <typename T>
  [[nodiscard]] T* find(const std::string& nameOrPath) const {
    return dynamic_cast<T*>(findByName(nameOrPath));
  }

  // --- pictures
  // Draws the stage at the screen's resolution and writes it as <name>.png into the
  // test output folder; returns the file's path (empty when it could not be written).
  std::string screenshot(const std::string& name);
  [[nodiscard]] static std::string outputDirectory();

 private:
  Options _options;
  std::shared_ptr<ManualFrameClock> _clock;
  std::shared_ptr<Stage> _stage;
  std::shared_ptr<AnimationClock> _animationClock;
  std::shared_ptr<AnimationClock> _previousAnimationClock;
  double _screenScale = 1;
  int _textureScaleId = 1;
};

}  // namespace ossel
