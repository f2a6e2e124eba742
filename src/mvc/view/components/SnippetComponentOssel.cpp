/*
 * Builds and updates the view of one snippet row: a background, an optional shadow, a name field,
 * a price field and a nearly transparent cover over them. initialize() creates the parts first and
 * the controller after them. From then on setData() passes a record to showRecord(), which
 * branches into an ordinary row with a price or a settings row without one. Saves, price changes
 * and the deletion go out as events from small methods, and reset() prepares the view for its next
 * use.
 */
#include "mvc/view/components/SnippetComponentOssel.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "classes/CustomTextFieldTextEditor.h"
#include "configurations/ComponentEvents.h"
#include "configurations/Config.h"
#include "configurations/ModelEvents.h"
#include "configurations/OsselConfig.h"
#include "configurations/OsselFormats.h"
#include "configurations/TrayPartEntry.h"
#include "featuremodule/TutorialRequest.h"
#include "mvc/controller/SnippetComponentOsselController.h"
#include "mvc/model/IModel.h"
#include "mvc/model/vODataObject.h"
#include "mvc/view/components/DeleteHelp.h"
#include "platform/display/AssetManager.h"
#include "platform/display/Image.h"
#include "platform/display/Quad.h"
#include "platform/ui/TextInput.h"
#include "utils/MyResource.h"
#include "utils/Utils.h"

