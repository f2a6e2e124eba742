#include "mvc/controller/OsselThumbnailLoaderController.h"

#include <utility>

#include "configurations/ComponentEvents.h"
#include "mvc/view/Component.h"
#include "platform/display/Touch.h"
#include "platform/display/TouchEvent.h"

namespace ossel {

OsselThumbnailLoaderController::OsselThumbnailLoaderController(std::shared_ptr<IModel> model)
    : BaseComponentController(std::move(model)) {}

OsselThumbnailLoaderController::~OsselThumbnailLoaderController() { removeListeners(); }

void OsselThumbnailLoaderController::initialize() { addListeners(); }

void OsselThumbnailLoaderController::addListeners() {
  if (view() == nullptr || _listening) return;
  _touchListener = view()->addEventListener(Event::TOUCH, [this](Event& event) {
    if (auto* touch = event.as<TouchEvent>()) onTouch(*touch);
  });
  _listening = true;
}

void OsselThumbnailLoaderController::removeListeners() {
  if (view() == nullptr || !_listening) return;
  view()->removeEventListener(Event::TOUCH, _touchListener);
  _listening = false;
}

void OsselThumbnailLoaderController::onTouch(TouchEvent& event) {
  if (sleep() || view() == nullptr) return;
  if (event.getTouch(*view(), TouchPhase::Ended) == nullptr) return;
  view()->dispatchEventWith(ComponentEvents::COMPONENT_SELECTED);
}

}  // namespace ossel
