#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/SharedPixels.h"
#include "platform/Value.h"
#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/FrameClock.h"
#include "platform/display/Touch.h"

class QImage;
class QPainter;
class QTransform;

namespace ossel {

class KeyboardEvent;

// One touch change handed to the stage by the window, the harness or a test.
struct TouchInput {
  int id = 0;
  TouchPhase phase = TouchPhase::Began;
  double x = 0;  // stage coordinates
  double y = 0;
  // Forces the tap count of a Began touch (the window's double click); 0 lets the
  // stage count taps itself.
  int tapCount = 0;
};

// The root of the display list: its size in points, the frame loop and the touch
// and key input. Make it with std::make_shared. A stage starts running; stop()
// halts its enter-frame events (and so every animation driven by them).
class Stage : public DisplayObjectContainer {
 public:
  // The reference stage of the phone layout.
  static constexpr double REFERENCE_WIDTH = 1080;
  static constexpr double REFERENCE_HEIGHT = 1920;
  struct Size {
    double width;
    double height;
  };
  // The stage size for a screen: the screen divided by the larger of
  // screenWidth / 1080 and screenHeight / 1920.
  static Size sizeForScreen(double screenWidth, double screenHeight);

  Stage(double width, double height, std::shared_ptr<FrameClock> clock = nullptr);
  ~Stage() override;

  [[nodiscard]] double stageWidth() const { return _stageWidth; }
  [[nodiscard]] double stageHeight() const { return _stageHeight; }
  // Sends Event::RESIZE to the stage.
  void setStageSize(double width, double height);
  [[nodiscard]] std::uint32_t color() const { return _color; }  // 0xRRGGBB background
  void setColor(std::uint32_t color);

  // --- frames
  [[nodiscard]] FrameClock& clock() const { return *_clock; }
  [[nodiscard]] const std::shared_ptr<FrameClock>& sharedClock() const { return _clock; }
  void setClock(std::shared_ptr<FrameClock> clock);
  void start();
  void stop();
  [[nodiscard]] bool isStarted() const { return _started; }
  // One frame: sends the enter-frame event when started, then asks for a redraw
  // when something changed. The clock calls it; tests may call it directly.
  void advanceTime(double seconds);
  // Called after each frame in which the stage changed (the window repaints there).
  void setRedrawRequestHandler(std::function<void()> handler) { _redrawRequest = std::move(handler); }

  // --- drawing
  [[nodiscard]] bool isDirty() const { return _dirty; }
  void markDirty() { _dirty = true; }
  // Draws the whole stage with `stageToDevice` mapping stage points to the painter's
  // device. Textures are drawn rasterised for `rasterScale` device pixels per point,
  // by default the transform's own scale.
  void drawTo(QPainter& painter, const QTransform& stageToDevice, double rasterScale = 0);
  // The stage drawn into an image of stageWidth*scale by stageHeight*scale pixels.
  // An unchanged stage returns the previous image without drawing.
  [[nodiscard]] QImage drawToImage(double scale = 1);
  // A snapshot of the stage as drawn now (premultiplied pixels, top row first), held
  // by reference: it can be handed to the worker thread as it is.
  // snapshotWidth()/snapshotHeight() give the size for the same scale.
  [[nodiscard]] SharedPixels snapshotPixels(double scale = 1);
  [[nodiscard]] int snapshotWidth(double scale = 1) const;
  [[nodiscard]] int snapshotHeight(double scale = 1) const;

  // --- touches
  void injectTouch(int id, TouchPhase phase, double x, double y);
  // Several touches that change in the same moment (a pinch): one event per target.
  void injectTouches(const std::vector<TouchInput>& inputs, bool shiftKey = false, bool ctrlKey = false);
  // The touches currently down or hovering.
  [[nodiscard]] std::vector<Touch> activeTouches() const;
  // Seconds between the end of a tap and the start of the next one that still counts
  // as a repeated tap, and how far apart (points) they may be.
  [[nodiscard]] double tapInterval() const { return _tapInterval; }
  void setTapInterval(double seconds) { _tapInterval = seconds; }
  [[nodiscard]] double tapDistance() const { return _tapDistance; }
  void setTapDistance(double points) { _tapDistance = points; }
  // The top-most touchable object at a stage point (the stage itself when nothing else).
  [[nodiscard]] DisplayObject* hitTestStage(const Point& stagePoint);

  // --- keys
  // Sends the key first to the application (AppLifecycle::onKeyDown) and then, unless
  // stopped, to the stage's Event::KEY_DOWN listeners. Returns whether a listener
  // prevented the default action.
  bool injectKey(int keyCode, const std::string& text = {}, bool shiftKey = false,
                 bool ctrlKey = false, bool altKey = false);
  bool injectKeyUp(int keyCode);

  [[nodiscard]] DisplayObject* hitTest(const Point& localPoint) override;

 protected:
  void onTreeChanged() override { _dirty = true; }

 private:
  // Whether the stage lands on whole device pixels under the transform.
  [[nodiscard]] bool coversWholePixels(const QTransform& stageToDevice) const;
  struct TouchState {
    Touch touch;
    bool changed = false;
  };
  struct RecentTap {
    double x;
    double y;
    double time;
    int count;
    std::weak_ptr<DisplayObject> target;
  };

  void connectClock();
  void disconnectClock();
  void sendEnterFrame(double seconds);
  // The latest recent tap that a tap at x, y repeats, or null; taps older than the
  // tap interval are forgotten first.
  const RecentTap* repeatedTap(double x, double y, double now);
  void dispatchTouchEvent(bool shiftKey, bool ctrlKey);

  double _stageWidth;
  double _stageHeight;
  std::uint32_t _color = 0x000000;
  std::shared_ptr<FrameClock> _clock;
  Signal<double>::Connection _clockConnection = 0;
  bool _started = true;
  bool _dirty = true;
  std::function<void()> _redrawRequest;
  std::unique_ptr<QImage> _lastImage;
  double _lastImageScale = 0;
  // False once the stage was drawn elsewhere (the window) after the image: the
  // dirty flag then no longer tells whether the image is current.
  bool _lastImageFresh = false;
  std::vector<TouchState> _touches;
  std::vector<RecentTap> _recentTaps;
  double _tapInterval = 0.3;
  double _tapDistance = 40;
};

}  // namespace ossel
