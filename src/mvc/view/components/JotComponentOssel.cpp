/*
 * Draws one note in two parts that lie over each other, a read text in a scroller and an edit
 * field, and shows one of them at a time. setData() stores the record, and showRecord() copies its
 * content into both parts, fits the read text and lets the content decide which part is seen.
 * Touches and typing belong to the controller, which is created after the parts because it is
 * handed this view. Focus, relocation and the pool's reset are passed on to it, while saves and
 * deletes leave as events.
 */
#include "mvc/view/components/JotComponentOssel.h"

#include <algorithm>
#include <utility>

#include "classes/CustomTextFieldTextEditor.h"
#include "configurations/ComponentEvents.h"
#include "configurations/Config.h"
#include "configurations/ModelEvents.h"
#include "configurations/OsselConfig.h"
#include "configurations/OsselFormats.h"
#include "configurations/TrayPartEntry.h"
#include "manager/PopupManagerOsselPortrait.h"
#include "mvc/controller/JotComponentOsselController.h"
#include "mvc/model/IModel.h"
#include "mvc/model/vODataObject.h"
#include "mvc/view/components/DeleteHelp.h"
#include "mvc/view/popups/PopupRequest.h"
#include "platform/display/AssetManager.h"
#include "platform/display/Image.h"
#include "platform/display/Stage.h"
#include "platform/display/TextField.h"
#include "platform/ui/ScrollContainer.h"
#include "platform/ui/TextArea.h"
#include "utils/MyResource.h"

