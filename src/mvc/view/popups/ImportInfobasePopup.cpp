/*
 * Builds a full-screen file chooser and moves it between hidden, shown and slid away. The parts
 * are built in a fixed order because later ones take their places from earlier ones: the arrows
 * from the header, the navigator from the arrow and the mascot. isAnimating() marks the fades and
 * _inTransition the slide; while either is set, taps on the arrows, file choices and new show or
 * hide requests are ignored. The ways out meet in endClosed, which puts the popup back in its
 * hidden state at _home. A chosen file is not read here but passed on in a request for another
 * popup.
 */
#include "mvc/view/popups/ImportInfobasePopup.h"

#include <utility>

#include "configurations/Config.h"
#include "configurations/LayoutEntry.h"
#include "configurations/ModelEvents.h"
#include "configurations/OsselConfig.h"
#include "lib/QuorAnimator.h"
#include "manager/PopupManagerOsselPortrait.h"
#include "manager/SettingsManager.h"
#include "mvc/view/components/ImportInfobaseNavigationComponent.h"
#include "mvc/view/popups/PopupRequest.h"
#include "platform/display/AssetManager.h"
#include "platform/display/Button.h"
#include "platform/display/Image.h"
#include "platform/display/Quad.h"
#include "platform/display/TextField.h"
#include "platform/display/TouchEvent.h"
#include "platform/ui/Callout.h"
#include "utils/DebugLog.h"
#include "utils/MyResource.h"

