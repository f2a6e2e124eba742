#include "mvc/controller/TrayComponentController.h"

#include <utility>

#include "mvc/view/Component.h"
#include "platform/display/Touch.h"
#include "platform/display/TouchEvent.h"

namespace ossel {

TrayComponentController::TrayComponentController(std::shared_ptr<IModel> model)
    : BaseComponentController(std::move(model)) {}

TrayComponentController::~TrayComponentController() { removeListeners(); }

void TrayComponentController::initialize() {
  setSleep(true);
  addListeners();
}

void TrayComponentController::addListeners() {
  if (view() == nullptr || _listening) return;
  _touchListener = view()->addEventListener(Event::TOUCH, [this](Event& event) {
    if (auto* touch = event.as<TouchEvent>()) onTouch(*touch);
  });
  _listening = true;
}

void TrayComponentController::removeListeners() {
  if (view() == nullptr || !_listening) return;
  view()->removeEventListener(Event::TOUCH, _touchListener);
  _listening = false;
}

void TrayComponentController::onTouch(TouchEvent& event) {
  if (sleep() || view() == nullptr) return;
  if (event.getTouch(*view(), TouchPhase::Began) != nullptr) _touching = true;
  if (event.getTouch(*view(), TouchPhase::Ended) != nullptr) _touching = false;
}

void TrayComponentController::reset() { _touching = false; }

}  // namespace ossel
