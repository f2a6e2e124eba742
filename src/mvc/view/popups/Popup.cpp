/*
 * Gives derived popups their layer tree and their opening and closing tweens. initialize() builds
 * the containers first because createOverlay() adds its quads to them. onShow() and onHide() tween
 * the popup itself and mark it as animating until the matching completion method clears the mark,
 * while forceClose() jumps straight to the closed state.
 */
#include "mvc/view/popups/Popup.h"

#include "configurations/Config.h"
#include "lib/QuorAnimator.h"
#include "platform/display/Image.h"
#include "platform/display/Quad.h"
#include "utils/MyResource.h"

namespace ossel {

Popup::Popup(std::shared_ptr<IModel> model)
    : Component(std::move(model)),
      _appWidth(static_cast<int>(Config::appBounds.width)),
      _appHeight(static_cast<int>(Config::appBounds.height)) {}

Popup::~Popup() = default;

void Popup::initialize() {
  createContainer();
  createOverlay();
}

void Popup::createContainer() {
  _container = addChild(std::make_shared<Sprite>());
  _bgContainer = _container->addChild(std::make_shared<Sprite>());
  _uiContainer = _container->addChild(std::make_shared<Sprite>());
}

void Popup::createOverlay() {
  _overlay = std::make_shared<Quad>(_appWidth, _appHeight, 0x000000);
  _overlay->setAlpha(0);
  _bgContainer->addChild(_overlay);
  // The pivot is taken while the stage-sized overlay is the only content, so the strip added below
  // has no part in it.
  _container->alignPivotToCenter();
  _top = std::make_shared<Quad>(_appWidth, 0.1 * _appWidth, 0x000000);
  _top->setPosition(0, 0);
  _container->addChild(_top);
}

void Popup::onShow() {
  setVisible(true);
  _isAnimating = true;
  QuorAnimator::justTween(this, {{"scaleX", 1}, {"scaleY", 1}, {"alpha", 1}},
                          Config::POPUP_ANIMATION_TIME, "easeOut",
                          [this](DisplayObject*) { onShowComplete(); });
}

void Popup::onShowComplete(Event* /*event*/) { _isAnimating = false; }

void Popup::onHide() {
  _isAnimating = true;
  QuorAnimator::justTween(this, {{"scaleX", 0}, {"scaleY", 0}, {"alpha", 0}},
                          Config::POPUP_ANIMATION_TIME, "easeOut",
                          [this](DisplayObject*) { onHideComplete(); });
}

void Popup::onHideComplete(Event* /*event*/) {
  _isAnimating = false;
  // Hidden only once the tween has ended, so the closing animation can be seen.
  setVisible(false);
}

void Popup::changeCopyTexture(const std::string& textureName) {
  disposeCopyImage();
  auto image = MyResource::getInstance().getImage(textureName);
  image->setScale(Config::scaleWidth);
  setCopyImage(std::move(image), Config::scaleWidth);
}

void Popup::forceClose() {
  // A running tween goes first, otherwise its later steps would overwrite the scale and alpha set
  // below.
  QuorAnimator::removeTween(this);
  setScale(0);
  setAlpha(0);
  setVisible(false);
  _isAnimating = false;
}

void Popup::disposeCopyImage() {
  if (!_copyImage) return;
  // The tween was given a raw pointer, so it is removed before this reference to the picture is
  // dropped.
  QuorAnimator::removeTween(_copyImage.get());
  _copyImage->removeFromParent(true);
  _copyImage.reset();
}

void Popup::setCopyImage(std::shared_ptr<Image> image, double finalScale) {
  _copyImage = std::move(image);
  _copyImageFinScale = finalScale;
}

}  // namespace ossel
