#include "mvc/view/popups/DiririzPopup.h"

#include <utility>

#include "configurations/Config.h"
#include "configurations/LayoutEntry.h"
#include "configurations/OsselConfig.h"
#include "lib/QuorAnimator.h"
#include "platform/display/AssetManager.h"
#include "platform/display/Button.h"
#include "platform/display/Image.h"
#include "platform/display/Quad.h"
#include "platform/display/TouchEvent.h"
#include "utils/DebugLog.h"
#include "utils/MyResource.h"

namespace ossel {

namespace {

constexpr const char* ENTRY_BACKGROUND = "background_app";
constexpr const char* TEXTURE_WHEEL = "rurarud_shop";
constexpr const char* TEXTURE_MASCOT = "fennick_big";
constexpr const char* TEXTURE_MESSAGE_ANCHOR = "miaow";
constexpr const char* SKIN_UP = "confirmation_passive";
constexpr const char* SKIN_DOWN = "confirmation_active";
constexpr double SPIN_PER_FRAME = 0.02;  // radians

constexpr const char* STEP_SHOW_OTHER = "showOtherContents";
constexpr const char* STEP_WHEEL_STOP = "onRurarudStop";
constexpr const char* STEP_SHOW_TEXT = "showTextContents";
constexpr const char* STEP_FINAL = "finalAnimation";
constexpr const char* STEP_CLEAN = "onCleanTweens";

std::shared_ptr<Texture> textureNamed(const std::string& name) {
  const auto store = MyResource::assetStore();
  auto texture = store ? store->getTexture(name) : nullptr;
  if (texture) return texture;
  DebugLog::log("DiririzPopup: no texture named \"" + name + "\"; showing the placeholder");
  return MyResource::getInstance().placeholderTexture();
}

}  // namespace

DiririzPopup::DiririzPopup(std::shared_ptr<IModel> model) : Popup(std::move(model)) {}

DiririzPopup::~DiririzPopup() {
  cancelSteps();
  for (DisplayObject* part : {static_cast<DisplayObject*>(_rurarud.get()),
                              static_cast<DisplayObject*>(_cat.get()),
                              static_cast<DisplayObject*>(_confirmBtn.get()),
                              static_cast<DisplayObject*>(copyImage().get()),
                              static_cast<DisplayObject*>(this)}) {
    if (part != nullptr) QuorAnimator::removeTween(part);
  }
}

void DiririzPopup::initialize() {
  setType(0);
  createContainer();
  const double width = appWidth();
  const double height = appHeight();
  auto background = MyResource::getInstance().getImage(ENTRY_BACKGROUND);
  background->setName("stageBackground");
  background->setWidth(width);
  background->setHeight(height);
  bgContainer()->addChild(background);

  createUI();
  container()->addEventListener(Event::TOUCH, [this](Event& event) {
    if (auto* touch = dynamic_cast<TouchEvent*>(&event)) onTouch(*touch);
  });

  createOverlay();
  // The manager puts the popup at the stage centre; with the pivot there, every part
  // lands at its stage coordinates.
  container()->setPivot(width / 2, height / 2);
  placeOffStage();
  _contentContainer->setY(0);
  container()->setChildIndex(_elementContainer.get(), container()->numChildren() - 1);
  container()->setChildIndex(uiContainer().get(), container()->numChildren() - 1);
  top()->setSize(width, _baseY);
  top()->setVisible(false);
  setAlpha(0);
}

void DiririzPopup::createContainer() {
  setRootContainer(addChild(std::make_shared<Sprite>()));
  setBgContainer(container()->addChild(std::make_shared<Sprite>()));
  bgContainer()->setName("background");
  _contentContainer = container()->addChild(std::make_shared<Sprite>());
  _elementContainer = container()->addChild(std::make_shared<Sprite>());
  setUiContainer(container()->addChild(std::make_shared<Sprite>()));
}

void DiririzPopup::createUI() {
  const auto store = MyResource::assetStore();
  const Value* layout = store ? store->getObject(LAYOUT_NAME) : nullptr;
  if (layout == nullptr || !layout->is_object()) {
    DebugLog::log("DiririzPopup: the layout \"" + std::string(LAYOUT_NAME) + "\" is missing");
    _baseY = 0.2 * appHeight();
    return;
  }
  for (const auto& [memberName, value] : layout->items()) {
    if (memberName == ENTRY_BACKGROUND || LayoutEntry::isAdjuster(memberName)) continue;
    const LayoutEntry entry = LayoutEntry::fromValue(value);
    const Point layoutPoint{entry.x * appWidth(), entry.y * appHeight()};
    if (entry.type == LayoutEntry::TYPE_IMAGE) placeImageEntry(entry.texturename, layoutPoint);
    if (entry.type == LayoutEntry::TYPE_BUTTON) placeButtonEntry(layoutPoint);
    // The text entry is the area of the message text, which is never drawn.
  }
  // The mascot stands in front of the wheel.
  if (_cat) _contentContainer->setChildIndex(_cat.get(), _contentContainer->numChildren() - 1);
}

void DiririzPopup::placeImageEntry(const std::string& texture, const Point& layoutPoint) {
  if (texture == TEXTURE_MESSAGE_ANCHOR) {
    _copyPoint = layoutPoint;
    return;
  }
  auto image = MyResource::getInstance().getImage(texture);
  image->setScale(Config::scaleWidth);
  image->alignPivotToCenter();
  image->setPosition(layoutPoint.x, layoutPoint.y);
  _contentContainer->addChild(image);
  if (texture == TEXTURE_WHEEL) {
    image->setName("rurarud");
    _rurarud = image;
    _rurarudPt = layoutPoint;
    _rurarud->setPosition(OsselConfig::centerPtRoulette.x, OsselConfig::centerPtRoulette.y);
    _rurarudRadius = 0.3 * _rurarud->height();
    _baseY = _rurarudPt.y - _rurarudRadius;
  } else if (texture == TEXTURE_MASCOT) {
    image->setName("cat");
    _cat = image;
    _catPt = layoutPoint;
  }
}

void DiririzPopup::placeButtonEntry(const Point& layoutPoint) {
  _confirmBtn = createButton();
  _confirmBtn->setName("confirmBtn");
  _btnPt = {layoutPoint.x - _confirmBtn->width() / 2, layoutPoint.y - _confirmBtn->height() / 2};
  _confirmBtn->setPosition(_btnPt.x, _btnPt.y);
  uiContainer()->addChild(_confirmBtn);
}

std::shared_ptr<Button> DiririzPopup::createButton() const {
  auto button = std::make_shared<Button>(textureNamed(SKIN_UP), std::string{}, textureNamed(SKIN_DOWN));
  button->setScale(Config::scaleWidth);
  return button;
}

void DiririzPopup::placeOffStage() {
  const double height = appHeight();
  if (_rurarud) _rurarud->setPosition(OsselConfig::centerPtRoulette.x, OsselConfig::centerPtRoulette.y);
  if (_cat) _cat->setY(height + _cat->height());
  if (_confirmBtn) _confirmBtn->setY(height + _confirmBtn->height());
}

// ---- taps ----

void DiririzPopup::onTouch(TouchEvent& event) {
  if (isAnimating()) return;
  const auto endedOn = [&event](const DisplayObject* element) {
    return element != nullptr && event.getTouch(*element, TouchPhase::Ended) != nullptr;
  };
  if (endedOn(_confirmBtn.get())) {
    onButtonConfirm();
  } else if (endedOn(_rurarud.get())) {
    executeTouches("rurarud");
  } else if (endedOn(_cat.get())) {
    executeTouches("cat");
  } else if (endedOn(bgContainer().get())) {
    executeTouches("background");
  }
}

void DiririzPopup::onButtonConfirm() {
  if (const Callback accept = acceptCallback()) accept();
  onHide();
}

void DiririzPopup::executeTouches(const std::string& name) {
  // Copies: a callback may send a new request that replaces the popup's callbacks.
  if (name == "rurarud") {
    if (const Callback accept = acceptCallback()) accept();
  } else if (name == "background" || name == "cat") {
    if (const Callback leave = exitCallback()) leave();
  } else {
    return;
  }
  onHide();
}

// ---- entrance ----

void DiririzPopup::onShow() {
  if (isAnimating()) return;
  setVisible(true);
  setIsAnimating(true);
  _messageOpened = false;
  onCleanTweens();
  QuorAnimator::justTween(this, {{"alpha", 1}}, Config::POPUP_ANIMATION_TIME, "easeOut",
                          [this](DisplayObject*) { onShowComplete(); });
}

void DiririzPopup::onShowComplete(Event* /*event*/) {
  if (_rurarud) {
    _rurarud->setPosition(OsselConfig::centerPtRoulette.x, OsselConfig::centerPtRoulette.y);
    QuorAnimator::justTween(_rurarud.get(), {{"x", _rurarudPt.x}, {"y", _rurarudPt.y}}, 1.2, "easeOut");
  }
  schedule(STEP_SHOW_OTHER, 0.1, [this] { showOtherContents(); });
  schedule(STEP_WHEEL_STOP, 0.5, [this] { onRurarudStop(); });
  schedule(STEP_SHOW_TEXT, 1.1, [this] { showTextContents(); });
  startSpin();
}

void DiririzPopup::showOtherContents() {
  if (_cat) QuorAnimator::justTween(_cat.get(), {{"x", _catPt.x}, {"y", _catPt.y}}, 0.8, "easeOut");
  if (!_confirmBtn) {
    onFinAllAnimations();
    return;
  }
  QuorAnimator::justTween(_confirmBtn.get(), {{"x", _btnPt.x}, {"y", _btnPt.y}}, 2, "easeOutBounce",
                          [this](DisplayObject*) { onFinAllAnimations(); });
}

void DiririzPopup::onRurarudStop() {
  _messageOpened = true;
  const auto& picture = copyImage();
  if (!picture) return;
  picture->setScale(0.2);
  picture->setAlpha(0);
  QuorAnimator::justTween(picture.get(),
                          {{"scaleX", copyImageFinScale()}, {"scaleY", copyImageFinScale()}, {"alpha", 1}},
                          1.1, "easeInOutElastic");
}

void DiririzPopup::showTextContents() {
  // The message text is not drawn; only the hook follows.
  schedule(STEP_FINAL, 0.5, [this] { finalAnimation(); });
}

void DiririzPopup::onFinAllAnimations() {
  setIsAnimating(false);
  schedule(STEP_CLEAN, 1, [this] { onCleanTweens(); });
}

void DiririzPopup::onCleanTweens() {
  cancelSteps();
  for (DisplayObject* part : {static_cast<DisplayObject*>(_rurarud.get()),
                              static_cast<DisplayObject*>(_cat.get()),
                              static_cast<DisplayObject*>(_confirmBtn.get()),
                              static_cast<DisplayObject*>(copyImage().get()),
                              static_cast<DisplayObject*>(this)}) {
    if (part != nullptr) QuorAnimator::removeTween(part);
  }
}

// ---- closing ----

void DiririzPopup::onHide() { forceClose(); }

void DiririzPopup::onHideComplete(Event* /*event*/) {
  setIsAnimating(false);
  onCleanTweens();
  stopSpin();
  placeOffStage();
  setAlpha(0);
  setVisible(false);
}

void DiririzPopup::forceClose() {
  _messageOpened = false;
  stopSpin();
  setAlpha(0);
  setIsAnimating(false);
  onCleanTweens();
  placeOffStage();
  setVisible(false);
}

// ---- message picture ----

void DiririzPopup::changeCopyTexture(const std::string& textureName) {
  disposeCopyImage();
  auto picture = MyResource::getInstance().getImage(textureName);
  picture->setName("copyImage");
  picture->setScale(Config::scaleWidth);
  picture->alignPivotToCenter();
  container()->addChild(picture);
  picture->setPosition(_copyPoint.x, top()->y() + top()->height() + 0.5 * picture->height());
  setCopyImage(picture, Config::scaleWidth);
  picture->setScale(0.2);
  picture->setAlpha(0);
  // A request that replaces the picture after it has opened (the dialog is already
  // up) would otherwise leave the dialog without its message.
  if (_messageOpened && visible()) onRurarudStop();
}

// ---- steps and spin ----

std::string DiririzPopup::stepName(const std::string& step) const { return name() + "." + step; }

void DiririzPopup::schedule(const std::string& step, double delay, std::function<void()> action) {
  QuorAnimator::delayedCall(stepName(step), std::move(action), delay);
}

void DiririzPopup::cancelSteps() {
  for (const char* step : {STEP_CLEAN, STEP_WHEEL_STOP, STEP_SHOW_OTHER, STEP_SHOW_TEXT, STEP_FINAL}) {
    QuorAnimator::deleteDelayedCall(stepName(step));
  }
}

void DiririzPopup::startSpin() {
  if (_spinListener != 0 || !_rurarud) return;
  _spinListener = addEventListener(Event::ENTER_FRAME, [this](Event&) {
    _rurarud->setRotation(_rurarud->rotation() + SPIN_PER_FRAME);
  });
}

void DiririzPopup::stopSpin() {
  if (_spinListener == 0) return;
  removeEventListener(Event::ENTER_FRAME, _spinListener);
  _spinListener = 0;
}

}  // namespace ossel
