#pragma once

#include <array>
#include <memory>

#include "mvc/controller/BaseComponentController.h"
#include "platform/display/DisplayObject.h"

namespace ossel {

class LayerComponentOssel;

// The controller of a tray layer: answers the add buttons while awake and hands
// the layer's trays back to the pool when the layer is reset.
class LayerComponentOsselController : public BaseComponentController {
 public:
  explicit LayerComponentOsselController(std::shared_ptr<IModel> model);

  // Attaches the add buttons (a new layer starts awake).
  void initialize() override;
  void addListeners() override;
  void removeListeners() override;
  void onTrigger(Event& event) override;
  // Takes every tray off the layer and returns it to the tray pool, asleep and reset.
  void reset() override;
  // Asleep, the add buttons go unanswered; awake, they are attached again.
  void setSleep(bool sleep) override;

  [[nodiscard]] bool hasButtonListeners() const { return _buttonsAttached; }

 private:
  [[nodiscard]] LayerComponentOssel* layer() const;

  std::array<DisplayObject::ListenerId, 5> _buttonListeners{};
  bool _buttonsAttached = false;
};

}  // namespace ossel
