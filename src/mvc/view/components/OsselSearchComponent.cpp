/*
 * Runs a search bar that an eye button fades in and out. A finished touch on the eye flips
 * _searchAllowed and calls show() or hide(); both note the direction in _shownTarget and start one
 * fade, and onFadeEnd() completes either by unlocking the eye and switching the text field.
 * _isAnimating and _hasTransition keep the eye deaf while a toggle fade or its own entrance runs.
 * The search mode and keyword are shared through OsselConfig, and the toggle is kept in the
 * settings. initialize() has to come first, since it builds what the others move.
 */
#include "mvc/view/components/OsselSearchComponent.h"

#include <utility>

#include "configurations/Config.h"
#include "configurations/ModelEvents.h"
#include "configurations/OsselConfig.h"
#include "configurations/OsselFormats.h"
#include "lib/QuorAnimator.h"
#include "featuremodule/TutorialRequest.h"
#include "manager/SettingsManager.h"
#include "mvc/controller/OsselSearchController.h"
#include "mvc/model/IModel.h"
#include "platform/display/Image.h"
#include "platform/display/Quad.h"
#include "platform/display/Sprite.h"
#include "platform/display/TextField.h"
#include "platform/display/TouchEvent.h"
#include "platform/ui/TextInput.h"
#include "utils/DisplayUtils.h"
#include "utils/MyResource.h"
#include "utils/SoundUtility.h"

