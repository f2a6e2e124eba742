/*
 * Builds a dialog from a layout object and runs it through entrance, taps, waiting for the worker
 * and exit. initialize() places the parts and parks them; onShow() fades the dialog in, then named
 * delayed steps bring in the wheel, mascot, button and message picture, and taps count only once
 * onFinAllAnimations() has run. An exit is either the immediate forceClose() or fadeOut(), which
 * ends in onHideComplete(). Each showing has its own number, which worker requests carry along so
 * that a late reply leaves a later showing alone.
 */
#include "mvc/view/popups/DiririzPopup.h"

#include <cmath>
#include <utility>

#include "configurations/Config.h"
#include "configurations/LayoutEntry.h"
#include "configurations/ModelEvents.h"
#include "configurations/OsselConfig.h"
#include "lib/QuorAnimator.h"
#include "mvc/model/OsselModel.h"
#include "mvc/view/popups/DataQueryReply.h"
#include "platform/display/AssetManager.h"
#include "platform/display/Button.h"
#include "platform/display/Image.h"
#include "platform/display/Quad.h"
#include "platform/display/RasterPrefetch.h"
#include "platform/display/Stage.h"
#include "platform/display/TouchEvent.h"
#include "utils/DebugLog.h"
#include "utils/MyResource.h"
#include "workers/WorkerManager.h"