namespace ossel {
namespace {

constexpr const char* SHADOW_TEXTURE = "shadow_snip";
constexpr double LEADING = -5;
constexpr double EDIT_WIDTH_SHARE = 0.99;
constexpr double EDIT_HEIGHT_SHARE = 0.98;
constexpr double READ_INSET_SHARE = 0.007406113537117892;
constexpr double READ_ELASTICITY = 0.05;
constexpr double MIN_READ_HEIGHT_SHARE = 0.5;
constexpr double READ_HEIGHT_ROOM = 1.1;
// The text keeps clear of the card's edges (reference pixels): at its sides, and at its
// top, where the read scroller's view begins, so a scrolled text goes under the margin
// and never over the card's edge or the item above.
constexpr double TEXT_SIDE_MARGIN = 14;
constexpr double TEXT_TOP_MARGIN = 10;

// The placeholder counts as unwritten, so a record whose content is exactly "Type..." opens on the
// edit field like an empty one.
bool isWritten(const std::string& text) { return !text.empty() && text != JotComponentOssel::EMPTY_TEXT; }

TextFormat jotFormat() {
  TextFormat format = OsselFormats::trayFormat(0x000000, TextAlign::Left, OsselConfig::standardFontSize);
  format.leading = LEADING;
  format.verticalAlign = VerticalAlign::Top;
  format.leftMargin = TEXT_SIDE_MARGIN * Config::scaleWidth;
  format.rightMargin = TEXT_SIDE_MARGIN * Config::scaleWidth;
  return format;
}

}  // namespace

JotComponentOssel::JotComponentOssel(std::shared_ptr<IModel> model) : Component(std::move(model)) {
  setType(Config::UNIT_TYPE_NUGGET);
}

JotComponentOssel::~JotComponentOssel() = default;

void JotComponentOssel::initialize() {
  buildView();
  auto controller = std::make_shared<JotComponentOsselController>(model());
  controller->setView(this);
  setController(controller);
  controller->initialize();
}

void JotComponentOssel::buildView() {
  const double scale = Config::scaleWidth;
  _background = addChild(MyResource::getInstance().getImage(_bgSkin));
  _background->setName("jotBackground");
  _background->setScale(scale);
  // Measured after the scale is set, because the sizes below are shares of the card as drawn.
  const double width = _background->width();
  const double height = _background->height();
  // The shadow of what hangs above; drawn with the tray art, so it may be missing here.
  if (const auto store = MyResource::assetStore(); store && store->getTexture(SHADOW_TEXTURE)) {
    _shadow = addChild(MyResource::getInstance().getImage(SHADOW_TEXTURE));
    _shadow->setScale(scale);
    // Set after the scale, so the shadow spans the whole card.
    _shadow->setWidth(width);
    _shadow->setTouchable(false);
  }

  const TextFormat format = jotFormat();
  _readScroller = addChild(std::make_shared<ScrollContainer>());
  _readScroller->setName("jotScroller");
  _readScroller->setY(TEXT_TOP_MARGIN * scale);
  // The top margin is taken off again so that the view still ends at 0.98 of the card: at scale 1
  // and a height of 200 it starts at 10, is 186 high and ends at 196.
  _readScroller->setSize(width, EDIT_HEIGHT_SHARE * height - TEXT_TOP_MARGIN * scale);
  _readScroller->setVerticalScrollPolicy(ScrollPolicy::On);
  _readScroller->setHorizontalScrollPolicy(ScrollPolicy::Off);
  _readScroller->setElasticity(READ_ELASTICITY);
  // This inset equals the edit field's x. Change both together, or the text shifts sideways when
  // reading turns into editing.
  _readScroller->setPadding(0, 0, 0, READ_INSET_SHARE * width);
  const TrayPartEntry text = TrayPartEntry::named("jotText");
  _readText = _readScroller->addContent(std::make_shared<TextField>(
      text.width * text.baseWidth * scale, text.height * text.baseHeight * scale, EMPTY_TEXT, format));
  _readText->setName("jotReadText");

  _textEditor = std::make_shared<CustomTextFieldTextEditor>(EDIT_WIDTH_SHARE * width, EDIT_HEIGHT_SHARE * height);
  _editField = addChild(std::make_shared<TextArea>(EDIT_WIDTH_SHARE * width, EDIT_HEIGHT_SHARE * height));
  _editField->setName("jotEditField");
  _editField->setX(READ_INSET_SHARE * width);  // its text stands where the read text stood
  // The factory returns the one editor made above, so textEditor() and the field refer to the same
  // object. The lambda holds its own reference to it.
  _editField->setTextEditorFactory([editor = _textEditor] { return editor; });
  _editField->setTextFormat(format);
  _editField->setPadding(TEXT_TOP_MARGIN * scale, 0, 0, 0);
  _editField->setSoftKeyboardType("default");
  _editField->setMaxChars(MAX_CHARS);
  _editField->setEditable(false);
  _editField->setText(EMPTY_TEXT);
  showReading(false);
}

JotComponentOsselController* JotComponentOssel::jotController() const {
  return dynamic_cast<JotComponentOsselController*>(controller().get());
}

void JotComponentOssel::reset() {
  if (auto* own = jotController()) own->forgetUse();
  // A wait left from the earlier use must go, or a pooled jot would open for typing when it is
  // next put on the stage.
  if (_focusOnStage != 0 && _editField) _editField->removeEventListener(Event::ADDED_TO_STAGE, _focusOnStage);
  _focusOnStage = 0;
  if (_readText) _readText->setText("");
  // The next record is read from its first line.
  if (_readScroller) _readScroller->scrollToPosition(0, 0, 0);
  if (_editField) {
    _editField->setText(EMPTY_TEXT);
    showReading(false);
  }
  setId(DEFAULT_ID);
}

void JotComponentOssel::relocate(double xx, double yy) {
  // The move comes first, since the controller's reset takes the new place as its home point.
  Component::relocate(xx, yy);
  if (controller()) controller()->reset();
}

void JotComponentOssel::onDelete() { dispatchEventWith(ComponentEvents::COMPONENT_DELETE); }

// Call it after initialize(): a record set earlier is stored but not drawn, as buildView() does
// not read it. A null record leaves the shown text as it is.
void JotComponentOssel::setData(std::shared_ptr<vODataObject> data) {
  _data = std::move(data);
  if (_data && _editField) showRecord(*_data);
}

void JotComponentOssel::showRecord(const vODataObject& record) {
  setLabelString(record.name);
  setId(record.id);
  // A note being typed keeps what the user typed; the edit's end writes it back.
  if (_editField->hasFocus()) return;
  _editField->setText(record.content);
  _readText->setText(record.content);
  // Fitting measures the text just set, so it must follow setText().
  fitReadText();
  showReading(isWritten(record.content));
}

void JotComponentOssel::showReading(bool reading) {
  _readScroller->setVisible(reading);
  _readText->setVisible(reading);
  _editField->setVisible(!reading);
}

// Picks the height from the measured text. With a card of 300 and a stage of 1000 the minimum is
// 150: a text of 100 gets 150, one of 400 gets 440 with the extra tenth, and one of 1200 keeps
// 1200.
void JotComponentOssel::fitReadText() {
  const double minimum = MIN_READ_HEIGHT_SHARE * _background->height();
  const double textHeight = _readText->textHeight();
  const Stage* stage = this->stage();
  // Off the stage there is no stage to ask, so the app's bounds stand in.
  const double stageHeight = stage != nullptr ? stage->stageHeight() : Config::appBounds.height;
  double height = minimum;
  // A text taller than the stage keeps its whole height (it scrolls), so its end is not cut.
  if (textHeight >= minimum) height = textHeight < stageHeight ? READ_HEIGHT_ROOM * textHeight : std::max(stageHeight, textHeight);
  _readText->setHeight(height);
  _readScroller->readjustLayout();
}

// Before initialize() just the name is kept, and buildView() uses it. Afterwards the texture is
// swapped on the same image, and the sizes of the text parts are not worked out again.
void JotComponentOssel::setBgSkin(const std::string& textureName) {
  _bgSkin = textureName;
  if (!_background) return;
  _background->setTexture(MyResource::getInstance().getImage(textureName)->texture());
}

void JotComponentOssel::autoFocus() {
  if (!_editField || !controller()) return;
  if (_editField->stage() != nullptr) {
    controller()->autoFocus();
    return;
  }
  // A nonzero id means a wait is already running, so repeated calls add no second listener.
  if (_focusOnStage != 0) return;
  _focusOnStage = _editField->addEventListener(Event::ADDED_TO_STAGE, [this](Event&) {
    // Runs once: the id is needed to remove the listener, so it is cleared after the removal.
    _editField->removeEventListener(Event::ADDED_TO_STAGE, _focusOnStage);
    _focusOnStage = 0;
    if (controller()) controller()->autoFocus();
  });
}

void JotComponentOssel::savedData() { dispatchEventWith(ComponentEvents::COMPONENT_SAVED); }

double JotComponentOssel::getCorrectHeight() const { return _background ? _background->height() : 0; }

bool JotComponentOssel::allowType(int length) {
  if (length <= MAX_LENGTH) return true;
  // Without a model the length is still refused, but no popup is shown.
  if (model()) {
    PopupRequest request;
    request.name = PopupManagerOsselPortrait::POPUPNAME_UNIVERSAL_CONFIRMATION;
    request.textureName = MAX_JOTS_TEXTURE;
    model()->broadcastAction(ModelEvents::POPUPEVENT_SHOW_POPUP, MAX_JOTS_MESSAGE, request);
  }
  return false;
}

bool JotComponentOssel::hasDeleteTutorial() {
  if (!DeleteHelp::isDue()) return true;
  const Rectangle box = getBounds(nullptr);
  // The area passed on is the card widened by a twentieth on each side: x 100 and width 200 become
  // x 90 and width 220.
  DeleteHelp::ask(model(), {box.x - 0.05 * box.width, box.y - 0.05 * box.height, 1.1 * box.width, 1.1 * box.height});
  return false;
}

}  // namespace ossel
