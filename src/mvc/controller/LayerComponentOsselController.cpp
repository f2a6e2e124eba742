#include "mvc/controller/LayerComponentOsselController.h"

#include <vector>

#include "configurations/ComponentEvents.h"
#include "manager/OsselPoolManager.h"
#include "mvc/view/components/LayerComponentOssel.h"
#include "mvc/view/components/TrayComponent.h"
#include "platform/display/Button.h"
#include "platform/display/Sprite.h"

namespace ossel {

LayerComponentOsselController::LayerComponentOsselController(std::shared_ptr<IModel> model)
    : BaseComponentController(std::move(model)) {}

LayerComponentOssel* LayerComponentOsselController::layer() const {
  return dynamic_cast<LayerComponentOssel*>(view());
}

void LayerComponentOsselController::initialize() {
  if (!sleep()) addListeners();
}

void LayerComponentOsselController::addListeners() {
  auto* const owner = layer();
  if (owner == nullptr || _buttonsAttached) return;
  const auto& buttons = owner->addButtons();
  for (std::size_t index = 0; index < buttons.size(); ++index) {
    if (!buttons.at(index)) continue;
    _buttonListeners.at(index) =
        buttons.at(index)->addEventListener(Event::TRIGGERED, [this](Event& event) { onTrigger(event); });
  }
  _buttonsAttached = true;
}

void LayerComponentOsselController::removeListeners() {
  auto* const owner = layer();
  if (owner == nullptr || !_buttonsAttached) return;
  const auto& buttons = owner->addButtons();
  for (std::size_t index = 0; index < buttons.size(); ++index) {
    if (buttons.at(index)) buttons.at(index)->removeEventListener(Event::TRIGGERED, _buttonListeners.at(index));
  }
  _buttonsAttached = false;
}

void LayerComponentOsselController::onTrigger(Event& /*event*/) {
  // What each add button adds belongs to the tray screens; an asleep layer never
  // gets here because its buttons are detached.
}

void LayerComponentOsselController::reset() {
  auto* const owner = layer();
  if (owner == nullptr || !owner->childContainer()) return;
  std::vector<std::shared_ptr<TrayComponent>> trays;
  for (const auto& child : owner->childContainer()->children()) {
    if (auto tray = std::dynamic_pointer_cast<TrayComponent>(child)) trays.push_back(std::move(tray));
  }
  for (const auto& tray : trays) {
    tray->removeFromParent();
    tray->removeEventListeners(ComponentEvents::COMPONENT_DELETE);
    tray->removeEventListeners(ComponentEvents::COMPONENT_VERTICAL_CHANGE);
    tray->removeEventListeners(ComponentEvents::COMPONENT_SELECTED);
    tray->setSleep(true);
    tray->reset();
    OsselPoolManager::getInstance().returnTray(tray);
  }
}

void LayerComponentOsselController::setSleep(bool sleep) {
  BaseComponentController::setSleep(sleep);
  if (sleep) {
    removeListeners();
  } else {
    addListeners();
  }
}

}  // namespace ossel
