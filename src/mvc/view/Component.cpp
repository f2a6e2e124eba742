#include "mvc/view/Component.h"

#include "mvc/controller/IComponentController.h"

namespace ossel {

Component::~Component() {
  // A controller that outlives its view (a pending worker reply holds it) must not
  // reach back into the destroyed view.
  if (_controller && _controller->view() == this) _controller->setView(nullptr);
}

void Component::setController(std::shared_ptr<IComponentController> controller) {
  _controller = std::move(controller);
}

void Component::relocateAndResize(double xx, double yy, double scale) {
  setPosition(xx, yy);
  setScale(scale);
}

}  // namespace ossel
