#pragma once

#include <functional>

#include "platform/display/Sprite.h"

namespace ossel {

class TouchEvent;
struct Touch;

// The sheet that holds a photo page's picture and turns fingers into rotation, zoom
// and position. Two fingers that begin or move together start the pinch mode (the
// page is told through canPinchCallback); while it is on, two fingers rotate, scale
// and move the sheet about the point between them and one finger moves it. A double
// tap ends the mode and asks for the restore (restoreCallback). The zoom stays within
// MIN_SCALE and MAX_SCALE.
class TouchSheetManager : public Sprite {
 public:
  static constexpr double MIN_SCALE = 0.25;
  static constexpr double MAX_SCALE = 8;

  using Callback = std::function<void()>;

  TouchSheetManager();
  ~TouchSheetManager() override;

  void setCanPinchCallback(Callback callback) { _canPinchCallback = std::move(callback); }
  void setRestoreCallback(Callback callback) { _restoreCallback = std::move(callback); }

  [[nodiscard]] bool isPinching() const { return _pinching; }
  // Pinch mode off.
  void reset() { _pinching = false; }
  // Pinch mode off, then the restore.
  void forceReset();

 private:
  void onTouch(TouchEvent& event);
  void startPinch();
  void turnAndZoom(const Touch& first, const Touch& second);
  void followOneFinger(const Touch& touch);

  Callback _canPinchCallback;
  Callback _restoreCallback;
  bool _pinching = false;
  ListenerId _touchListener = 0;
};

}  // namespace ossel
