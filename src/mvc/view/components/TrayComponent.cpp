/*
 * Runs one tray: a bar with a name, a tally, two dots and a plus button, and below it a container
 * of snippets, jots and at most one photo group. The tray's record comes in through setData() and
 * applyData(); item records come through addChildren(), which takes views from pools, hooks their
 * events and keeps them in _childLists. arrangeChild() sorts that list, lays it out, refreshes the
 * tally and reports the change with _currentEditedObject. reset() gives the items back to the
 * pools so that the tray can be used again.
 */
#include "mvc/view/components/TrayComponent.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "configurations/ComponentEvents.h"
#include "configurations/Config.h"
#include "configurations/ModelEvents.h"
#include "configurations/OsselConfig.h"
#include "configurations/OsselFormats.h"
#include "configurations/TutorialEvents.h"
#include "featuremodule/TutorialRequest.h"
#include "lib/QuorAnimator.h"
#include "manager/OsselPoolManager.h"
#include "manager/SettingsManager.h"
#include "mvc/controller/SettingsSingleController.h"
#include "mvc/controller/TrayComponentController.h"
#include "mvc/model/vODataObject.h"
#include "mvc/view/components/DeleteHelp.h"
#include "mvc/view/components/JotComponentOssel.h"
#include "mvc/view/components/PixieComponentOssel.h"
#include "mvc/view/components/SnippetComponentOssel.h"
#include "platform/IntegerFit.h"
#include "platform/display/Button.h"
#include "platform/display/Image.h"
#include "platform/display/Quad.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"
#include "platform/display/TextField.h"
#include "platform/ui/FocusManager.h"
#include "platform/ui/TextInput.h"
#include "utils/DebugLog.h"
#include "utils/DisplayUtils.h"
#include "utils/MyResource.h"
#include "utils/Utils.h"

