#pragma once

#include <memory>

#include "mvc/controller/BaseComponentController.h"
#include "platform/display/DisplayObject.h"

namespace ossel {

// The controller of a tray. It starts asleep: the pool hands trays out asleep and
// whoever places a tray wakes it. Asleep, it ignores touches, taps and model actions.
class TrayComponentController : public BaseComponentController {
 public:
  explicit TrayComponentController(std::shared_ptr<IModel> model);
  ~TrayComponentController() override;

  // Goes to sleep and attaches the touch handler to the tray.
  void initialize() override;
  void addListeners() override;
  void removeListeners() override;
  void onTouch(TouchEvent& event) override;
  // Forgets a touch in progress.
  void reset() override;

  // Touches that began while awake and are still in progress.
  [[nodiscard]] bool isTouching() const { return _touching; }

 private:
  DisplayObject::ListenerId _touchListener = 0;
  bool _listening = false;
  bool _touching = false;
};

}  // namespace ossel
