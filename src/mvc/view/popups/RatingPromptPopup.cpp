/*
 * Builds a card with two texts and three buttons, and turns a tap into one stored answer followed
 * by the closing tween. initialize() creates the controls with empty texts, so prepare() can only
 * run after it; prepare() fills them and stores the callbacks for the next showing. onShow() makes
 * the popup ready for an answer again, and choose() lets one through per showing.
 */
#include "mvc/view/popups/RatingPromptPopup.h"

#include "configurations/Config.h"
#include "configurations/OsselFormats.h"
#include "lib/QuorAnimator.h"
#include "platform/display/AssetManager.h"
#include "platform/display/Button.h"
#include "platform/display/Event.h"
#include "platform/display/Image.h"
#include "platform/display/Quad.h"
#include "platform/display/TextField.h"
#include "utils/MyResource.h"

namespace ossel {

namespace {

constexpr std::uint32_t BRAND = 0x00468C;
constexpr std::uint32_t INK = 0x14202E;
constexpr std::uint32_t MUTED = 0x51647A;
constexpr std::uint32_t WHITE = 0xFFFFFF;
// Places on the card picture (reference pixels from its top left).
constexpr double TEXT_MARGIN = 60;
constexpr double TITLE_TOP = 590;
constexpr double TITLE_HEIGHT = 100;
constexpr double TITLE_SIZE = 72;
constexpr double MESSAGE_TOP = 690;
constexpr double MESSAGE_HEIGHT = 80;
constexpr double MESSAGE_SIZE = 50;
constexpr double RATE_CENTRE = 860;
constexpr double LATER_CENTRE = 995;
constexpr double NEVER_CENTRE = 1125;
constexpr double LABEL_SIZE = 50;
constexpr double ENTRANCE_SCALE = 0.85;

// Falls back to the placeholder both when there is no asset store and when the store lacks the
// name.
std::shared_ptr<Texture> texture(const std::string& name) {
  const auto store = MyResource::assetStore();
  auto found = store ? store->getTexture(name) : nullptr;
  return found ? found : MyResource::getInstance().placeholderTexture();
}

TextFormat textFormat(double size, std::uint32_t color) {
  TextFormat format;
  format.font = OsselFormats::FONT_SEMIBOLD;
  format.size = size;
  format.color = color;
  format.horizontalAlign = TextAlign::Center;
  format.verticalAlign = VerticalAlign::Center;
  return format;
}

}  // namespace

RatingPromptPopup::RatingPromptPopup(std::shared_ptr<IModel> model) : Popup(std::move(model)) {}

void RatingPromptPopup::initialize() {
  setType(0);
  Popup::initialize();
  // The base creates the overlay with alpha 0, so the dimming has to follow Popup::initialize().
  overlay()->setAlpha(DIM_ALPHA);
  top()->setVisible(false);
  const double scale = Config::scaleWidth;

  auto picture = MyResource::getInstance().getImage(CARD);
  _card = uiContainer()->addChild(std::make_shared<Sprite>());
  _card->setName("ratingCard");
  _card->addChild(picture);
  const double width = picture->width();
  // Stored before the buttons are made, because makeButton() centres them on this width.
  _cardWidth = width;
  // The margin is kept free on both sides: a picture 900 wide gives a field of 900 - 2 * 60 = 780.
  _title = _card->addChild(std::make_shared<TextField>(width - 2 * TEXT_MARGIN, TITLE_HEIGHT, "",
                                                       textFormat(TITLE_SIZE, BRAND)));
  _title->setPosition(TEXT_MARGIN, TITLE_TOP);
  _message = _card->addChild(std::make_shared<TextField>(width - 2 * TEXT_MARGIN, MESSAGE_HEIGHT, "",
                                                         textFormat(MESSAGE_SIZE, INK)));
  _message->setPosition(TEXT_MARGIN, MESSAGE_TOP);
  _rate = makeButton(SKIN_RATE, WHITE, RATE_CENTRE);
  _later = makeButton(SKIN_LATER, BRAND, LATER_CENTRE);
  _never = makeButton(SKIN_NEVER, MUTED, NEVER_CENTRE);
  _rate->addEventListener(Event::TRIGGERED, [this](Event&) { choose(_onRate); });
  _later->addEventListener(Event::TRIGGERED, [this](Event&) { choose(_onLater); });
  _never->addEventListener(Event::TRIGGERED, [this](Event&) { choose(_onNever); });

  // The card is drawn at the UI scale around the stage centre.
  _card->setPivot(width / 2, picture->height() / 2);
  _card->setScale(scale);
  _card->setPosition(appWidth() / 2.0, appHeight() / 2.0);
}

std::shared_ptr<Button> RatingPromptPopup::makeButton(const std::string& skin, std::uint32_t labelColor,
                                                      double centreY) {
  auto button = std::make_shared<Button>(texture(skin), std::string{}, texture(skin + DOWN_SUFFIX));
  button->setName(skin);
  button->setTextFormat(textFormat(LABEL_SIZE, labelColor));
  button->setScaleWhenDown(1);
  // Turns a centre into a top left corner: on a card 900 wide, a 600 by 100 button centred at 860
  // lands at x 150, y 810.
  button->setPosition((_cardWidth - button->width()) / 2, centreY - button->height() / 2);
  _card->addChild(button);
  return button;
}

// An empty answer is allowed: choose() tests it before the call and closes the card all the same.
void RatingPromptPopup::prepare(const RatingPromptTexts& texts, Answer rate, Answer later, Answer never) {
  _title->setText(texts.title);
  _message->setText(texts.message);
  _rate->setText(texts.rate);
  _later->setText(texts.later);
  _never->setText(texts.never);
  _onRate = std::move(rate);
  _onLater = std::move(later);
  _onNever = std::move(never);
}

void RatingPromptPopup::onShow() {
  _answered = false;
  QuorAnimator::removeTween(this);
  // The base tweens scale and alpha to 1 from wherever they stand, so the card grows from 0.85 and
  // fades in. The old tween is removed first so that it cannot disturb these start values.
  setScale(ENTRANCE_SCALE);
  setAlpha(0);
  Popup::onShow();
}

// Taps are dropped during the opening and closing tweens and after the first answer. The mark is
// set before the callback runs, so a second tap raised from within it is refused too.
void RatingPromptPopup::choose(const Answer& answer) {
  if (_answered || isAnimating() || !visible()) return;
  _answered = true;
  // A copy: the answer may prepare the next showing.
  if (const Answer chosen = answer) chosen();
  onHide();
}

void RatingPromptPopup::onHide() {
  // Covers an answer that has already force-closed the popup: no closing tween starts on a hidden
  // card.
  if (!visible()) return;
  Popup::onHide();
}

void RatingPromptPopup::forceClose() {
  Popup::forceClose();
  // Refuses further answers until onShow() clears the mark.
  _answered = true;
}

}  // namespace ossel
