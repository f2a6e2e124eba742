/*
 * Prepares a view in two steps: its first arrival on the stage triggers init(), and initialize()
 * later takes the shared resources and the stage size.
 */
#include "mvc/view/BaseView.h"

#include "configurations/Config.h"
#include "utils/MyResource.h"

namespace ossel {

BaseView::BaseView() {
  auto waitForStage = std::make_shared<ListenerId>(0);
  *waitForStage = addEventListener(Event::ADDED_TO_STAGE, [this, waitForStage](Event&) {
    removeEventListener(Event::ADDED_TO_STAGE, *waitForStage);
    init();
  });
}

void BaseView::initialize() {
  _myResource = &MyResource::getInstance();
  _clock = MyResource::animationClock();
  // A snapshot: later changes to Config::appBounds reach appWidth() and appHeight() only through
  // another initialize(). A width of 864.9 becomes 864.
  const Rectangle bounds = appBounds();
  _appWidth = static_cast<int>(bounds.width);
  _appHeight = static_cast<int>(bounds.height);
}

void BaseView::initContainers() {
  for (auto& layer : _layers) {
    layer = std::make_shared<Sprite>();
    addChild(layer);
  }
}

Rectangle BaseView::appBounds() const {
  const Rectangle& bounds = Config::appBounds;
  return {bounds.x, bounds.y, bounds.width, bounds.height};
}

}  // namespace ossel