namespace ossel {
namespace {

constexpr double EYE_X = 0.6;         // the eye's centre: bar width - 0.6 eye width
constexpr double EYE_Y = 0.53;        // ... and 0.53 eye width below the eye's top
constexpr double FIELD_LEFT = 0.5;    // x eye width
constexpr double FIELD_INSET = 1.5;   // field width = bar width - 1.5 eye width
// "Not Found!" stands inside the bar, right-aligned against the eye: a box of this share
// of the bar's width, its left edge this many box widths left of the eye's centre and
// its top this share of its height down, so it never lies over what is below the bar.
constexpr double LABEL_WIDTH = 0.3;
constexpr double LABEL_LEFT = 1.15;
constexpr double LABEL_TOP = 0.16;
// The search tutorial lights the bar and a margin around it.
constexpr double SPOT_LEFT = 0.025;   // x the bar's width
constexpr double SPOT_TOP = 0.25;     // x the bar's height
constexpr double SPOT_WIDTH = 1.05;
constexpr double SPOT_HEIGHT = 1.5;

}  // namespace

OsselSearchComponent::OsselSearchComponent(std::shared_ptr<IModel> model) : Component(std::move(model)) {}

// The end callbacks of these tweens capture this without a guard, so both tweens are removed
// before the component goes.
OsselSearchComponent::~OsselSearchComponent() {
  if (_barGroup) QuorAnimator::removeTween(_barGroup.get());
  if (_eye) QuorAnimator::removeTween(_eye.get());
}

void OsselSearchComponent::initialize() {
  // The bar comes first because the eye, the field, the label and the centring are all measured
  // from its scaled size. hideSearch() comes last, as it uses the parts that buildEye() makes.
  buildBar();
  buildEye();
  setX((Config::appBounds.width - barWidth()) / 2);
  auto controller = std::make_shared<OsselSearchController>(model());
  controller->setView(this);
  setController(controller);
  controller->initialize();
  hideSearch();
}

void OsselSearchComponent::buildBar() {
  _barGroup = addChild(std::make_shared<Sprite>());
  _barGroup->setName("searchBar");
  _bar = _barGroup->addChild(MyResource::getInstance().getImage(BAR_TEXTURE));
  _bar->setScale(Config::scaleWidth);
  _barGroup->setAlpha(0);
}

void OsselSearchComponent::buildEye() {
  _eye = MyResource::getInstance().getImage(EYE_TEXTURE);
  _eye->setName("searchEye");
  _eye->setScale(Config::scaleWidth);
  const double eyeWidth = _eye->width();
  const double eyeHeight = _eye->height();
  _eye->alignPivotToCenter();
  // With a bar of 600 by 100 and an eye of 80 by 80, the eye's centre rests at x = 600 - 48 = 552
  // and y = 10 + 42.4 = 52.4.
  _eyeRestX = barWidth() - EYE_X * eyeWidth;
  _eyeRestY = (barHeight() - eyeHeight) * 0.5 + EYE_Y * eyeWidth;
  _eye->setPosition(_eyeRestX, _eyeRestY);

  TextFormat format;
  format.font = OsselFormats::FONT_SEMIBOLD;
  format.size = OsselConfig::standardFontSize;
  format.color = 0x14202E;
  // For the same sizes the field is 600 - 120 = 480 wide and starts at 40, so it ends at 520.
  _textInput = _barGroup->addChild(std::make_shared<TextInput>(barWidth() - FIELD_INSET * eyeWidth, barHeight()));
  _textInput->setName("searchField");
  _textInput->setTextFormat(format);
  _textInput->setSoftKeyboardType("default");
  _textInput->setX(FIELD_LEFT * eyeWidth);
  _textInput->setText(RESTING_TEXT);
  DisplayUtils::fitWhileResting(*_textInput);
  _textInput->setVisible(false);

  format.horizontalAlign = TextAlign::Right;
  format.color = 0xC62828;
  _notFoundText = _barGroup->addChild(
      std::make_shared<TextField>(LABEL_WIDTH * barWidth(), barHeight(), "", format));
  _notFoundText->setName("notFoundText");
  _notFoundText->setWordWrap(false);
  _notFoundText->setTouchable(false);
  placeNotFoundText();

  // Not added to the bar yet: hide() lays it over the bar's content and show() takes it off.
  _cover = std::make_shared<Quad>(barWidth(), barHeight(), 0x000000);
  _cover->setName("searchCover");
  _cover->setAlpha(0);

  // The eye is a child of the component and not of _barGroup, so it stays in view to bring the bar
  // back when the group has faded to 0.
  addChild(_eye);
  _eye->setAlpha(0);
  _eye->setVisible(false);
  _eye->addEventListener(Event::TOUCH, [this](Event& event) {
    if (auto* touches = event.as<TouchEvent>()) onEyeTouch(*touches);
  });
}

double OsselSearchComponent::barWidth() const { return _bar ? _bar->width() : 0; }

double OsselSearchComponent::barHeight() const { return _bar ? _bar->height() : 0; }

// Follows the text field, which onFadeEnd() switches, so during a fade it still tells the state
// before: true while the bar fades out, false while it fades in.
bool OsselSearchComponent::isSearchOn() const { return _textInput && _textInput->visible(); }

void OsselSearchComponent::activateSearch() {
  if (!_eye) return;
  // Blocks touches on the eye until it has finished fading in; the tween's end lifts the block.
  _hasTransition = true;
  _eye->setVisible(true);
  _eye->setAlpha(0);
  _textInput->setVisible(false);
  QuorAnimator::removeTween(_eye.get());
  QuorAnimator::justTween(_eye.get(), {{"x", _eyeRestX}, {"y", _eyeRestY}, {"alpha", EYE_DIM_ALPHA}}, EYE_SECONDS,
                          "easeOut", [this](DisplayObject*) { _hasTransition = false; });
}

void OsselSearchComponent::onEyeTouch(TouchEvent& event) {
  if (_isAnimating || _hasTransition || OsselConfig::hasTriggeredTutorial) return;
  // The start of a touch only clicks; the toggle waits for its end, so one tap flips the state
  // once.
  if (event.getTouch(*_eye, TouchPhase::Began) != nullptr) {
    SoundUtility::play(SoundUtility::SOUND_CLICK, SoundUtility::TYPE_SFX);
    return;
  }
  if (event.getTouch(*_eye, TouchPhase::Ended) == nullptr) return;
  OsselSearchController::cancelSearchFail();
  QuorAnimator::removeTween(_barGroup.get());
  _searchAllowed = !_searchAllowed;
  SettingsManager::getInstance().saveChoice(SettingsManager::KEY_SEARCH_TOGGLE, _searchAllowed);
  restEye();
  // Locks the eye until onFadeEnd() or searchFail() unlocks it, so a second tap cannot turn the
  // bar round in mid-fade.
  _isAnimating = true;
  _eye->setAlpha(_searchAllowed ? 1 : EYE_DIM_ALPHA);
  if (_searchAllowed) {
    show();
  } else {
    hide();
  }
}

void OsselSearchComponent::show() {
  QuorAnimator::removeTween(_barGroup.get());
  // Has to be set before the fade starts, since onFadeEnd() reads it to learn which way the bar
  // went.
  _shownTarget = 1;
  _cover->removeFromParent();
  fadeTo(1);
  dispatchEventWith(SEARCH_VISIBLE_ON);
  storeToggle();
}

void OsselSearchComponent::hide() {
  QuorAnimator::removeTween(_barGroup.get());
  _barGroup->addChild(_cover);
  _shownTarget = 0;
  // The typed text and the label are cleared at once, while the field itself stays visible until
  // the fade ends.
  _textInput->setText(RESTING_TEXT);
  _notFoundText->setText("");
  fadeTo(0);
  dispatchEventWith(SEARCH_VISIBLE_OFF);
  storeToggle();
}

void OsselSearchComponent::hideSearch() {
  if (!_barGroup) return;
  // The user has taken the wheel: a hit whose trays never opened (its slice asked for
  // a tutorial, or the wheel was busy) must not walk the trays opened by hand now.
  OsselConfig::searchMode = false;
  OsselConfig::searchKeyword.clear();
  hide();
}

// Unlike hideSearch() this also turns the toggle off, and does so before hide(), which stores it.
// The search mode and keyword are cleared only when the fade ends.
void OsselSearchComponent::forceHideSearch() {
  if (!_barGroup) return;
  _searchAllowed = false;
  _eye->setAlpha(EYE_DIM_ALPHA);
  hide();
}

// Callers remove the bar's earlier tween first, so a fade that was cut short does not compete with
// this one for the alpha.
void OsselSearchComponent::fadeTo(int target) {
  QuorAnimator::justTween(_barGroup.get(), {{"alpha", static_cast<double>(target)}}, FADE_SECONDS, "easeOut",
                          [this](DisplayObject*) { onFadeEnd(); });
}

void OsselSearchComponent::onFadeEnd() {
  _isAnimating = false;
  // The field appears only when the bar is fully in. The search mode and keyword are cleared after
  // both directions, so a newly opened bar starts without an old search.
  _textInput->setVisible(_shownTarget == 1);
  OsselConfig::searchMode = false;
  OsselConfig::searchKeyword.clear();
  if (_shownTarget == 1) requestSearchTutorial();
}

void OsselSearchComponent::requestSearchTutorial() {
  if (!OsselConfig::hasTutorial || !model()) return;
  const auto* entry = OsselConfig::getTutorialDataById(OsselConfig::TUTORIAL_ID_SEARCH);
  if (entry == nullptr) return;
  if (!OsselConfig::isTutorialDue(entry->name)) return;
  // The spot is given in global coordinates, hence the conversion. A bar of 400 by 80 at (100, 50)
  // gives a spot at (90, 30) of 420 by 120, which leaves 10 free on the left and right and 20
  // above and below.
  const Point corner = _bar->localToGlobal({0, 0});
  const double width = barWidth();
  const double height = barHeight();
  TutorialRequest request;
  request.id = OsselConfig::TUTORIAL_ID_SEARCH;
  request.rectangle = {corner.x - SPOT_LEFT * width, corner.y - SPOT_TOP * height, SPOT_WIDTH * width,
                       SPOT_HEIGHT * height};
  request.texturename = entry->source;
  model()->broadcastAction(ModelEvents::GLOBAL_SHOW_TUTORIAL, entry->name, request);
}

// Ends a search without a hit: the bar stays as it is, and the eye is unlocked and put back so the
// user can try again.
void OsselSearchComponent::searchFail() {
  if (!_eye) return;
  storeToggle();
  OsselConfig::searchMode = false;
  OsselConfig::searchKeyword.clear();
  _isAnimating = false;
  restEye();
}

void OsselSearchComponent::setNotFoundText(const std::string& text) {
  if (_notFoundText) _notFoundText->setText(text);
}

// The eye at its rest point and the label in its place again.
void OsselSearchComponent::restEye() {
  _eye->setPosition(_eyeRestX, _eyeRestY);
  placeNotFoundText();
}

void OsselSearchComponent::placeNotFoundText() {
  // With the bar 600 wide and 100 high and the eye resting at 552, the box is 180 wide, its left
  // edge lies at 552 - 207 = 345 and its top at 16.
  _notFoundText->setPosition(_eyeRestX - LABEL_LEFT * _notFoundText->width(), LABEL_TOP * _notFoundText->height());
}

void OsselSearchComponent::storeToggle() const {
  SettingsManager::getInstance().saveProperty(SettingsManager::KEY_SEARCH_TOGGLE, _searchAllowed);
}

}  // namespace ossel