namespace ossel {
namespace {

constexpr double FIELD_HEIGHT_SHARE = 0.9;
constexpr double PRICE_FONT_SHARE = 0.96;
constexpr double LEADING = 7;
constexpr double COVER_ALPHA = 0.1;
constexpr double PRICE_RESTING_ALPHA = 0.2;
constexpr double DIMMED_ALPHA = 0.3;
constexpr const char* TALLY_TUTORIAL_KEY = "tallyTutorial";

// Works byte by byte, which is enough for the ASCII words searched for below. The lambda takes an
// unsigned char because std::tolower is undefined for the negative values a plain char may hold.
std::string lowerCase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// A line of the font is taller than the field; it is raised so that its descenders
// end on the field's bottom and its letters sit in the middle of the field.
void fitLineInField(TextInput& field) {
  const double overflow = std::max(0.0, field.textEditor()->measuredHeight() - field.boxHeight());
  field.setPadding(-overflow, 0, 0, 0);
}

TextFormat fieldFormat(double size, TextAlign align) {
  TextFormat format = OsselFormats::trayFormat(0x000000, align, size);
  format.leading = LEADING;
  return format;
}

}  // namespace

SnippetComponentOssel::SnippetComponentOssel(std::shared_ptr<IModel> model) : Component(std::move(model)) {
  setType(Config::UNIT_TYPE_SNIPPET);
}

SnippetComponentOssel::~SnippetComponentOssel() = default;

// The order matters: the parts exist before the controller starts, and the controller knows its
// view before its own initialize() runs.
void SnippetComponentOssel::initialize() {
  buildView();
  auto controller = std::make_shared<SnippetComponentOsselController>(model());
  controller->setView(this);
  setController(controller);
  controller->initialize();
  // Starts the row in its ordinary form, with the name field beside a visible price;
  // showSettingsRow() widens it later if needed. The width was computed in buildFields(), so this
  // has to follow buildView().
  setTextWidth(_standardTextWidth);
  _priceInput->setVisible(true);
}

// The parts are added from back to front. The background is scaled before its height goes to
// buildFields(), since the fields' heights and vertical places are shares of the scaled height.
void SnippetComponentOssel::buildView() {
  const double scale = Config::scaleWidth;
  _background = addChild(MyResource::getInstance().getImage(BACKGROUND_TEXTURE));
  _background->setName("snippetBackground");
  _background->setScale(scale);
  // The shadow of what hangs above; drawn with the tray art, so it may be missing here.
  if (const auto store = MyResource::assetStore(); store && store->getTexture(SHADOW_TEXTURE)) {
    // _shadow stays null when the texture is missing, and the rest of the view does not depend on
    // it.
    _shadow = addChild(MyResource::getInstance().getImage(SHADOW_TEXTURE));
    _shadow->setScale(scale);
    _shadow->setWidth(_background->width());
    _shadow->setTouchable(false);
  }
  buildFields(_background->height());

  const TrayPartEntry cover = TrayPartEntry::named("snippetBg");
  // The size is the entry's base size times its share times the screen scale: a base of 100, a
  // share of 0.5 and a scale of 2 give 100.
  _hiderTop = addChild(std::make_shared<Quad>(cover.baseWidth * cover.width * scale,
                                              cover.baseHeight * cover.height * scale, 0xFFFFFF));
  _hiderTop->setName("hiderTop");
  _hiderTop->setAlpha(COVER_ALPHA);
}

// Widths and horizontal places are shares of each entry's base width times the screen scale, while
// heights and vertical places are shares of the background's height. A background 100 high gives
// fields 90 high.
void SnippetComponentOssel::buildFields(double backgroundHeight) {
  const double scale = Config::scaleWidth;
  const double fieldHeight = FIELD_HEIGHT_SHARE * backgroundHeight;
  const TrayPartEntry text = TrayPartEntry::named("snippetText");
  const TrayPartEntry price = TrayPartEntry::named("priceText");
  _standardTextWidth = text.width * text.baseWidth * scale;
  _priceWidth = price.width * price.baseWidth * scale;

  TextFormat textFormat = fieldFormat(OsselConfig::standardFontSize, TextAlign::Left);
  textFormat.leftMargin = TEXT_MARGIN * scale;
  _snipTextRenderer = std::make_shared<CustomTextFieldTextEditor>(_standardTextWidth, fieldHeight);
  _snipTextRenderer->setName("snippetinput");
  _snippetInput = addChild(std::make_shared<TextInput>(_standardTextWidth, fieldHeight));
  _snippetInput->setName("snippetInput");
  // The factory hands out the editor made above instead of a new one, so _snipTextRenderer and the
  // input refer to the same object.
  _snippetInput->setTextEditorFactory([editor = _snipTextRenderer] { return editor; });
  _snippetInput->setTextFormat(textFormat);
  _snippetInput->setSoftKeyboardType("default");
  _snippetInput->setPosition(text.x * text.baseWidth * scale, text.y * backgroundHeight);
  _snippetInput->setText(EMPTY_TEXT);
  // Comes after the format is set, because the padding is worked out from the measured line
  // height.
  fitLineInField(*_snippetInput);

  TextFormat priceFormat = fieldFormat(PRICE_FONT_SHARE * OsselConfig::standardFontSize, TextAlign::Right);
  priceFormat.rightMargin = PRICE_MARGIN * scale;
  _priceTextRenderer = std::make_shared<CustomTextFieldTextEditor>(_priceWidth, fieldHeight);
  _priceTextRenderer->setName("priceinput");
  _priceInput = addChild(std::make_shared<TextInput>(_priceWidth, fieldHeight));
  _priceInput->setName("priceInput");
  _priceInput->setTextEditorFactory([editor = _priceTextRenderer] { return editor; });
  _priceInput->setTextFormat(priceFormat);
  _priceInput->setSoftKeyboardType("number");
  _priceInput->setPosition(price.x * price.baseWidth * scale, price.y * backgroundHeight);
  _priceInput->setText(EMPTY_TEXT);
  _priceInput->setText("");
  _priceInput->setAlpha(PRICE_RESTING_ALPHA);
  _priceInput->setRestrict(PRICE_CHARACTERS);
  fitLineInField(*_priceInput);
}

// Null before initialize() or when the controller is of another class, so callers have to test the
// result.
SnippetComponentOsselController* SnippetComponentOssel::snippetController() const {
  return dynamic_cast<SnippetComponentOsselController*>(controller().get());
}

void SnippetComponentOssel::reset() {
  if (auto* own = snippetController()) own->forgetUse();
  // A focus still waiting for the stage belongs to the earlier use. Left in place, it would open
  // the reused view for typing as soon as it was added.
  if (_focusOnStage != 0 && _snippetInput) _snippetInput->removeEventListener(Event::ADDED_TO_STAGE, _focusOnStage);
  _focusOnStage = 0;
  _asSettings = false;
  _isSaved = false;
  _isSelected = false;
  _isToggle = false;
  if (_priceInput) {
    _priceInput->setVisible(true);
    _priceInput->setAlpha(PRICE_RESTING_ALPHA);
  }
  setId(DEFAULT_ID);
}

void SnippetComponentOssel::relocate(double xx, double yy) {
  Component::relocate(xx, yy);
  if (controller()) controller()->reset();
}

void SnippetComponentOssel::onDelete() { dispatchEventWith(ComponentEvents::COMPONENT_DELETE); }

// Before initialize() the record is stored without being shown. A null record replaces the stored
// one but leaves the fields as they were.
void SnippetComponentOssel::setData(std::shared_ptr<vODataObject> data) {
  _data = std::move(data);
  if (_data && _snippetInput) showRecord(*_data);
}

void SnippetComponentOssel::showRecord(const vODataObject& record) {
  // A field being typed in keeps what the user typed; the edit's end writes it back.
  if (!_snippetInput->hasFocus()) _snippetInput->setText(record.name);
  _isSelected = record.isEnabled;
  setLabelString(record.name);
  setId(record.id);
  if (OsselConfig::isSettings(record.domainId)) {
    showSettingsRow(record);
  } else {
    // A pooled view may last have shown a settings row, so the name field gets its ordinary width
    // back here and showPrice() makes the price visible again.
    setTextWidth(_standardTextWidth);
    _asSettings = false;
    showPrice(record.price);
    // Has to follow showPrice(), since both set the price's alpha and the later one counts: a row
    // without a price ends at 0.3, not at 0.2.
    applySelectionLook(_isSelected);
  }
  computeSnippetSpace();
}

// The name field takes over the hidden price's room: widths of 300 and 100 give a field of 400.
// The toggle flag must be set before the record arrives, because it decides whether the state is
// shown.
void SnippetComponentOssel::showSettingsRow(const vODataObject& record) {
  setTextWidth(_standardTextWidth + _priceWidth);
  _priceInput->setVisible(false);
  _asSettings = true;
  if (!_isToggle) return;
  const std::string name = lowerCase(record.name);
  // A toggle whose name contains either word shows its present state instead of its name: a record
  // named "Disabled" that is enabled reads "Enabled".
  const bool namesItsState = name.find("enabled") != std::string::npos || name.find("disabled") != std::string::npos;
  if (namesItsState && !_snippetInput->hasFocus()) _snippetInput->setText(record.isEnabled ? "Enabled" : "Disabled");
  _snippetInput->setAlpha(record.isEnabled ? 1 : DIMMED_ALPHA);
}

void SnippetComponentOssel::setTextWidth(double width) {
  _snippetInput->setSize(width, _snippetInput->boxHeight());
}

void SnippetComponentOssel::showPrice(double price) {
  _priceInput->setVisible(true);
  // Text being typed is left alone, while the alpha below follows the given price even during
  // typing.
  if (!_priceInput->hasFocus()) _priceInput->setText(Utils::priceDisplayText(price));
  _priceInput->setAlpha(Utils::hasPrice(price) ? 1 : PRICE_RESTING_ALPHA);
  computeSnippetSpace();
}

void SnippetComponentOssel::applySelectionLook(bool selected) {
  const bool priced = _data && Utils::hasPrice(_data->price);
  _snippetInput->setAlpha(selected ? 1 : DIMMED_ALPHA);
  _priceInput->setAlpha(selected && priced ? 1 : DIMMED_ALPHA);
}

// Unlike applySelectionLook(), this leaves the price's alpha untouched when there is no price. The
// flag is stored even before the fields exist.
void SnippetComponentOssel::forceUpdateStateChange(bool selected) {
  _isSelected = selected;
  if (!_snippetInput) return;
  _snippetInput->setAlpha(selected ? 1 : DIMMED_ALPHA);
  if (_data && Utils::hasPrice(_data->price)) _priceInput->setAlpha(selected ? 1 : DIMMED_ALPHA);
}

void SnippetComponentOssel::computeSnippetSpace() {
  if (_priceInput) _priceInput->validate();
}

void SnippetComponentOssel::priceRecompute() {
  computeSnippetSpace();
  dispatchEventWith(ComponentEvents::COMPONENT_SNIP_SELECTION);
}

void SnippetComponentOssel::setPrice() { dispatchEventWith(ComponentEvents::COMPONENT_SAVED_PRICE); }

void SnippetComponentOssel::savedData() {
  dispatchEventWith(ComponentEvents::COMPONENT_SAVED);
  requestTallyTutorial();
}

void SnippetComponentOssel::requestTallyTutorial() {
  if (parent() == nullptr || !_priceInput || (_data && OsselConfig::isSettings(_data->domainId))) return;
  if (!OsselConfig::isTutorialDue(TALLY_TUTORIAL_KEY) || !model()) return;
  const double width = _priceInput->boxWidth();
  const double height = _priceInput->boxHeight();
  const Point corner = _priceInput->localToGlobal({0.6 * width, 0});
  const OsselConfig::TutorialEntry* entry = OsselConfig::getTutorialDataById(OsselConfig::TUTORIAL_ID_TALLY);
  TutorialRequest request;
  request.id = OsselConfig::TUTORIAL_ID_TALLY;
  request.texturename = entry != nullptr ? entry->source : "";
  request.offsetX = 0;
  // The area covers the right part of the price field with some overhang. For a field 100 by 40
  // whose corner point is (500, 200), it starts at (497.5, 192) and measures 63.55 by 56.
  request.rectangle = {corner.x - 0.025 * width, corner.y - 0.2 * height, 0.62 * width * 1.025, 1.4 * height};
  model()->broadcastAction(ModelEvents::GLOBAL_SHOW_TUTORIAL, TALLY_TUTORIAL_KEY, request);
}

bool SnippetComponentOssel::hasDeleteTutorial() {
  if (!DeleteHelp::isDue()) return true;
  const Rectangle box = getBounds(nullptr);
  // The area is centred on the row: 0.05 of the width stays free on the left and right, and 0.35
  // of the height above and below.
  DeleteHelp::ask(model(), {box.x - 0.05 * box.width, box.y - 0.35 * box.height, 1.1 * box.width, 1.7 * box.height});
  return false;
}

void SnippetComponentOssel::autoFocus() {
  if (_asSettings || !_snippetInput || !controller()) return;
  if (_snippetInput->stage() != nullptr) {
    controller()->autoFocus();
    return;
  }
  // One waiting listener is enough; a second call before the field reaches the stage adds nothing.
  if (_focusOnStage != 0) return;
  _focusOnStage = _snippetInput->addEventListener(Event::ADDED_TO_STAGE, [this](Event&) {
    // Removes itself at the first run, so that a later return to the stage does not open the field
    // again.
    _snippetInput->removeEventListener(Event::ADDED_TO_STAGE, _focusOnStage);
    _focusOnStage = 0;
    if (controller()) controller()->autoFocus();
  });
}

Rectangle SnippetComponentOssel::textFieldArea() const {
  if (!_snippetInput) return {};
  return {_snippetInput->x(), _snippetInput->y(), _snippetInput->boxWidth(), _snippetInput->boxHeight()};
}

Rectangle SnippetComponentOssel::priceFieldArea() const {
  if (!_priceInput) return {};
  return {_priceInput->x(), _priceInput->y(), _priceInput->boxWidth(), _priceInput->boxHeight()};
}

}  // namespace ossel