namespace ossel {

namespace {

constexpr const char* ENTRY_BACKGROUND = "background_app";
constexpr const char* TEXTURE_WHEEL = "rurarud_shop";
constexpr const char* TEXTURE_MASCOT = "fennick_big";
constexpr const char* TEXTURE_MESSAGE_ANCHOR = "miaow";
constexpr const char* SEND_SKIN_UP = "sendemail_passive";
constexpr const char* SEND_SKIN_DOWN = "sendemail_active";
constexpr std::uint32_t BUTTON_TEXT_COLOR = 0x00468C;
constexpr double BUTTON_LEADING = 5;
constexpr double FADE_SECONDS = 0.25;

constexpr const char* STEP_SHOW_OTHER = "showOtherContents";
constexpr const char* STEP_WHEEL_STOP = "onRurarudStop";
constexpr const char* STEP_SHOW_TEXT = "showTextContents";
constexpr const char* STEP_FINAL = "finalAnimation";
constexpr const char* STEP_CLEAN = "onCleanTweens";

constexpr const char* ELEMENT_CONFIRM = "confirmBtn";
constexpr const char* ELEMENT_SEND = "sendBtn";
constexpr const char* ELEMENT_WHEEL = "rurarud";
constexpr const char* ELEMENT_MASCOT = "cat";
constexpr const char* ELEMENT_BACKGROUND = "background";

std::shared_ptr<Texture> textureNamed(const std::string& name) {
  const auto store = MyResource::assetStore();
  auto texture = store ? store->getTexture(name) : nullptr;
  if (texture) return texture;
  DebugLog::log("DiririzPopup: no texture named \"" + name + "\"; showing the placeholder");
  return MyResource::getInstance().placeholderTexture();
}

bool isInside(const DisplayObject* object, const DisplayObject* ancestor) {
  if (ancestor == nullptr) return false;
  for (const DisplayObject* node = object; node != nullptr; node = node->parent()) {
    if (node == ancestor) return true;
  }
  return false;
}

}  // namespace

DiririzPopup::DiririzPopup(std::shared_ptr<IModel> model) : Popup(std::move(model)) {
  // With another kind of model the worker manager stays null, and every command then fails at once
  // in sendCommand().
  if (const auto osselModel = std::dynamic_pointer_cast<OsselModel>(this->model())) {
    _workerManager = osselModel->workerManager();
  }
}

// The flag goes down first, so that a worker reply still under way finds the popup gone. Then the
// tweens and delayed steps are removed, because their callbacks hold a bare this.
DiririzPopup::~DiririzPopup() {
  *_alive = false;
  cancelEntrance();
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

  // The layout has to be read first: it sets _baseY, which sizes the top area further down, and
  // creates the parts that placeOffStage() moves.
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
  // Children are drawn in index order, so these two calls bring the element layer and then the
  // buttons in front of the parts added before.
  container()->setChildIndex(_elementContainer.get(), container()->numChildren() - 1);
  container()->setChildIndex(uiContainer().get(), container()->numChildren() - 1);
  top()->setSize(width, _baseY);
  top()->setVisible(false);
  setAlpha(0);
}

void DiririzPopup::createContainer() {
  setRootContainer(addChild(std::make_shared<Sprite>()));
  setBgContainer(container()->addChild(std::make_shared<Sprite>()));
  bgContainer()->setName(ELEMENT_BACKGROUND);
  _contentContainer = container()->addChild(std::make_shared<Sprite>());
  _elementContainer = container()->addChild(std::make_shared<Sprite>());
  setUiContainer(container()->addChild(std::make_shared<Sprite>()));
}

void DiririzPopup::createUI() {
  const auto store = MyResource::assetStore();
  const Value* layout = store ? store->getObject(LAYOUT_NAME) : nullptr;
  if (layout == nullptr || !layout->is_object()) {
    DebugLog::log("DiririzPopup: the layout \"" + std::string(LAYOUT_NAME) + "\" is missing");
    // Without a layout there is no wheel to measure from, so the top area takes a fifth of the
    // height; the wheel, mascot and buttons stay null, which the later steps allow for.
    _baseY = 0.2 * appHeight();
    return;
  }
  for (const auto& [memberName, value] : layout->items()) {
    if (memberName == ENTRY_BACKGROUND || LayoutEntry::isAdjuster(memberName)) continue;
    const LayoutEntry entry = LayoutEntry::fromValue(value);
    // Layout coordinates are shares of the app size: an entry at 0.5, 0.25 on 800 by 1200 lands at
    // 400, 300.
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
    // This entry draws no picture; it only gives the point whose x changeCopyTexture() uses for
    // the message pictures.
    _copyPoint = layoutPoint;
    return;
  }
  auto image = MyResource::getInstance().getImage(texture);
  image->setScale(Config::scaleWidth);
  image->alignPivotToCenter();
  image->setPosition(layoutPoint.x, layoutPoint.y);
  _contentContainer->addChild(image);
  if (texture == TEXTURE_WHEEL) {
    image->setName(ELEMENT_WHEEL);
    _rurarud = image;
    _rurarudPt = layoutPoint;
    _rurarud->setPosition(OsselConfig::centerPtRoulette.x, OsselConfig::centerPtRoulette.y);
    _rurarudRadius = 0.3 * _rurarud->height();
    // A wheel centred at y 500 and 400 high gives a radius of 120 and a _baseY of 380, the height
    // of the top area.
    _baseY = _rurarudPt.y - _rurarudRadius;
  } else if (texture == TEXTURE_MASCOT) {
    image->setName(ELEMENT_MASCOT);
    _cat = image;
    _catPt = layoutPoint;
  }
}

void DiririzPopup::placeButtonEntry(const Point& layoutPoint) {
  _buttonEntryPt = layoutPoint;
  _confirmBtn = createButton(BUTTON_TEXT_COLOR);
  _confirmBtn->setName(ELEMENT_CONFIRM);
  centreOnButtonPoint(*_confirmBtn);
  _btnPt = {_confirmBtn->x(), _confirmBtn->y()};
  uiContainer()->addChild(_confirmBtn);

  _sendBtn = createButton(BUTTON_TEXT_COLOR, SEND_SKIN_UP, SEND_SKIN_DOWN);
  _sendBtn->setName(ELEMENT_SEND);
  centreOnButtonPoint(*_sendBtn);
  _sendBtn->setVisible(false);
  uiContainer()->addChild(_sendBtn);
}

void DiririzPopup::centreOnButtonPoint(Button& button) const {
  button.setPosition(_buttonEntryPt.x - button.width() / 2, _buttonEntryPt.y - button.height() / 2);
}

std::shared_ptr<Button> DiririzPopup::createButton(std::uint32_t textColor, const std::string& upSkin,
                                                   const std::string& downSkin) const {
  auto button = std::make_shared<Button>(textureNamed(upSkin), std::string{}, textureNamed(downSkin));
  TextFormat format;
  format.font = "myradpro_semibold";
  format.size = OsselConfig::standardFontSize;
  format.color = textColor;
  format.leading = BUTTON_LEADING;
  format.horizontalAlign = TextAlign::Center;
  format.verticalAlign = VerticalAlign::Center;
  button->setTextFormat(format);
  button->setScale(Config::scaleWidth);
  return button;
}

void DiririzPopup::setConfirmSkins(const std::string& upSkin, const std::string& downSkin) {
  if (!_confirmBtn) return;
  _confirmBtn->setUpState(textureNamed(upSkin));
  _confirmBtn->setDownState(textureNamed(downSkin));
  // Measured before centring, which would lose the parked place. On a stage 1000 high a button 80
  // high waits at y 1080; it is centred to refresh _btnPt and then parked again.
  const bool belowStage = _confirmBtn->y() >= appHeight();
  centreOnButtonPoint(*_confirmBtn);
  _btnPt = {_confirmBtn->x(), _confirmBtn->y()};
  // A hidden dialog keeps its button below the stage, ready for the entrance.
  if (belowStage) _confirmBtn->setY(appHeight() + _confirmBtn->height());
}

void DiririzPopup::setSendSkins(const std::string& upSkin, const std::string& downSkin) {
  if (!_sendBtn) return;
  _sendBtn->setUpState(textureNamed(upSkin));
  _sendBtn->setDownState(textureNamed(downSkin));
  centreOnButtonPoint(*_sendBtn);
}

void DiririzPopup::placeOffStage() {
  const double height = appHeight();
  if (_rurarud) _rurarud->setPosition(OsselConfig::centerPtRoulette.x, OsselConfig::centerPtRoulette.y);
  if (_cat) _cat->setY(height + _cat->height());
  if (_confirmBtn) _confirmBtn->setY(height + _confirmBtn->height());
}

void DiririzPopup::drawPicturesAhead(double density) const {
  if (density <= 0) return;
  for (const auto& picture : {_rurarud, _cat}) {
    if (picture && picture->texture()) picture->texture()->drawAhead(density);
  }
}

// ---- taps ----

void DiririzPopup::onTouch(TouchEvent& event) {
  if (isAnimating()) {
    // A touch that went down while the dialog animated does not become a tap later.
    _pressed.clear();
    return;
  }
  for (const Touch& touch : event.getTouches(*container())) {
    if (touch.phase == TouchPhase::Began) {
      // The part is kept by name, so a touch that begins on one child of a button and ends on
      // another still counts as the same part.
      _pressed[touch.id] = {elementOf(touch.targetObject().get()), {touch.globalX, touch.globalY}};
      continue;
    }
    if (touch.phase != TouchPhase::Ended) continue;
    const auto pressed = _pressed.find(touch.id);
    if (pressed == _pressed.end()) continue;
    // Copied and erased before routing, because routeTap() can close the dialog, which clears
    // _pressed.
    const PressedTouch began = pressed->second;
    _pressed.erase(pressed);
    const bool stayed = std::hypot(touch.globalX - began.start.x, touch.globalY - began.start.y) <= TAP_SLOP;
    Stage* stage = this->stage();
    // The lift is hit-tested afresh, because a tap counts only if the same part is under the
    // finger at both ends and the finger ends no farther than TAP_SLOP from its start.
    const DisplayObject* under = stage != nullptr ? stage->hitTestStage({touch.globalX, touch.globalY}) : nullptr;
    if (stayed && !began.element.empty() && elementOf(under) == began.element) routeTap(began.element);
  }
}

std::string DiririzPopup::elementOf(const DisplayObject* object) const {
  if (isInside(object, _confirmBtn.get())) return ELEMENT_CONFIRM;
  if (isInside(object, _sendBtn.get())) return ELEMENT_SEND;
  if (isInside(object, _rurarud.get())) return ELEMENT_WHEEL;
  if (isInside(object, _cat.get())) return ELEMENT_MASCOT;
  if (isInside(object, bgContainer().get())) return ELEMENT_BACKGROUND;
  return {};
}

void DiririzPopup::routeTap(const std::string& element) {
  if (element == ELEMENT_CONFIRM) {
    onButtonConfirm();
  } else if (element == ELEMENT_SEND) {
    onButtonSend();
  } else {
    executeTouches(element);
  }
}

void DiririzPopup::onButtonConfirm() {
  if (const Callback accept = acceptCallback()) accept();
  onHide();
}

void DiririzPopup::executeTouches(const std::string& name) {
  // Copies: a callback may send a new request that replaces the popup's callbacks.
  if (name == ELEMENT_WHEEL) {
    if (const Callback accept = acceptCallback()) accept();
  } else if (name == ELEMENT_BACKGROUND || name == ELEMENT_MASCOT) {
    if (const Callback leave = exitCallback()) leave();
  } else {
    return;
  }
  onHide();
}

// ---- entrance ----

void DiririzPopup::onShow() {
  // A request during a fading exit ends the fade at once and shows the dialog anew.
  if (_fadingOut) onHideComplete();
  if (isAnimating()) return;
  ++_showing;
  setVisible(true);
  setIsAnimating(true);
  _pressed.clear();
  _messageOpened = false;
  // A showing requested again within a second of the last entrance still has onCleanTweens()
  // waiting, which would snap the parts to their final places in the middle of this one.
  cancelEntrance();
  resetMessagePicture();
  QuorAnimator::justTween(this, {{"alpha", 1}}, FADE_SECONDS, "easeOut",
                          [this](DisplayObject*) { onShowComplete(); });
}

void DiririzPopup::onShowComplete(Event* /*event*/) {
  if (_rurarud) {
    _rurarud->setPosition(OsselConfig::centerPtRoulette.x, OsselConfig::centerPtRoulette.y);
    QuorAnimator::justTween(_rurarud.get(), {{"x", _rurarudPt.x}, {"y", _rurarudPt.y}}, 1.2, "easeOut");
  }
  // Delays count from the end of the fade: other parts at 0.1 s, picture at 0.5 s, text hook at
  // 1.1 s. The button bounces for 2 s, so taps are ignored for about 0.25 + 0.1 + 2 = 2.35 s after
  // onShow().
  schedule(STEP_SHOW_OTHER, 0.1, [this] { showOtherContents(); });
  schedule(STEP_WHEEL_STOP, 0.5, [this] { onRurarudStop(); });
  schedule(STEP_SHOW_TEXT, 1.1, [this] { showTextContents(); });
  startSpin();
}

void DiririzPopup::showOtherContents() {
  if (_cat) QuorAnimator::justTween(_cat.get(), {{"x", _catPt.x}, {"y", _catPt.y}}, 0.8, "easeOut");
  // With no button there is no landing to wait for; without this call the dialog would stay
  // animating and drop its taps.
  if (!_confirmBtn) {
    onFinAllAnimations();
    return;
  }
  QuorAnimator::justTween(_confirmBtn.get(), {{"x", _btnPt.x}, {"y", _btnPt.y}}, 2, "easeOutBounce",
                          [this](DisplayObject*) { onFinAllAnimations(); });
}

void DiririzPopup::onRurarudStop() {
  // Noted even when no picture is there yet, so that changeCopyTexture() opens a later one itself.
  // The wheel goes on turning here; only an exit calls stopSpin().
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
  // With a button this runs about 2.1 s after the fade, when the wheel (1.2 s), mascot (0.9 s) and
  // first picture (1.6 s) have ended. The cleanup a second later cuts off whatever still moves and
  // sets its end values.
  schedule(STEP_CLEAN, 1, [this] { onCleanTweens(); });
}

void DiririzPopup::onCleanTweens() {
  // The tweens go first, or one still running would overwrite the end values set below.
  cancelEntrance();
  // Every part stands where its entrance ends, also a picture swapped in late.
  if (_rurarud) _rurarud->setPosition(_rurarudPt.x, _rurarudPt.y);
  if (_cat) _cat->setPosition(_catPt.x, _catPt.y);
  if (_confirmBtn) _confirmBtn->setPosition(_btnPt.x, _btnPt.y);
  if (const auto& picture = copyImage(); picture && _messageOpened) {
    picture->setScale(copyImageFinScale());
    picture->setAlpha(1);
  }
  setAlpha(1);
}

// Both halves are needed: a step left waiting would start new tweens on the parts. The popup
// itself is in the list too, so a running fade is also stopped.
void DiririzPopup::cancelEntrance() {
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

void DiririzPopup::fadeOut() {
  if (_fadingOut || !visible()) return;
  setIsAnimating(true);
  _pressed.clear();
  stopSpin();
  // Has to come before the fade starts, since it removes the popup's own tweens as well.
  cancelEntrance();
  // From here isStillShowing() is false, so an answer that arrives during the fade no longer
  // touches the dialog.
  _fadingOut = true;
  QuorAnimator::justTween(this, {{"alpha", 0}}, FADE_SECONDS, "easeOut",
                          [this](DisplayObject*) { onHideComplete(); });
}

void DiririzPopup::onHideComplete(Event* /*event*/) {
  // Runs at the end of the fade or early, from onShow(). Clearing the fading and animating flags
  // here lets that onShow() pass its check and begin anew.
  _fadingOut = false;
  _messageOpened = false;
  setIsAnimating(false);
  cancelEntrance();
  stopSpin();
  placeOffStage();
  setAlpha(0);
  setVisible(false);
}

void DiririzPopup::forceClose() {
  _fadingOut = false;
  _messageOpened = false;
  _pressed.clear();
  stopSpin();
  setAlpha(0);
  setIsAnimating(false);
  cancelEntrance();
  placeOffStage();
  setVisible(false);
}

// ---- message picture ----

void DiririzPopup::changeCopyTexture(const std::string& textureName) {
  disposeCopyImage();
  auto picture = MyResource::getInstance().getImage(textureName);
  picture->setName("copyImage");
  // The picture takes its full scale first, because its place depends on its height; only
  // afterwards does it shrink to 0.2 for the spring. If top() ends at 380, the share is 0.5 and
  // the picture is 200 high, its centre goes to 480.
  picture->setScale(Config::scaleWidth);
  picture->alignPivotToCenter();
  container()->addChild(picture);
  picture->setPosition(_copyPoint.x, top()->y() + top()->height() + copyHangShare() * picture->height());
  setCopyImage(picture, Config::scaleWidth);
  if (picture->texture()) picture->texture()->drawAhead(RasterPrefetch::instance().displayDensity());
  picture->setScale(0.2);
  picture->setAlpha(0);
  // A picture replaced after the entrance opened the last one (the dialog is up)
  // springs open at once, or the dialog would stand without its message.
  if (_messageOpened && visible() && !_fadingOut) onRurarudStop();
}

void DiririzPopup::showPicture(const std::string& textureName) {
  setCopyTextureName(textureName);
  changeCopyTexture(textureName);
}

void DiririzPopup::resetMessagePicture() {
  if (const auto& picture = copyImage()) {
    picture->setScale(0.2);
    picture->setAlpha(0);
  }
}

// ---- steps, spin and the worker ----

std::string DiririzPopup::stepName(const std::string& step) const { return name() + "." + step; }

// The popup's name is part of the key, so popups with different names do not cancel each other's
// steps. It must not change while a step waits, or cancelSteps() would miss that step.
void DiririzPopup::schedule(const std::string& step, double delay, std::function<void()> action) {
  QuorAnimator::delayedCall(stepName(step), std::move(action), delay);
}

void DiririzPopup::cancelSteps() {
  for (const char* step : {STEP_CLEAN, STEP_WHEEL_STOP, STEP_SHOW_OTHER, STEP_SHOW_TEXT, STEP_FINAL}) {
    QuorAnimator::deleteDelayedCall(stepName(step));
  }
}

void DiririzPopup::onEnterFrame() {
  if (_rurarud) _rurarud->setRotation(_rurarud->rotation() + SPIN_PER_FRAME);
}

void DiririzPopup::startSpin() {
  // Id 0 means no listener, so repeated calls never add a second one, which would double the
  // turning speed.
  if (_spinListener != 0 || !_rurarud) return;
  _spinListener = addEventListener(Event::ENTER_FRAME, [this](Event&) { onEnterFrame(); });
}

void DiririzPopup::stopSpin() {
  if (_spinListener == 0) return;
  removeEventListener(Event::ENTER_FRAME, _spinListener);
  _spinListener = 0;
}

// Showing 3 sends a command, the user leaves and reopens the dialog as showing 4: the answer still
// carries 3 and is ignored, even though the dialog is visible.
bool DiririzPopup::isStillShowing(std::uint64_t showing) const {
  return showing == _showing && visible() && !_fadingOut && parent() != nullptr;
}

bool DiririzPopup::sendCommand(const std::string& name, Value arguments, ReplyHandler progress,
                               ReplyHandler answer) {
  if (!_workerManager) return false;
  // The handlers capture the popup as a bare this, so each is wrapped with a weak look at _alive
  // and dropped once the popup is gone. An empty handler is allowed and does nothing.
  const std::weak_ptr<bool> alive = _alive;
  auto guard = [alive](ReplyHandler handler) {
    return [alive, handler = std::move(handler)](const Value& values) {
      if (const auto living = alive.lock(); living && *living && handler) handler(values);
    };
  };
  return _workerManager->commandWithArguments(name, guard(std::move(progress)), guard(std::move(answer)),
                                              std::move(arguments));
}

bool DiririzPopup::sendDataQuery(const std::string& action, const Value& payload, ReplyHandler progress,
                                 ReplyHandler answer) {
  Value arguments = Value::array({action});
  if (!payload.is_null()) arguments.push_back(payload);
  return sendCommand("dataQuery", std::move(arguments), std::move(progress), std::move(answer));
}

void DiririzPopup::beginWorking() {
  // Hidden so that the action cannot be sent twice; nothing in this class shows them again, so a
  // dialog that calls this has to do so at its next onShow().
  if (_confirmBtn) _confirmBtn->setVisible(false);
  if (_sendBtn) _sendBtn->setVisible(false);
  updateMessage(TEXT_PROCESSING);
  showPicture(PICTURE_WAITING);
}

void DiririzPopup::showFailure(std::uint64_t showing) {
  if (!isStillShowing(showing)) {
    DebugLog::log(name() + ": the worker action failed after the dialog was left");
    return;
  }
  updateMessage(TEXT_FAILED);
  showPicture(PICTURE_FAILED);
}

void DiririzPopup::closeIfShowing(std::uint64_t showing) {
  if (isStillShowing(showing)) onHide();
}

void DiririzPopup::refreshSlicesThenClose(std::uint64_t showing) {
  // The slices are published even when the dialog has been left, because the model needs them
  // regardless; only the closing depends on the showing. An empty list reads as a failure.
  const bool sent = sendDataQuery(ModelEvents::DATA_REQUEST_DOMAINLIST, Value(), {},
                                  [this, showing](const Value& values) {
                                    auto slices = DataQueryReply(values).records();
                                    if (!slices) return showFailure(showing);
                                    publishDomainList(std::move(*slices));
                                    closeIfShowing(showing);
                                  });
  if (!sent) showFailure(showing);
}

void DiririzPopup::publishDomainList(UnitList domains, const std::string& message) {
  if (!model()) return;
  // The list is stored before the broadcast, so that listeners to GLOBAL_UPDATE_DOMAINS find the
  // new slices in the model.
  model()->setDomainList(std::move(domains));
  model()->broadcastAction(ModelEvents::GLOBAL_UPDATE_DOMAINS, message);
}

}  // namespace ossel