namespace ossel {

namespace {

constexpr const char* BACKGROUND = "background_app";
constexpr std::uint32_t CAPTION_COLOR = 0x00468C;
// Share of the standard font size used for the folder name.
constexpr double CAPTION_FONT_SHARE = 0.8;
// Space between the caption and each arrow, in texture units; it is multiplied by
// Config::scaleWidth before use.
constexpr double CAPTION_GAP = 16;
constexpr double HELP_SHADE_ALPHA = 0.35;
// The help card's frame (as drawn in its picture).
constexpr std::uint32_t HELP_FRAME_COLOR = 0x00468C;
constexpr double HELP_FRAME_WIDTH = 6;
// Where the not-now button stands when the dialog layout cannot be read.
constexpr Point FALLBACK_BUTTON_SHARE{0.5013888888888889, 0.911328125};

// The height the texture takes on the stage, not its own: 200 at a scaleWidth of 0.5 gives 100.
// Without a store or a texture of that name the result is 0.
double textureHeight(const char* name) {
  const auto store = MyResource::assetStore();
  const auto texture = store ? store->getTexture(name) : nullptr;
  return texture ? texture->height() * Config::scaleWidth : 0;
}

double textureWidth(const char* name) {
  const auto store = MyResource::assetStore();
  const auto texture = store ? store->getTexture(name) : nullptr;
  return texture ? texture->width() * Config::scaleWidth : 0;
}

}  // namespace

ImportInfobasePopup::ImportInfobasePopup(std::shared_ptr<IModel> model) : DiririzPopup(std::move(model)) {}

ImportInfobasePopup::~ImportInfobasePopup() {
  // The tween callbacks hold a bare this, so the tween has to go before the popup does. The
  // callout goes too, as it hangs from an anchor that belongs to this popup.
  QuorAnimator::removeTween(this);
  closeCallout();
}

void ImportInfobasePopup::initialize() {
  // A second call would add the background, the controls and their listeners again.
  if (_built) return;
  _built = true;
  setType(0);
  // The popup's resting place, to which onShow and endClosed return it. On a stage 640 wide both
  // this x and the pivot are 320, so a part at x 100 appears at 100.
  _home = {appWidth() / 2.0, appHeight() / 2.0};
  createContainer();
  buildBackground();
  createOverlay();
  top()->setVisible(false);
  // With the pivot at the stage centre, and the popup there, every part stands at its
  // stage coordinates.
  container()->setPivot(appWidth() / 2.0, appHeight() / 2.0);
  buildHeaderAndArrows();
  buildMascot();
  buildNotNow();
  buildNavigator();
  // Built last so that it lies above the navigator and covers the whole chooser.
  buildHelpOverlay();
  setAlpha(0);
  setVisible(false);
}

void ImportInfobasePopup::buildBackground() {
  auto background = MyResource::getInstance().getImage(BACKGROUND);
  background->setName("stageBackground");
  background->setWidth(appWidth());
  background->setHeight(appHeight());
  bgContainer()->addChild(background);
}

std::shared_ptr<Button> ImportInfobasePopup::makeArrow(const char* texture, const char* name) {
  // Both skins are the same picture; the press is shown by the scale set below.
  auto arrow = createButton(0, texture, texture);
  arrow->setName(name);
  arrow->setScaleWhenDown(0.92);
  // The button's name is also the direction given to the navigator, and the listener keeps its own
  // copy of it. The null test is needed because the arrows exist before the navigator does.
  arrow->addEventListener(Event::TRIGGERED, [this, direction = std::string(name)](Event&) {
    if (isAnimating() || _inTransition || !_navigator) return;
    _navigator->navigate(direction);
  });
  uiContainer()->addChild(arrow);
  return arrow;
}

void ImportInfobasePopup::buildHeaderAndArrows() {
  _header = MyResource::getInstance().getImage(TEXTURE_HEADER);
  _header->setName("importHeader");
  _header->setScale(Config::scaleWidth);
  _header->setPosition((appWidth() - _header->width()) / 2, _header->height() / 4);
  uiContainer()->addChild(_header);

  // The arrows start a tenth of the header's height below it: a header 80 high stands at y 20, so
  // they start at 20 + 88 = 108.
  const double arrowsTop = _header->y() + 1.1 * _header->height();
  _leftArrow = makeArrow(TEXTURE_ARROW_LEFT, ImportInfobaseNavigationComponent::LEFT);
  _leftArrow->setPosition(_header->x(), arrowsTop);
  // Lines up the arrow's right edge with the header's right edge.
  _rightArrow = makeArrow(TEXTURE_ARROW_RIGHT, ImportInfobaseNavigationComponent::RIGHT);
  _rightArrow->setPosition(_header->x() + _header->width() - _rightArrow->width(), arrowsTop);

  TextFormat format;
  format.font = "myradpro_semibold";
  format.size = CAPTION_FONT_SHARE * OsselConfig::standardFontSize;
  format.color = CAPTION_COLOR;
  format.horizontalAlign = TextAlign::Center;
  format.verticalAlign = VerticalAlign::Center;
  const double gap = CAPTION_GAP * Config::scaleWidth;
  const double left = _leftArrow->x() + _leftArrow->width() + gap;
  // The caption fills what the arrows and two gaps leave. With a left arrow from 40 to 100, a gap
  // of 16 and the right arrow at 500, it starts at 116 and is 500 - 16 - 116 = 368 wide.
  const double width = _rightArrow->x() - gap - left;
  _folderCaption = std::make_shared<TextField>(width, _leftArrow->height(), std::string(), format);
  _folderCaption->setName("folderCaption");
  _folderCaption->setWordWrap(false);
  _folderCaption->setTouchable(false);
  _folderCaption->setPosition(left, arrowsTop);
  uiContainer()->addChild(_folderCaption);
}

void ImportInfobasePopup::buildMascot() {
  _mascot = MyResource::getInstance().getImage(TEXTURE_MASCOT);
  _mascot->setName("cat");
  _mascot->setScale(Config::scaleWidth);
  // Leaves a fifth of the picture's height free below it: 200 high on a stage of 1280, it stands
  // from 1040 to 1240.
  _mascot->setPosition((appWidth() - _mascot->width()) / 2, appHeight() - 1.2 * _mascot->height());
  _mascot->addEventListener(Event::TOUCH, [this](Event& event) {
    if (auto* touch = event.as<TouchEvent>()) onMascotTouch(*touch);
  });
  uiContainer()->addChild(_mascot);

  // An invisible point from which the help callout hangs. It sits 1.3 card heights below the top
  // of the stage, so a card 300 high has 390 above the anchor to open into.
  auto anchor = std::make_shared<Quad>(1, 1, 0xFFFFFF);
  anchor->setName("calloutAnchor");
  anchor->setAlpha(0);
  anchor->setTouchable(false);
  anchor->setPosition(_mascot->x() + _mascot->width() / 2, 1.3 * textureHeight(TEXTURE_HELP));
  uiContainer()->addChild(anchor);
  _calloutAnchor = anchor;
}

// The centre for the not-now button, from the first button entry of the shared dialog layout.
// Entries hold shares of the stage, so an x of 0.5 on a width of 640 gives 320. A missing layout,
// or one without a button, is logged and the fallback share is used.
Point ImportInfobasePopup::buttonPoint() const {
  const auto store = MyResource::assetStore();
  const Value* layout = store ? store->getObject(LAYOUT_NAME) : nullptr;
  if (layout != nullptr && layout->is_object()) {
    for (const auto& [memberName, value] : layout->items()) {
      if (LayoutEntry::isAdjuster(memberName)) continue;
      const LayoutEntry entry = LayoutEntry::fromValue(value);
      if (entry.type == LayoutEntry::TYPE_BUTTON) return {entry.x * appWidth(), entry.y * appHeight()};
    }
  }
  DebugLog::log("ImportInfobasePopup: no button entry in \"" + std::string(LAYOUT_NAME) + "\"");
  return {FALLBACK_BUTTON_SHARE.x * appWidth(), FALLBACK_BUTTON_SHARE.y * appHeight()};
}

void ImportInfobasePopup::buildNotNow() {
  _notNow = createButton(0, NOT_NOW_SKIN_UP, NOT_NOW_SKIN_DOWN);
  _notNow->setName("notNow");
  const Point centre = buttonPoint();
  // The layout gives the button's centre while setPosition takes its top left corner, hence the
  // half sizes.
  _notNow->setPosition(centre.x - _notNow->width() / 2, centre.y - _notNow->height() / 2);
  // In this popup the confirm step is the way out without a file: it slides the popup away.
  _notNow->addEventListener(Event::TRIGGERED, [this](Event&) { onButtonConfirm(); });
  uiContainer()->addChild(_notNow);
}

void ImportInfobasePopup::buildNavigator() {
  const double width = textureWidth(ROW_TEXTURE);
  // The list gets the height between the arrows and the mascot. Arrows at 108 and 60 high give a
  // top of 174; a mascot at 1040 and 200 high gives a bottom of 1030, so the list is 856 high.
  const double top = _leftArrow->y() + 1.1 * _leftArrow->height();
  const double bottom = _mascot->y() - 0.05 * _mascot->height();
  _navigator = std::make_shared<ImportInfobaseNavigationComponent>((appWidth() - width) / 2, top, width, bottom - top);
  _navigator->setName("navigator");
  // The start folder and both listeners are set before initialize() below, so an event sent while
  // it runs finds its listener.
  _navigator->startingDirectory(ImportInfobaseNavigationComponent::infobaseFolder());
  _navigator->addEventListener(ImportInfobaseNavigationComponent::XML_SELECTED, [this](Event& event) {
    if (event.data().is_string()) onFileChosen(event.data().get<std::string>());
  });
  _navigator->addEventListener(ImportInfobaseNavigationComponent::FOLDER_SHOWN, [this](Event& event) {
    if (event.data().is_string()) showFolderName(event.data().get<std::string>());
  });
  // Above the controls.
  container()->addChild(_navigator);
  _navigator->initialize();
}

void ImportInfobasePopup::buildHelpOverlay() {
  _helpOverlay = std::make_shared<Sprite>();
  _helpOverlay->setName("helpOverlay");
  // The shade spans the stage, so a touch beside the card also lands on the overlay and dismisses
  // the help instead of reaching a control beneath.
  auto shade = std::make_shared<Quad>(appWidth(), appHeight(), 0x000000);
  shade->setName("helpShade");
  shade->setAlpha(HELP_SHADE_ALPHA);
  _helpOverlay->addChild(shade);
  auto card = MyResource::getInstance().getImage(TEXTURE_HELP);
  card->setName("helpCard");
  card->setScale(Config::scaleWidth);
  card->setPosition((appWidth() - card->width()) / 2, (appHeight() - card->height()) / 2);
  _helpOverlay->addChild(card);
  _helpOverlay->addEventListener(Event::TOUCH, [this](Event& event) {
    if (auto* touch = event.as<TouchEvent>()) onHelpTouch(*touch);
  });
  container()->addChild(_helpOverlay);
  showHelpAsStored();
}

// ---- showing and closing ----

void ImportInfobasePopup::onShow() {
  // A show is dropped, not queued, while a fade or the slide is running.
  if (isAnimating() || _inTransition) return;
  setIsAnimating(true);
  QuorAnimator::removeTween(this);
  closeCallout();
  setPosition(_home.x, _home.y);
  // Touches stay off until onShowComplete, so nothing can be chosen from a half-faded popup.
  setControlsTouchable(false);
  setAlpha(0);
  setVisible(true);
  _navigator->reset();
  QuorAnimator::justTween(this, {{"alpha", 1}}, FADE_SECONDS, "easeOut",
                          [this](DisplayObject*) { onShowComplete(); });
}

void ImportInfobasePopup::onShowComplete(Event* /*event*/) {
  setIsAnimating(false);
  setControlsTouchable(true);
  // Read again at the end of each entrance, so a help card dismissed earlier stays away.
  showHelpAsStored();
}

void ImportInfobasePopup::onHide() {
  // This also turns away a hide during the entrance, as isAnimating() is set then; forceClose is
  // the exit that does not wait.
  if (isAnimating() || _inTransition || !visible()) return;
  setIsAnimating(true);
  setControlsTouchable(false);
  closeCallout();
  QuorAnimator::justTween(this, {{"alpha", 0}}, FADE_SECONDS, "easeOut",
                          [this](DisplayObject*) { onHideComplete(); });
}

void ImportInfobasePopup::onHideComplete(Event* /*event*/) {
  setIsAnimating(false);
  endClosed();
}

void ImportInfobasePopup::forceClose() {
  // The running tween is dropped together with its callback, so the flag and the closing work are
  // settled here directly. It works from any state, the slide included, because endClosed clears
  // _inTransition.
  QuorAnimator::removeTween(this);
  setIsAnimating(false);
  endClosed();
}

void ImportInfobasePopup::onButtonConfirm() {
  if (_inTransition || isAnimating() || !visible()) return;
  // The slide is marked by this flag instead of isAnimating(); endClosed clears it.
  _inTransition = true;
  setControlsTouchable(false);
  closeCallout();
  // The target is a full stage width left of zero. The popup is placed by its centre, so at -640
  // it spans -960 to -320 and is wholly off a stage 640 wide.
  QuorAnimator::justTween(this, {{"x", -static_cast<double>(appWidth())}}, SLIDE_SECONDS, "easeOut",
                          [this](DisplayObject*) { endClosed(); });
}

// The shared end of the fade, the slide and forceClose. The slide has moved x and left
// _inTransition set; without both resets the next onShow would be refused. The isAnimating() flag
// is not touched here, so callers that set it must clear it themselves.
void ImportInfobasePopup::endClosed() {
  closeCallout();
  _inTransition = false;
  setPosition(_home.x, _home.y);
  setAlpha(0);
  setVisible(false);
  if (_navigator) _navigator->reset();
}

void ImportInfobasePopup::setControlsTouchable(bool touchable) {
  for (DisplayObject* control : {static_cast<DisplayObject*>(_leftArrow.get()),
                                 static_cast<DisplayObject*>(_rightArrow.get()),
                                 static_cast<DisplayObject*>(_notNow.get()), static_cast<DisplayObject*>(_mascot.get()),
                                 static_cast<DisplayObject*>(_navigator.get()),
                                 static_cast<DisplayObject*>(_helpOverlay.get())}) {
    // Parts not built yet are skipped, so the call is also valid before initialize has finished.
    if (control != nullptr) control->setTouchable(touchable);
  }
}

// ---- help ----

void ImportInfobasePopup::showHelpAsStored() {
  const Value stored = SettingsManager::getInstance().getProperty(SettingsManager::KEY_INFOBASE_HELP, true);
  // The help hides only on a stored false. With nothing stored the default is true, and a value
  // that is not a boolean also shows it.
  if (_helpOverlay) _helpOverlay->setVisible(!stored.is_boolean() || stored.get<bool>());
}

void ImportInfobasePopup::onHelpTouch(TouchEvent& event) {
  if (event.getTouch(*_helpOverlay, TouchPhase::Began) == nullptr || !_helpOverlay->visible()) return;
  // This touch only dismisses the help; it stays with the overlay until it ends.
  _helpOverlay->setVisible(false);
  // Stored at once, so later shows leave the overlay hidden; the mascot still offers the same
  // card.
  SettingsManager::getInstance().saveChoice(SettingsManager::KEY_INFOBASE_HELP, false);
}

// The help stays open as long as the finger rests on the mascot: going down opens the callout and
// lifting closes it. The test on _callout keeps a second finger from opening another one.
void ImportInfobasePopup::onMascotTouch(TouchEvent& event) {
  if (_inTransition) return;
  if (event.getTouch(*_mascot, TouchPhase::Began) != nullptr && !_callout) {
    auto card = MyResource::getInstance().getImage(TEXTURE_HELP);
    card->setScale(Config::scaleWidth);
    auto content = std::make_shared<Sprite>();
    content->addChild(card);
    content->setTouchable(false);
    _callout = Callout::show(content, *_calloutAnchor, CalloutDirection::Up, true);
    if (!_callout) return;
    _callout->setName("mascotCallout");
    // The card is the bubble; the callout adds only its arrow, joined to the card's frame.
    _callout->setPadding(0);
    _callout->setFramedContent(HELP_FRAME_COLOR, HELP_FRAME_WIDTH * Config::scaleWidth);
    // Placed again because the padding and the frame were changed after show() had positioned it.
    _callout->positionRelativeTo(*_calloutAnchor, CalloutDirection::Up);
    return;
  }
  if (event.getTouch(*_mascot, TouchPhase::Ended) != nullptr) closeCallout();
}

void ImportInfobasePopup::closeCallout() {
  if (!_callout) return;
  // The member is emptied before close runs, so a call to closeCallout from within it finds
  // nothing left to close.
  const auto callout = std::move(_callout);
  _callout.reset();
  callout->close(true);
}

// ---- the navigator ----

void ImportInfobasePopup::onFileChosen(const std::string& path) {
  // The popup stays open underneath: the request only asks for the dialog that puts the question,
  // and carries the chosen path along.
  if (!model() || isAnimating() || _inTransition) return;
  PopupRequest request;
  request.name = PopupManagerOsselPortrait::POPUPNAME_IMPORT_INFOBASE_WAITING;
  request.path = path;
  request.textureName = CONFIRM_PICTURE;
  model()->broadcastAction(ModelEvents::POPUPEVENT_SHOW_POPUP, CONFIRM_MESSAGE, request);
}

void ImportInfobasePopup::showFolderName(const std::string& folder) {
  const std::filesystem::path path(folder);
  std::string name = path.filename().string();
  // A path that ends in a separator has no file name, so it is shown whole: "/docs/xml" gives
  // "xml", while "/" stays "/".
  if (name.empty()) name = path.string();
  _folderCaption->setText(name);
}

}  // namespace ossel