namespace ossel {
namespace {

constexpr const char* JOT_LIGHT_PREFIX = "jot_light_";
constexpr double TEXT_LEADING = 7;
constexpr double NAME_FIELD_SHARE = 0.95;
// The dots sit on the layout's points, nudged by these shares of their own size.
constexpr double DOT_SHIFT_X = 0.2;
constexpr double DOT_SHIFT_Y = 0.1;
constexpr double TALLY_GAP_DOTS = 0.7;
constexpr double PLUS_LEFT_SHARE = 1.02;
constexpr double PLUS_TOP_SHARE = 0.2;
// A new item reports its height plus this share of the tray body.
constexpr double ITEM_MARGIN_SHARE = 0.2;
constexpr double TUTORIAL_DOT_GROWTH = 1.5;

// The names of the Settings rows under "Delete", which always show enabled.
bool isInfobaseDeleteRow(const std::string& name) {
  for (const char* row : {OsselConfig::SETTINGS_LABEL_INFOBASE_DELETE_DOMAINS, OsselConfig::SETTINGS_LABEL_INFOBASE_DELETE_TABS,
                          OsselConfig::SETTINGS_LABEL_INFOBASE_DELETE_SUBTABS,
                          OsselConfig::SETTINGS_LABEL_INFOBASE_DELETE_SNIPPETS,
                          OsselConfig::SETTINGS_LABEL_INFOBASE_DELETE_JOTS,
                          OsselConfig::SETTINGS_LABEL_INFOBASE_DELETE_PIXIES,
                          OsselConfig::SETTINGS_LABEL_INFOBASE_DELETE_EVERYTHING}) {
    if (name == row) return true;
  }
  return false;
}

std::shared_ptr<Texture> textureOf(const std::string& name) { return MyResource::getInstance().getImage(name)->texture(); }

std::shared_ptr<Image> hiddenImage(const std::string& name) {
  auto image = MyResource::getInstance().getImage(name);
  image->setScale(Config::scaleWidth);
  image->setVisible(false);
  return image;
}

// Numbers are fitted into the int range, booleans become 1 or 0, and other values give 0. A
// missing key gives 0 too, which the tutorial checks below take as "still due".
int intSetting(const char* key) {
  const Value value = SettingsManager::getInstance().getProperty(key, 0);
  if (const auto number = IntegerFit::clamped<int>(value)) return *number;
  if (value.is_boolean()) return value.get<bool>() ? 1 : 0;
  return 0;
}

// Codes may be stored as numbers or as text, so both 2 and "2" match code 2. A missing list, or a
// value that is not an array, holds no codes.
bool hasCode(const vODataObject& record, int code) {
  if (!record.childTypes || !record.childTypes->is_array()) return false;
  return std::any_of(record.childTypes->begin(), record.childTypes->end(), [code](const Value& entry) {
    if (entry.is_number()) return IntegerFit::of<int>(entry) == code;
    return entry.is_string() && entry.get<std::string>() == std::to_string(code);
  });
}

// Drops every entry that matches, in either form. The result is a new array behind a new pointer,
// so another holder of the old array does not see it change.
void removeCode(vODataObject& record, int code) {
  if (!record.childTypes || !record.childTypes->is_array()) return;
  Value kept = Value::array();
  for (const Value& entry : *record.childTypes) {
    const bool same = (entry.is_number() && IntegerFit::of<int>(entry) == code) ||
                      (entry.is_string() && entry.get<std::string>() == std::to_string(code));
    if (!same) kept.push_back(entry);
  }
  record.childTypes = std::make_shared<Value>(std::move(kept));
}

// Without a configured area the body is 495 by 70.5 times the screen scale, which is 990 by 141 at
// a scale of 2.
Rectangle trayBody() {
  if (OsselConfig::actualTrayArea) return *OsselConfig::actualTrayArea;
  return {0, 0, 495 * Config::scaleWidth, 70.5 * Config::scaleWidth};
}

// The record an item shows.
std::shared_ptr<vODataObject> itemRecord(const Component& item) {
  if (const auto* snippet = dynamic_cast<const SnippetComponentOssel*>(&item)) return snippet->data();
  if (const auto* jot = dynamic_cast<const JotComponentOssel*>(&item)) return jot->data();
  if (const auto* pixie = dynamic_cast<const PixieComponentOssel*>(&item)) return pixie->data();
  return nullptr;
}

// The record's id comes first; the view's own id serves only while there is no record. A negative
// id means that the item is not stored yet.
int itemId(const Component& item) {
  const auto record = itemRecord(item);
  return record ? record->id : item.id();
}

// Groups the items by orderType and applies the key only within a group. The sort is stable, so
// items with equal keys, such as several unsaved ones, keep the order they had.
template <typename Key>
void sortItems(std::vector<std::shared_ptr<Component>>& items, Key key) {
  std::stable_sort(items.begin(), items.end(), [&key](const auto& left, const auto& right) {
    if (left->orderType() != right->orderType()) return left->orderType() < right->orderType();
    return key(*left) < key(*right);
  });
}

}  // namespace

Value TrayComponent::VerticalChange::toValue() const {
  return Value{{"type", type}, {"height", height}, {"action", action}};
}

// Slice ids count from 1 and texture numbers from 0, and the clamp keeps the result within 0 to 9:
// id 3 gives 2, id 0 gives 0 and id 15 gives 9.
std::string TrayComponent::sliceTexture(const std::string& prefix, std::int32_t domainId) {
  return prefix + std::to_string(std::clamp(domainId - 1, 0, 9));
}

// The tray listens from its construction on, but onModelAction() drops what arrives before the
// view is built or while the tray sleeps.
TrayComponent::TrayComponent(std::shared_ptr<IModel> model) : Component(std::move(model)) {
  setType(Config::UNIT_TYPE_CONCEPT);
  _modelSubscription.listen(this->model(), [this](const std::string& action, const std::string&,
                                                  const std::any& dataObject) { onModelAction(action, dataObject); });
}

// The tween and the stage listener refer to this tray and must not outlive it. The name field is
// shared, so it may live on after the tray and would otherwise call back into a destroyed object.
TrayComponent::~TrayComponent() {
  QuorAnimator::removeTween(this);
  if (_textInput && _stageListener != 0) _textInput->removeEventListener(Event::ADDED_TO_STAGE, _stageListener);
}

TrayComponentController* TrayComponent::trayController() const {
  return dynamic_cast<TrayComponentController*>(controller().get());
}

void TrayComponent::initialize() {
  // The stage events reach the tray before the parts inside it, so the name field's
  // loss of focus on the way out can tell that the tray is leaving.
  addEventListener(Event::REMOVED_FROM_STAGE, [this](Event&) { _leavingStage = true; });
  addEventListener(Event::ADDED_TO_STAGE, [this](Event&) { _leavingStage = false; });
  auto controller = std::make_shared<TrayComponentController>(model());
  controller->setView(this);
  setController(controller);
  // The parts must exist before the calls below set their visibility, and before the controller's
  // initialize() finds its view.
  buildView();
  setHasSubTabs(false);
  showChildDotFromFlags();
  checkPlusButton();
  controller->initialize();
}

// The order of the addChild() calls is the drawing order: the bar lies at the back, the name and
// tally above the dots, and _hiderTop over them, with only the plus button added later.
void TrayComponent::buildView() {
  _bg = addChild(MyResource::getInstance().getImage(_bgSkin));
  _bg->setName("bg");
  _bg->setScale(Config::scaleWidth);
  // Measured after scaling. The sizes and places below are shares of these two values, so they
  // have to be known first.
  _trayWidth = _bg->width();
  _trayHeight = _bg->height();

  _hiderBottom = addChild(hiddenImage(sliceTexture(LIGHT_PREFIX, 1)));
  _hiderBottom->setName("hiderBottom");
  _shadowLong = addChild(hiddenImage(LONG_SHADOW_TEXTURE));
  _shadowShort = addChild(hiddenImage(SHORT_SHADOW_TEXTURE));
  _shadowShort->setX(_trayWidth - _shadowShort->width());
  _childDot = addChild(hiddenImage(CHILD_DOT_TEXTURE));
  _childDot->setName("childDot");
  _subTabDot = addChild(hiddenImage(sliceTexture(SUBTRAY_DOT_PREFIX, 1)));
  _subTabDot->setName("subTabDot");
  placeDots();

  // Without a configured area, a tray of 1000 by 100 gets a name area at (24.2, 11.7) that
  // measures 920 by 78.
  const Rectangle nameArea = OsselConfig::trayTextAreaRegular.value_or(
      Rectangle{0.0242 * _trayWidth, 0.117 * _trayHeight, 0.92 * _trayWidth, 0.78 * _trayHeight});
  _priceText = addChild(std::make_shared<TextField>(10, nameArea.height, "", OsselFormats::TRAY_TALLY_FORMAT_WHITE));
  _priceText->setName("priceText");
  _priceText->setWordWrap(false);
  // The field's width follows the amount shown, which is what lets placeTally() keep the right
  // edge in one place.
  _priceText->setAutoSize(TextFieldAutoSize::Horizontal);
  _priceText->setY(nameArea.y);
  _textInput = addChild(std::make_shared<TextInput>(NAME_FIELD_SHARE * nameArea.width, nameArea.height));
  _textInput->setName("textInput");
  _textInput->setPosition(nameArea.x, nameArea.y);
  _textInput->setMaxChars(NAME_MAX_CHARS);
  _textInput->setSoftKeyboardType("default");
  setTextFormats(false);
  _textInput->setText(EMPTY_NAME);
  DisplayUtils::fitWhileResting(*_textInput);
  // Needs both text fields, since it sizes the name and lines the tally up with it.
  setTextToLong(true);

  const Rectangle body = trayBody();
  _hiderTop = addChild(std::make_shared<Quad>(body.width, body.height, 0xFFFFFF));
  _hiderTop->setName("hiderTop");
  _hiderTop->setPosition(body.x, body.y);
  _hiderTop->setAlpha(0);

  // The container is made here but not added. showChildrenTypes() adds it when the tray opens, so
  // its parent also tells whether the items are shown.
  _childContainer = std::make_shared<Sprite>();
  _childContainer->setName("childContainer");
  _childContainer->setY(_trayHeight);

  _plusBtn = addChild(std::make_shared<Button>(textureOf(PLUS_TEXTURE)));
  _plusBtn->setName("plusBtn");
  _plusBtn->setScale(Config::scaleWidth);
  _plusBtn->setPosition(PLUS_LEFT_SHARE * _trayWidth, PLUS_TOP_SHARE * (_trayHeight - _plusBtn->height()));
  _plusBtn->setVisible(false);
}

void TrayComponent::placeDots() {
  const Value& layout = OsselConfig::trayConfigObject;
  // Reads one dot's place from the layout. A missing entry or coordinate falls back to 0.97 across
  // and the given share down.
  const auto point = [&layout](const char* entry, double fallbackY) {
    if (layout.is_object() && layout.contains(entry)) {
      const Value& part = layout[entry];
      return Point{part.value("x", 0.97), part.value("y", fallbackY)};
    }
    return Point{0.97, fallbackY};
  };
  const Point sub = point("whitedot2", 0.25);
  const Point child = point("whitedot1", 0.75);
  const auto centre = [](Image& dot, double x, double y) { dot.setPosition(x - dot.width() / 2, y - dot.height() / 2); };
  // For a tray 1000 wide, a dot 20 wide and a share of 0.97, the centre is 970 - 4 = 966 and the
  // left edge 956. The upper dot is nudged down and the lower one up, each by a tenth of its
  // height.
  centre(*_subTabDot, sub.x * _trayWidth - DOT_SHIFT_X * _subTabDot->width(),
         sub.y * _trayHeight + DOT_SHIFT_Y * _subTabDot->height());
  centre(*_childDot, child.x * _trayWidth - DOT_SHIFT_X * _childDot->width(),
         child.y * _trayHeight - DOT_SHIFT_Y * _childDot->height());
}

// Both formats are copied before they are changed, so the shared ones in OsselFormats keep their
// own leading and alignment.
void TrayComponent::setTextFormats(bool dark) {
  TextFormat name = dark ? OsselFormats::TRAY_BLACKTEXT_FORMAT : OsselFormats::TRAY_WHITETEXT_FORMAT;
  name.leading = TEXT_LEADING;
  // One line, centred in the name area whatever the face's ascent.
  name.verticalAlign = VerticalAlign::Center;
  _textInput->setTextFormat(name);
  TextFormat tally = dark ? OsselFormats::TRAY_TALLY_FORMAT_BLACK : OsselFormats::TRAY_TALLY_FORMAT_WHITE;
  tally.leading = TEXT_LEADING;
  tally.verticalAlign = VerticalAlign::Center;
  _priceText->setFormat(tally);
  // Another format can change the width of the tally text, so its left edge is worked out again.
  placeTally();
}

// ---- record ----

void TrayComponent::setData(std::shared_ptr<vODataObject> data) { _data = std::move(data); }

// Before initialize() the name is only kept, for buildView() to use. The light and the sub-tab dot
// take their textures from the record's slice, so the record has to be set before this call for
// them to follow.
void TrayComponent::setBgSkin(const std::string& skin) {
  _bgSkin = skin;
  if (!_bg) return;
  _bg->setTexture(textureOf(skin));
  if (!_data) return;
  _hiderBottom->setTexture(textureOf(sliceTexture(LIGHT_PREFIX, _data->domainId)));
  _subTabDot->setTexture(textureOf(sliceTexture(SUBTRAY_DOT_PREFIX, _data->domainId)));
}

// setData() only stores the record; this call writes it into an initialized view and does nothing
// without a record or a name field.
void TrayComponent::applyData() {
  if (!_data || !_textInput) return;
  _textInput->setText(_data->name);
  _trayName = _data->name;
  _trayId = _data->id;
  // Goes before the plus button and the child dot are checked, because it sets the flag and the
  // counts that both of them read.
  applyChildTypes();
  checkPlusButton();
  showChildDotFromFlags();
  showTally(_asSettings ? 0 : _data->price);
}

// The counts serve as flags: 1 means that the record lists such children, whatever their number. A
// missing code does not lower a count here; reset() and updateChildType() do that.
void TrayComponent::applyChildTypes() {
  setHasSubTabs(hasCode(*_data, Config::UNIT_TYPE_CONCEPT));
  if (hasCode(*_data, Config::UNIT_TYPE_NUGGET)) _jotCount = 1;
  if (hasCode(*_data, Config::UNIT_TYPE_SNIPPET)) _snippetCount = 1;
  if (hasCode(*_data, Config::UNIT_TYPE_PIX)) _pixiesCount = 1;
}

// ---- looks and geometry ----

void TrayComponent::setSelected(bool selected) {
  if (!_data) {
    DebugLog::log("TrayComponent: a tray without a record cannot be selected");
    return;
  }
  _isSelected = selected;
  _hiderTop->setVisible(true);
  _hiderBottom->setVisible(selected);
  if (selected) {
    showChildrenTypes();
  } else {
    hideChildrenTypes();
  }
  // Dark text goes with the light that is shown while the tray is selected, white text with the
  // plain bar.
  setTextFormats(selected);
  // The event bubbles, so the containers above the tray hear of the selection. A deselection sends
  // nothing from here.
  if (selected) dispatchEventWith(ComponentEvents::COMPONENT_SELECTED, true);
}

// Gives the look of a selected tray without the state: _isSelected stays as it is and no selection
// event goes out. getMinimalHeight() therefore still goes by the real selection.
void TrayComponent::setStateToFakeSelection() {
  _hiderTop->setVisible(true);
  _hiderBottom->setVisible(true);
  showChildrenTypes();
  setTextFormats(true);
}

// The long form gives the name nearly the whole bar, 0.92 of its width by default, and the short
// form 0.6, which leaves room for the tally.
void TrayComponent::setTextToLong(bool isLong) {
  const auto area = isLong ? OsselConfig::trayTextAreaRegular : OsselConfig::trayTextAreaShort;
  const Rectangle fallback{0.0242 * _trayWidth, 0.117 * _trayHeight, (isLong ? 0.92 : 0.6) * _trayWidth,
                           0.78 * _trayHeight};
  const Rectangle rect = area.value_or(fallback);
  // The face's line can be taller than the area: the field grows around the area's middle.
  const double lineHeight = std::ceil(_textInput->textEditor()->measuredHeight());
  const double height = std::max(rect.height, lineHeight);
  const double top = rect.y + (rect.height - height) / 2;
  _textInput->setSize(NAME_FIELD_SHARE * rect.width, height);
  _textInput->setPosition(rect.x, top);
  _priceText->setHeight(height);
  _priceText->setY(top);
}

// Only a selected tray with items counts the area below its bar: a bar of 70 with items of 200
// gives 270. The item area dates from the last layoutItems(), so the layout must be current.
double TrayComponent::getMinimalHeight() const {
  if (!_isSelected || _childLists.empty()) return _trayHeight;
  return _trayHeight + _childAreaHeight;
}

// The plus button's right edge counts even while the button is hidden, so the width does not jump
// when it appears.
double TrayComponent::getTotalWidth() const {
  return _plusBtn ? _plusBtn->x() + _plusBtn->width() : _trayWidth;
}

bool TrayComponent::isPreviousTabOpen(const TrayComponent* trayAbove) const {
  return trayAbove != nullptr && trayAbove->isSelected() && !trayAbove->items().empty();
}

// At most one shadow shows: the short one below an open tray with items, the long one below any
// other tray. A tray with nothing above it has neither.
void TrayComponent::configureShadows(const TrayComponent* trayAbove) {
  if (!_shadowLong) return;
  const bool open = isPreviousTabOpen(trayAbove);
  _shadowShort->setVisible(trayAbove != nullptr && open);
  _shadowLong->setVisible(trayAbove != nullptr && !open);
}

// ---- in a layer ----

void TrayComponent::autoFocus() {
  // While the first tutorial is still due, the name field is not opened for typing.
  if (OsselConfig::hasTutorial && intSetting("helpTabTutorial") == 0) return;
  if (!_textInput) return;
  if (_textInput->stage() != nullptr) {
    if (controller()) controller()->autoFocus();
    tryTutorialActiveTab();
    return;
  }
  if (_waitingForStage) return;
  _waitingForStage = true;
  _stageListener = _textInput->addEventListener(Event::ADDED_TO_STAGE, [this](Event&) {
    _textInput->removeEventListener(Event::ADDED_TO_STAGE, _stageListener);
    _stageListener = 0;
    // reset() clears the flag without removing the listener, so a listener that fires after a
    // reset only removes itself.
    if (!_waitingForStage) return;
    _waitingForStage = false;
    if (controller()) controller()->autoFocus();
  });
}

void TrayComponent::setSleep(bool sleep) {
  if (controller()) controller()->setSleep(sleep);
}

// Without a controller the tray counts as asleep, which also keeps model actions away from it.
bool TrayComponent::sleep() const { return controller() ? controller()->sleep() : true; }

void TrayComponent::setScrolling(bool scrolling) {
  // Kept as well as passed on, because a photo group made later takes the value over in
  // addPixies().
  _isScrolling = scrolling;
  if (_pix) _pix->setHasParentScroll(scrolling);
}

void TrayComponent::setVisibleBand(double top, double bottom) {
  // Items out of sight leave the display list, so neither drawing nor the stage's
  // per-frame walk visits them; an item being edited, or still to be named, always
  // stays, and so does one a finger is on: its touches reach the list through it, and
  // a list that never hears the finger lift would scroll on for ever.
  const auto focused = FocusManager::focusedEditor();
  std::vector<std::shared_ptr<DisplayObject>> touched;
  if (const Stage* onStage = stage()) {
    for (const Touch& touch : onStage->activeTouches()) {
      // The targets are held by shared pointers, so they stay alive while the loop below adds and
      // removes items.
      if (auto target = touch.targetObject()) touched.push_back(std::move(target));
    }
  }
  for (const auto& item : _childLists) {
    const double itemTop = item->y();
    // The band is measured in the container's own space, and touching an edge counts as in sight.
    // An item at 100 that is 50 high is visible in a band from 120 to 300, since 150 is not less
    // than 120.
    const bool inSight = itemTop <= bottom && itemTop + item->height() >= top;
    const bool attached = item->parent() == _childContainer.get();
    const bool fingerOn = std::any_of(touched.begin(), touched.end(),
                                      [&item](const auto& target) { return item->contains(target.get()); });
    const bool keep = (focused && item->contains(focused.get())) || itemId(*item) < 0 || fingerOn;
    if (inSight && !attached) {
      _childContainer->addChild(item);
    } else if (!inSight && attached && !keep) {
      // The item stays in _childLists, so it still counts in the order, the heights and the
      // totals.
      item->removeFromParent();
    }
  }
}

void TrayComponent::onUpdate() {
  if (_pix) _pix->onUpdate();
}

void TrayComponent::onDelete() { dispatchEventWith(ComponentEvents::COMPONENT_DELETE); }

void TrayComponent::reset() {
  if (controller()) controller()->reset();
  if (_textInput && _textInput->hasFocus()) _textInput->clearFocus();
  QuorAnimator::removeTween(this);
  // Delayed calls remember the number they were planned under, so a call from the earlier use
  // finds another one here and does nothing.
  ++_generation;
  _snippetCount = 0;
  _jotCount = 0;
  _pixiesCount = 0;
  _layerIndex = -1;
  _waitingForStage = false;
  _isScrolling = false;
  if (_textInput) {
    setTextFormats(false);
    _textInput->setText(EMPTY_NAME);
  }
  if (_priceText) _priceText->setText("");
  _asSubTray = false;
  _isSaved = false;
  _isSelected = false;
  _hasPixies = false;
  if (_bg) {
    // These calls touch parts made by buildView(), hence the check of _bg around them.
    setHasSubTabs(false);
    _hiderBottom->setVisible(false);
    _hiderTop->setVisible(true);
    hideChildrenTypes();
  }
  returnItemsToPools();
  // The photo group was also an entry of _childLists and has just gone back to its pool, so this
  // pointer must not be used any more.
  _pix = nullptr;
  _childIds.clear();
  _childAreaHeight = 0;
  _currentEditedObject = {};
  if (_childDot) _childDot->setVisible(false);
  if (_subTabDot) _subTabDot->setVisible(false);
  if (_plusBtn) _plusBtn->setVisible(false);
}

// ---- model actions ----

void TrayComponent::onModelAction(const std::string& action, const std::any& dataObject) {
  if (sleep() || !_bg) return;
  if (action == TutorialEvents::TUTORIAL_EVENT_SHOW_ADDTAB_TUTORIAL) {
    onShowAddTabTutorial();
  } else if (action == ComponentEvents::COMPONENT_SAVED) {
    onTraySavedAction(dataObject);
  } else if (action == ModelEvents::TRAY_SELECTED) {
    onTraySelectedAction(dataObject);
  } else if (action == ComponentEvents::COMPONENT_SUBTRAYS_GONE) {
    onSubTraysGone(dataObject);
  }
}

// The last of this tray's sub-trays was deleted: no dot, and no code 0 stored.
void TrayComponent::onSubTraysGone(const std::any& dataObject) {
  // std::any_cast needs the exact type: a payload that is not a std::int32_t gives null and the
  // action is ignored.
  const auto* parentId = std::any_cast<std::int32_t>(&dataObject);
  if (parentId == nullptr || !_data || _data->id != *parentId || _data->id <= 0) return;
  setHasSubTabs(false);
  // The dot goes in either case, but the record is stored only if it really held the code.
  if (!hasCode(*_data, Config::UNIT_TYPE_CONCEPT)) return;
  removeCode(*_data, Config::UNIT_TYPE_CONCEPT);
  if (auto* owner = trayController()) owner->storeChildTypes();
}

// Every awake tray runs this, whichever tray was saved. Only the parent of the saved one gets the
// dot and the stored code; the new arrangement and the "listOnly" report follow in all of them.
void TrayComponent::onTraySavedAction(const std::any& dataObject) {
  std::shared_ptr<vODataObject> saved;
  if (const auto* shared = std::any_cast<std::shared_ptr<vODataObject>>(&dataObject)) saved = *shared;
  if (saved && _data && saved->parentId == _data->id && _data->id > 0) {
    setHasSubTabs(true);
    if (auto* owner = trayController()) owner->updateChildType(Config::UNIT_TYPE_CONCEPT);
  }
  arrangeChild();
  if (_hasSubTabs) checkSubTabDotTutorial();
  _currentEditedObject = {Config::UNIT_TYPE_CONCEPT, height(), "listOnly"};
  dispatchVerticalChange(true);
}

// A payload without a layer index counts as -1 and is treated like the top layer. A selection in
// layer 1 or deeper hides the plus button of trays in layer 0 or outside a layer.
void TrayComponent::onTraySelectedAction(const std::any& dataObject) {
  int index = -1;
  if (const auto* value = std::any_cast<Value>(&dataObject); value != nullptr && value->is_object()) {
    index = value->value("layerIndex", -1);
  }
  if (index >= 1) {
    if (_layerIndex <= 0) _plusBtn->setVisible(false);
  } else {
    checkPlusButton();
  }
}

// ---- dots, plus button and tally ----

void TrayComponent::setHasSubTabs(bool hasSubTabs) {
  _hasSubTabs = hasSubTabs;
  if (!_subTabDot) return;
  _subTabDot->setVisible(hasSubTabs);
  // The plus button depends on the flag just set, since a tray with sub-trays does not offer it.
  checkPlusButton();
  if (hasSubTabs) checkSubTabDotTutorial();
}

bool TrayComponent::hasChildrenOfTypes() const { return _snippetCount + _jotCount + _pixiesCount > 0; }

void TrayComponent::showChildDotFromFlags() {
  if (_childDot) _childDot->setVisible(hasChildrenOfTypes());
}

// Hides the button where it is not allowed and shows it on a selected tray. An unselected tray
// that could have one is left unchanged; normalizeSubTabButton() is the call that hides it there.
void TrayComponent::checkPlusButton() {
  if (!_plusBtn) return;
  if (!_data || _asSettings || _asSubTray || _hasSubTabs) {
    _plusBtn->setVisible(false);
  } else if (_isSelected) {
    _plusBtn->setVisible(true);
  }
}

void TrayComponent::normalizeSubTabButton() {
  checkPlusButton();
  if (_plusBtn && !_isSelected) _plusBtn->setVisible(false);
}

// An amount of 0 or less, or a Settings tray, empties the tally and gives the name the long field.
// A positive amount shortens the name field first and then shows the abbreviated amount.
void TrayComponent::showTally(double amount) {
  if (!_priceText) return;
  const bool shows = !_asSettings && amount > 0;
  setTextToLong(!shows);
  _priceText->setVisible(true);
  _priceText->setText(shows ? Utils::convertShortAbbreviation(amount) : "");
  // Must follow setText(), because the left edge depends on the width of the new text.
  placeTally();
}

// Keeps the tally's right edge a fixed gap left of the child dot's centre. A dot 20 wide at x 950
// has its centre at 960 and the edge falls at 960 - 14 = 946, so a text 60 wide starts at 886.
void TrayComponent::placeTally() {
  if (!_priceText || !_childDot) return;
  const double dotCentre = _childDot->x() + _childDot->width() / 2;
  _priceText->setX(dotCentre - TALLY_GAP_DOTS * _childDot->width() - _priceText->width());
}

// Goes by the records' isEnabled, not by the views' own selection flags, so a change of selection
// has to reach the record before this is called.
double TrayComponent::selectionTotal() const {
  double total = 0;
  for (const auto& item : _childLists) {
    if (item->type() != Config::UNIT_TYPE_SNIPPET) continue;
    const auto record = itemRecord(*item);
    if (record && record->isEnabled) total += record->price;
  }
  return total;
}

double TrayComponent::snippetTotal() const {
  double total = 0;
  for (const auto& item : _childLists) {
    if (item->type() != Config::UNIT_TYPE_SNIPPET) continue;
    if (const auto record = itemRecord(*item)) total += record->price;
  }
  return total;
}

// ---- items ----

void TrayComponent::showChildrenTypes() {
  // Inserted at the index of _hiderTop, so the items lie below that cover but above the parts
  // added before it.
  if (_childContainer && _childContainer->parent() == nullptr) addChildAt(_childContainer, getChildIndex(_hiderTop.get()));
  _currentEditedObject = {-1, 0, "listOnly"};
}

void TrayComponent::hideChildrenTypes() {
  if (_childContainer && _childContainer->parent() != nullptr) _childContainer->removeFromParent();
}

bool TrayComponent::childrenShown() const { return _childContainer && _childContainer->parent() == this; }

// Passes true as asInquiry: such records count as stored already, so their views are marked as
// saved and are not opened for typing. Other type ids are ignored.
void TrayComponent::addChildren(const std::shared_ptr<vODataObject>& record) {
  if (!record) return;
  switch (record->typeId) {
    case Config::UNIT_TYPE_NUGGET:
      addJot(record, true);
      break;
    case Config::UNIT_TYPE_SNIPPET:
      addSnippet(record, true);
      break;
    case Config::UNIT_TYPE_PIX:
      addPixies(record, true);
      break;
    default:
      break;
  }
}

// addSnippet() and addJot() each end in an arrangement. Holding it back sorts and lays out once
// for the whole list instead of once per item.
void TrayComponent::addChildrenList(const std::vector<std::shared_ptr<vODataObject>>& records) {
  _deferArrangement = true;
  for (const auto& record : records) addChildren(record);
  _deferArrangement = false;
  arrangeChild();
}

// The type and the order must be set before the next arrangement: sorting goes by the order, while
// the layout, the totals and the return to the pools go by the type.
void TrayComponent::attachItem(const std::shared_ptr<Component>& item, int type, int orderType) {
  item->setType(type);
  item->setOrderType(orderType);
  _childContainer->addChild(item);
  _childLists.push_back(item);
}

void TrayComponent::addSnippet(const std::shared_ptr<vODataObject>& record, bool asInquiry) {
  if (!record || !_childContainer || !_data) return;
  _childContainer->setVisible(true);
  // A stored record that is already shown is not added twice. New records have negative ids and
  // skip this check, so several of them can stand side by side.
  if (record->id > -1 && _childIds.contains(record->id)) return;
  auto snippet = OsselPoolManager::getInstance().getSnippet();
  hookSnippet(snippet);
  // Must come before setData(), since the snippet reads this flag while it shows a settings
  // record.
  snippet->setToggle(Utils::checkIsToggleSnippet(*_data, *record));
  const bool settingsRow = _asSettings && isInfobaseDeleteRow(record->name);
  if (settingsRow) record->isEnabled = true;
  if (_asSettings && snippet->isToggle()) {
    // A setting switched earlier wins over the value in the record. It is written into the record
    // before setData(), because the snippet takes its selection from there.
    if (const auto on = SettingsSingleController::switchedSetting(record->id, record->typeId)) record->isEnabled = *on;
  }
  snippet->setData(record);
  if (settingsRow) snippet->forceUpdateStateChange(true);
  snippet->setSaved(_asSettings);
  snippet->setRegionId(record->region);
  attachItem(snippet, Config::UNIT_TYPE_SNIPPET, ORDER_SNIPPET);
  _currentEditedObject = {record->typeId, snippet->height() + ITEM_MARGIN_SHARE * trayBody().height, "add"};
  // Places the snippet before it is opened for typing below.
  arrangeChild();
  if (!asInquiry) {
    snippet->autoFocus();
    return;
  }
  snippet->setSaved(true);
  // From here on the same record is refused by the check at the top. The id of a new item is added
  // in onItemSaved() once it has one.
  _childIds.insert(record->id);
  showChildDotFromFlags();
}

void TrayComponent::addJot(const std::shared_ptr<vODataObject>& record, bool asInquiry) {
  if (!record || !_childContainer || !_data) return;
  _childContainer->setVisible(true);
  if (record->id > -1 && _childIds.contains(record->id)) return;
  auto jot = OsselPoolManager::getInstance().getJot();
  hookJot(jot);
  jot->setData(record);
  jot->setBgSkin(sliceTexture(JOT_LIGHT_PREFIX, record->domainId));
  jot->setSaved(false);
  jot->setRegionId(record->region);
  attachItem(jot, Config::UNIT_TYPE_NUGGET, ORDER_JOT);
  _currentEditedObject = {Config::UNIT_TYPE_NUGGET, jot->height() + ITEM_MARGIN_SHARE * trayBody().height, "add"};
  if (asInquiry) {
    jot->setSaved(true);
    _childIds.insert(record->id);
    showChildDotFromFlags();
  } else {
    jot->autoFocus();
  }
  arrangeChild();
}

// A tray has one photo group for all its photos: the first record creates the group and later ones
// are added to it. Stored records then load their images, while a new one gets a placeholder and
// the controller is asked to add the photo.
void TrayComponent::addPixies(const std::shared_ptr<vODataObject>& record, bool asInquiry) {
  if (!record || !_childContainer) return;
  if (_layerIndex < 0) {
    DebugLog::log("TrayComponent: a photo group needs a tray inside a layer");
    return;
  }
  _childContainer->setVisible(true);
  if (!_pix) {
    _hasPixies = false;
    _pix = OsselPoolManager::getInstance().getPixie();
    hookPixie(_pix);
    _pix->setLayerIndex(_layerIndex);
    _pix->setParentId(_data ? _data->id : -1);
    _pix->setRegionId(_regionId);
    _pix->setParentTray(this);
    _pix->setHasParentScroll(_isScrolling);
    _pix->setType(Config::UNIT_TYPE_PIX);
    _pix->setOrderType(ORDER_PIXIE);
    _childLists.push_back(_pix);
  }
  // setVisibleBand() may have taken the group off the display list while it was out of sight, so
  // it is put back before it receives data.
  if (_pix->parent() != _childContainer.get()) _childContainer->addChild(_pix);
  _pixiesCount = 1;
  showChildDotFromFlags();
  _pix->addData(record);
  _currentEditedObject = {Config::UNIT_TYPE_PIX, OsselConfig::THUMB_SMALL * Config::scaleWidth, "add"};
  if (asInquiry) {
    _pix->populateImages();
    return;
  }
  _pix->addPlaceholder();
  if (auto* owner = trayController()) owner->addPixie(_layerIndex);
}

void TrayComponent::amendPixie(const std::shared_ptr<vODataObject>& record) {
  if (!_pix || !record) return;
  _pix->addData(record);
  _pix->addPlaceholder();
  if (auto* owner = trayController()) owner->addPixie(_layerIndex);
}

// The caller gets a new record made from a clone, not the object the group itself works with.
std::shared_ptr<vODataObject> TrayComponent::getPixieData() const {
  if (!_pix || !_pix->data()) return nullptr;
  return std::make_shared<vODataObject>(_pix->data()->clone());
}

void TrayComponent::hookSnippet(const std::shared_ptr<SnippetComponentOssel>& snippet) {
  // The snippet holds its listeners, so a shared pointer inside them would form a cycle and keep
  // the snippet alive for good. The weak one avoids that.
  const std::weak_ptr<SnippetComponentOssel> weak = snippet;
  snippet->addEventListener(ComponentEvents::COMPONENT_DELETE, [this, weak](Event&) {
    if (auto item = weak.lock()) removeItem(item);
  });
  snippet->addEventListener(ComponentEvents::COMPONENT_SAVED_PRICE, [this](Event&) { onSnippetPriceSaved(); });
  snippet->addEventListener(ComponentEvents::COMPONENT_SAVED, [this, weak](Event&) {
    if (auto item = weak.lock()) onItemSaved(item);
  });
  snippet->addEventListener(ComponentEvents::COMPONENT_SNIP_SELECTION,
                            [this](Event&) { showTally(childrenShown() ? selectionTotal() : 0); });
}

void TrayComponent::hookJot(const std::shared_ptr<JotComponentOssel>& jot) {
  const std::weak_ptr<JotComponentOssel> weak = jot;
  jot->addEventListener(ComponentEvents::COMPONENT_DELETE, [this, weak](Event&) {
    if (auto item = weak.lock()) removeItem(item);
  });
  jot->addEventListener(ComponentEvents::COMPONENT_SAVED, [this, weak](Event&) {
    if (auto item = weak.lock()) onItemSaved(item);
  });
  // The flag is shared by all runs of the listener and lets only the first pass. setVisibleBand()
  // takes jots off the stage and puts them back while scrolling, and without the flag each return
  // would lay the list out again.
  auto fired = std::make_shared<bool>(false);
  jot->addEventListener(Event::ADDED_TO_STAGE, [this, weak, fired](Event& event) {
    auto item = weak.lock();
    // Compares the target so that an event raised by a part inside the jot is not taken for the
    // jot's own.
    if (!item || *fired || event.target() != item.get()) return;
    *fired = true;
    _currentEditedObject = {Config::UNIT_TYPE_NUGGET, item->height() + ITEM_MARGIN_SHARE * trayBody().height, "add"};
    arrangeChild();
  });
}

void TrayComponent::hookPixie(const std::shared_ptr<PixieComponentOssel>& pixie) {
  const std::weak_ptr<PixieComponentOssel> weak = pixie;
  pixie->addEventListener(ComponentEvents::COMPONENT_SAVED, [this, weak](Event&) {
    if (auto item = weak.lock()) onItemSaved(item);
  });
  pixie->addEventListener(ComponentEvents::COMPONENT_DELETE, [this, weak](Event&) {
    if (auto item = weak.lock()) removeItem(item);
  });
  pixie->addEventListener(ComponentEvents::COMPONENT_VERTICAL_CHANGE, [this, weak](Event& event) {
    auto item = weak.lock();
    if (!item || event.target() != item.get()) return;
    const double reported = event.data().is_number() ? event.data().get<double>() : item->height();
    // The cast cuts off the fraction, so a reported 120.7 is passed on as 120.
    _currentEditedObject = {Config::UNIT_TYPE_PIX, static_cast<double>(static_cast<long long>(reported)), "add"};
    arrangeChild();
  });
}

void TrayComponent::onItemSaved(const std::shared_ptr<Component>& item) {
  const auto record = itemRecord(*item);
  _currentEditedObject.type = item->type();
  // A new item has its stored id by now, so adding the same record again is refused from here on.
  if (record && record->id > -1) _childIds.insert(record->id);
  switch (item->type()) {
    case Config::UNIT_TYPE_NUGGET:
      _jotCount = 1;
      _currentEditedObject.height = item->height();
      break;
    case Config::UNIT_TYPE_SNIPPET:
      _snippetCount = 1;
      _currentEditedObject.height = item->height();
      break;
    case Config::UNIT_TYPE_PIX:
      _pixiesCount = 1;
      _hasPixies = true;
      _currentEditedObject.height = _pix ? _pix->getBgHeight() : item->height();
      break;
    default:
      break;
  }
  _childDot->setVisible(true);
  checkEntryDotTutorial();
  // The kind of child is stored only if the saved record names this tray as its parent.
  if (record && _data && record->parentId == _data->id) {
    if (auto* owner = trayController()) owner->updateChildType(item->type());
  }
  _currentEditedObject.action = "listOnly";
  dispatchVerticalChange(true);
}

// The record keeps the sum of all snippets, while the tally shows only the enabled ones: prices of
// 10 (enabled) and 5 (disabled) store 15 and show 10.
void TrayComponent::onSnippetPriceSaved() {
  if (!_data) return;
  _data->price = snippetTotal();
  showTally(selectionTotal());
  if (auto* owner = trayController()) owner->updatePrice(_data);
}

void TrayComponent::removeItem(const std::shared_ptr<Component>& item) {
  const auto found = std::find(_childLists.begin(), _childLists.end(), item);
  // An item that is not in the list is left alone, so a second delete event for the same item has
  // no effect.
  if (found == _childLists.end()) return;
  const auto record = itemRecord(*item);
  const int type = item->type();
  if (record && (type == Config::UNIT_TYPE_SNIPPET || type == Config::UNIT_TYPE_NUGGET)) _childIds.erase(record->id);
  // The type and height are read before the item goes back to its pool, because the view may be
  // reset there.
  _currentEditedObject = {type == Config::UNIT_TYPE_PIX ? Config::UNIT_TYPE_PIX : (record ? record->typeId : type),
                          type == Config::UNIT_TYPE_PIX && _pix ? _pix->height() : item->height(), "delete"};
  _childLists.erase(found);
  item->removeFromParent();
  auto& pools = OsselPoolManager::getInstance();
  // The item has already left the list, so its price no longer counts in the new total.
  if (type == Config::UNIT_TYPE_SNIPPET && _data) _data->price = snippetTotal();
  updateChildType();
  if (_childLists.empty()) _childAreaHeight = 0;
  if (type == Config::UNIT_TYPE_SNIPPET) {
    pools.returnSnippet(std::dynamic_pointer_cast<SnippetComponentOssel>(item));
  } else if (type == Config::UNIT_TYPE_NUGGET) {
    pools.returnJot(std::dynamic_pointer_cast<JotComponentOssel>(item));
  } else if (type == Config::UNIT_TYPE_PIX) {
    // These are the listeners set by hookPixie(). They are removed before the group enters the
    // pool, so that events from its next use do not come to this tray.
    item->removeEventListeners(ComponentEvents::COMPONENT_SAVED);
    item->removeEventListeners(ComponentEvents::COMPONENT_DELETE);
    item->removeEventListeners(ComponentEvents::COMPONENT_VERTICAL_CHANGE);
    pools.returnPixie(std::dynamic_pointer_cast<PixieComponentOssel>(item));
    _pix = nullptr;
  }
  arrangeChild();
}

// Counts what is left in the list and removes a kind's code from the record once its last item is
// gone; a kind still present keeps its code. The controller is told to update the data in either
// case.
void TrayComponent::updateChildType() {
  if (!_data) return;
  int snippets = 0;
  int jots = 0;
  int pixies = 0;
  for (const auto& item : _childLists) {
    snippets += item->type() == Config::UNIT_TYPE_SNIPPET ? 1 : 0;
    jots += item->type() == Config::UNIT_TYPE_NUGGET ? 1 : 0;
    pixies += item->type() == Config::UNIT_TYPE_PIX ? 1 : 0;
  }
  if (snippets == 0) {
    _snippetCount = 0;
    removeCode(*_data, Config::UNIT_TYPE_SNIPPET);
  }
  if (jots == 0) {
    _jotCount = 0;
    removeCode(*_data, Config::UNIT_TYPE_NUGGET);
  }
  if (pixies == 0) {
    _pixiesCount = 0;
    _hasPixies = false;
    removeCode(*_data, Config::UNIT_TYPE_PIX);
  }
  if (controller()) controller()->updateData();
}

void TrayComponent::arrangeChild() {
  // During addChildrenList() the call returns at once; the single arrangement follows at the end
  // of that method.
  if (!_childContainer || _deferArrangement) return;
  _childContainer->setVisible(true);
  // An item not stored yet stands after the stored ones of its kind: the store gives it
  // an id above theirs, so that is where it stays when the tray is filled again.
  sortItems(_childLists, [](const Component& item) {
    const int id = itemId(item);
    return id < 0 ? std::numeric_limits<int>::max() : id;
  });
  layoutItems();
  // The tally adds up the shown snippets; a closed tray keeps showing its stored price.
  if (_asSettings) {
    showTally(0);
  } else {
    showTally(childrenShown() && !_childLists.empty() ? selectionTotal() : (_data ? _data->price : 0));
  }
  // Sent without bubbling, so it is meant for listeners on the tray itself. The saves send a
  // bubbling one of their own.
  dispatchVerticalChange(false);
}

// Each call flips the sign of _sortIndex and so switches between two orders: by id or by label, in
// both cases within each kind. Ids are compared as text here, which puts 10 before 9. The next
// arrangeChild() brings back the numeric order.
void TrayComponent::swipeAndSort() {
  if (_childLists.empty()) return;
  _sortIndex = -_sortIndex;
  if (_sortIndex > 0) {
    sortItems(_childLists, [](const Component& item) { return std::to_string(itemId(item)); });
  } else {
    sortItems(_childLists, [](const Component& item) { return item.labelString(); });
  }
  layoutItems();
  dispatchVerticalChange(false);
}

// Stacks the items from the top, each starting where the one before ends: heights of 70, 70 and
// 120 put them at 0, 70 and 140 and make the area 260 high. Photo groups and jots line up with the
// right edge of the tray body, other items with that of the bar.
void TrayComponent::layoutItems() {
  const Rectangle body = trayBody();
  double h = 0;
  for (const auto& item : _childLists) {
    // Brings back items that setVisibleBand() had taken off the display list, so after a layout
    // all of them are attached again.
    if (item->parent() != _childContainer.get()) _childContainer->addChild(item);
    if (item->type() == Config::UNIT_TYPE_PIX && _pix) {
      item->relocate(body.right() - _pix->getBgWidth(), h);
      h += _pix->getBgHeight();
    } else if (item->type() == Config::UNIT_TYPE_NUGGET) {
      auto* jot = dynamic_cast<JotComponentOssel*>(item.get());
      item->relocate(body.right() - item->width(), h);
      h += jot != nullptr ? jot->getCorrectHeight() : item->height();
    } else {
      item->relocate(_trayWidth - item->width(), h);
      h += item->height();
    }
  }
  _childContainer->setY(_trayHeight);
  // getMinimalHeight() adds this to the bar, so it must match the places just given.
  _childAreaHeight = h;
}

void TrayComponent::dispatchVerticalChange(bool bubbles) {
  dispatchEventWith(ComponentEvents::COMPONENT_VERTICAL_CHANGE, bubbles, _currentEditedObject.toValue());
}

void TrayComponent::returnItemsToPools() {
  auto& pools = OsselPoolManager::getInstance();
  // The list is emptied before any item is touched. If an item sends a delete event during its
  // reset or removal, removeItem() no longer finds it and does nothing.
  const auto items = std::move(_childLists);
  _childLists.clear();
  for (const auto& item : items) {
    item->reset();
    item->removeFromParent();
    switch (item->type()) {
      case Config::UNIT_TYPE_SNIPPET:
        pools.returnSnippet(std::dynamic_pointer_cast<SnippetComponentOssel>(item));
        break;
      case Config::UNIT_TYPE_NUGGET:
        pools.returnJot(std::dynamic_pointer_cast<JotComponentOssel>(item));
        break;
      case Config::UNIT_TYPE_PIX:
        pools.returnPixie(std::dynamic_pointer_cast<PixieComponentOssel>(item));
        break;
      default:
        DebugLog::log("TrayComponent: dropping a child of type " + std::to_string(item->type()));
        break;
    }
  }
}

// ---- tutorials ----

bool TrayComponent::tutorialDue(const char* key) const { return OsselConfig::hasTutorial && intSetting(key) == 0; }

// Only the tray's origin is converted to stage coordinates. The offsets and sizes are used as
// given, so they have to be in stage units already.
Rectangle TrayComponent::stageRect(double dx, double dy, double width, double height) const {
  const Point origin = localToGlobal({0, 0});
  return {origin.x + dx, origin.y + dy, width, height};
}

// Without an entry for the id the request still goes out, with an empty texture name.
void TrayComponent::requestTutorial(const char* key, std::int32_t id, const Rectangle& area, bool withTray) {
  const OsselConfig::TutorialEntry* entry = OsselConfig::getTutorialDataById(id);
  TutorialRequest request;
  request.id = id;
  request.rectangle = area;
  request.texturename = entry != nullptr ? entry->source : "";
  request.offsetX = 0;
  // shared_from_this() requires that the tray is owned by a shared pointer at this moment.
  if (withTray) request.trayComponent = std::static_pointer_cast<TrayComponent>(shared_from_this());
  model()->broadcastAction(ModelEvents::GLOBAL_SHOW_TUTORIAL, key, request);
}

// Works in two stages: while the first tutorial is due, only that one is considered; once it is
// done, the active-tab tutorial follows for a tray that has been saved.
void TrayComponent::onShowAddTabTutorial() {
  if (_asSettings || !OsselConfig::hasTutorial || stage() == nullptr || !_isSelected) return;
  if (intSetting("helpTabTutorial") == 0) {
    const bool listsChildren = _data && _data->childTypes && !_data->childTypes->empty();
    // Only the first tray shows it. A tray whose record lists children also waits until they have
    // been laid out and take up height.
    if (_trayArrayIndex != 0 || (listsChildren && _childAreaHeight <= 0)) return;
    requestTrayTutorial();
    return;
  }
  if (intSetting("helpActiveTabTutorial") != 0 || !_isSaved) return;
  // The tray may be destroyed or reused during the delay. The weak pointer covers the first case
  // and the generation number the second.
  const std::weak_ptr<DisplayObject> weak = shared_from_this();
  const std::uint64_t use = _generation;
  QuorAnimator::delayedCall(ACTIVE_TAB_TUTORIAL_CALL, [weak, use] {
    auto self = std::static_pointer_cast<TrayComponent>(weak.lock());
    if (!self || self->_generation != use || self->stage() == nullptr) return;
    const double total = self->width();
    self->requestTutorial("helpActiveTabTutorial", OsselConfig::TUTORIAL_ID_ACTIVETAB,
                          self->stageRect(-0.04 * total, -0.35 * self->_trayHeight, 1.1 * self->_trayWidth,
                                          1.7 * self->_trayHeight), false);
  }, 0.2);
}

void TrayComponent::requestTrayTutorial() {
  if (_asSettings || !tutorialDue("helpTabTutorial") || stage() == nullptr) return;
  // The area reaches equally far above and below the bar: for a bar 70 high it starts 21 above, is
  // 112 high and ends 21 below.
  requestTutorial("helpTabTutorial", OsselConfig::TUTORIAL_ID_EDITTAB,
                  stageRect(-0.04 * width(), -0.3 * _trayHeight, 1.1 * _trayWidth, 1.6 * _trayHeight), true);
}

// Asks only when the tray has children, the first tutorial is recorded as 1 and this one is still
// at 0, so the two do not appear together.
void TrayComponent::tryTutorialActiveTab() {
  if (_asSettings || !OsselConfig::hasTutorial || stage() == nullptr || !hasChildrenOfTypes()) return;
  if (intSetting("helpTabTutorial") != 1 || intSetting("helpActiveTabTutorial") != 0) return;
  requestTutorial("helpActiveTabTutorial", OsselConfig::TUTORIAL_ID_ACTIVETAB,
                  stageRect(-0.05 * width(), -0.3 * height(), 1.1 * _trayWidth, 1.6 * _trayHeight), false);
}

bool TrayComponent::hasDeleteTutorial() {
  if (_asSettings || !DeleteHelp::isDue()) return true;
  DeleteHelp::ask(model(), stageRect(-0.04 * width(), -0.35 * _trayHeight, 1.1 * _trayWidth, 1.7 * _trayHeight));
  return false;
}

// Does not check here whether the tutorial is due, so each call on a Settings tray sends the
// request.
void TrayComponent::checkInfobaseTutorial() {
  if (!_asSettings) return;
  requestTutorial("infobaseTutorial", OsselConfig::TUTORIAL_ID_INFOBASE,
                  stageRect(-0.05 * width(), -0.3 * _trayHeight, 1.1 * _trayWidth, 1.6 * _trayHeight), true);
}

void TrayComponent::checkSubTabDotTutorial() {
  if (_asSettings || !_subTabDot || !_subTabDot->visible() || stage() == nullptr) return;
  // The tutorials follow one another: this one waits until the two before it are recorded as 1.
  if (!OsselConfig::hasTutorial || intSetting("helpTabTutorial") != 1 || intSetting("helpActiveTabTutorial") != 1 ||
      intSetting("subTabDotTutorial") != 0) {
    return;
  }
  const Rectangle dot = _subTabDot->getBounds(nullptr);
  // The area is 1.5 times the dot and shares its centre: a dot 20 wide at x 100 gives a width of
  // 30 that starts at 110 - 15 = 95.
  const double w = TUTORIAL_DOT_GROWTH * dot.width;
  const double h = TUTORIAL_DOT_GROWTH * dot.height;
  requestTutorial("subTabDotTutorial", OsselConfig::TUTORIAL_ID_TABDOT,
                  {dot.x + dot.width / 2 - w / 2, dot.y + dot.height / 2 - h / 2, w, h}, false);
}

// Follows the same conditions as the sub-tab dot's tutorial, with its own key, so either of the
// two may come first. onItemSaved() calls it after showing the dot, whose bounds give the area.
void TrayComponent::checkEntryDotTutorial() {
  if (_asSettings || !_childDot || stage() == nullptr) return;
  if (!OsselConfig::hasTutorial || intSetting("helpTabTutorial") != 1 || intSetting("helpActiveTabTutorial") != 1 ||
      intSetting("nuggetDotTutorial") != 0) {
    return;
  }
  const Rectangle dot = _childDot->getBounds(nullptr);
  const double w = TUTORIAL_DOT_GROWTH * dot.width;
  const double h = TUTORIAL_DOT_GROWTH * dot.height;
  requestTutorial("nuggetDotTutorial", OsselConfig::TUTORIAL_ID_ENTRYDOT,
                  {dot.x + dot.width / 2 - w / 2, dot.y + dot.height / 2 - h / 2, w, h}, false);
}

}  // namespace ossel
