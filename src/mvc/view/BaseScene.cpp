/*
 * Gives scenes one content container and a helper that scales and places display objects.
 */
#include "mvc/view/BaseScene.h"

#include "platform/display/Image.h"

namespace ossel {

void BaseScene::initialize() { BaseView::initialize(); }

// Replaces the base version without calling it, so this step leaves layer0 to layer3 null.
void BaseScene::initContainers() {
  _container = std::make_shared<Sprite>();
  addChild(_container);
}

void BaseScene::configureAsset(DisplayObject& target, double scaleWidth, double x, double y,
                               bool isCentered) {
  if (isCentered) target.alignPivotToCenter();
  target.setScale(scaleWidth);
  target.setPosition(x, y);
}

}  // namespace ossel
