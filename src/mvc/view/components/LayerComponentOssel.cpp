/*
 * Fills a vertical list with pooled trays and keeps a button bar and a shadow fitted to it.
 * setTrayDataList() hands the records to fillList(), which sets up one tray per record, registers
 * it with the controller and then calls arrangeBottomButtons(). That sizes the scroller to its
 * content and, once data is set, goes on to updateGlobalSpecs(), which limits the height, redraws
 * the shadow and reports the result to the parents. The layer's data, index and sub-layer flag
 * must be set before the list, because they are copied into the trays. Sorting, scrolling and the
 * shadow all work from the same display list.
 */
#include "mvc/view/components/LayerComponentOssel.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "configurations/ComponentEvents.h"
#include "configurations/Config.h"
#include "configurations/ModelEvents.h"
#include "configurations/OsselConfig.h"
#include "manager/OsselPoolManager.h"
#include "mvc/controller/LayerComponentOsselController.h"
#include "mvc/model/vODataObject.h"
#include "mvc/view/components/TrayComponent.h"
#include "platform/display/Button.h"
#include "platform/display/Image.h"
#include "platform/display/Quad.h"
#include "platform/display/Sprite.h"
#include "platform/ui/ScrollContainer.h"
#include "utils/MyResource.h"

namespace ossel {
namespace {

// Both arrays share one order, which PLUS_BUTTON (0) and GALLERY_BUTTON (3) index and which sets
// the places from left to right. Reorder them together with those constants.
constexpr std::array<const char*, LayerComponentOssel::ADD_BUTTON_COUNT> ADD_BUTTON_TEXTURES = {
    "add_tray", "add_snip", "add_jot", "add_gallery", "add_camera"};
constexpr std::array<const char*, LayerComponentOssel::ADD_BUTTON_COUNT> ADD_BUTTON_NAMES = {
    "plusBtn", "snippetBtn", "jotBtn", "pixBtn", "cameraBtn"};
constexpr double SNIPPET_BASE_WIDTH = 457.5;
constexpr double GAP_SHARE = 0.7;
constexpr double OVERLAP_SHARE = 0.22;
constexpr double CUT_SHARE = 0.05;
// The list's shadow: 12 points away at 0.72 radians, black at a quarter.
constexpr double SHADOW_DISTANCE = 12;
// Split by cosine and sine, this gives about 9.0 points to the right and 7.9 down.
constexpr double SHADOW_ANGLE = 0.72;
constexpr double SHADOW_ALPHA = 0.25;
constexpr double SHADOW_FRINGE = 2;

// Returns the width before scaling; the caller multiplies it by the scale. The constant serves
// when the layout lacks the entry.
double snippetBaseWidth() {
  const Value& layout = OsselConfig::trayConfigObject;
  if (layout.is_object() && layout.contains("snippetBg") && layout["snippetBg"].contains("baseWidth")) {
    return layout["snippetBg"]["baseWidth"].get<double>();
  }
  return SNIPPET_BASE_WIDTH;
}

// Measures a newly fetched picture of the default tray, so it works before the list holds a tray.
double trayPictureWidth() {
  auto tray = MyResource::getInstance().getImage(TrayComponent::DEFAULT_SKIN);
  return tray->width() * Config::scaleWidth;
}

double trayBodyHeight() {
  return OsselConfig::actualTrayArea ? OsselConfig::actualTrayArea->height : 70.5 * Config::scaleWidth;
}

}  // namespace

LayerComponentOssel::LayerComponentOssel(std::shared_ptr<IModel> model) : Component(std::move(model)) {
  // The subscription starts before initialize(), so an action can arrive while there is no
  // controller; onModelAction() drops it then.
  _modelSubscription.listen(this->model(), [this](const std::string& action, const std::string&, const std::any&) {
    onModelAction(action);
  });
}

LayerComponentOssel::~LayerComponentOssel() = default;

LayerComponentOsselController* LayerComponentOssel::layerController() const {
  return dynamic_cast<LayerComponentOsselController*>(controller().get());
}

void LayerComponentOssel::initialize() {
  auto controller = std::make_shared<LayerComponentOsselController>(model());
  controller->setView(this);
  setController(controller);
  buildContainers();
  buildAddBar();
  arrangeBottomButtons();
  // The controller is attached first but initialized last, when the list and the buttons exist.
  controller->initialize();
}

void LayerComponentOssel::buildContainers() {
  _protector = addChild(std::make_shared<Quad>(10, 10, 0x000000));
  _protector->setName("protector");
  _protector->setAlpha(0);
  // Added after the protector, so the list and the buttons lie above it and get the touches first.
  _container = addChild(std::make_shared<Sprite>());

  // The list's drop shadow: the two bands it casts to the right and below, drawn
  // behind the list. Scrolling moves only the list's content, so the shadow costs
  // no more than two rectangles per frame, however long the list.
  _listShadow = _container->addChild(std::make_shared<Sprite>());
  _listShadow->setName("listShadow");
  _listShadow->setTouchable(false);
  _shadowColumn = _listShadow->addChild(std::make_shared<Quad>(1, 1, 0x000000));
  _shadowBottom = _listShadow->addChild(std::make_shared<Quad>(1, 1, 0x000000));
  // A fainter fringe outside each band softens its edge, as the blur of a drop shadow does.
  _shadowColumnEdge = _listShadow->addChild(std::make_shared<Quad>(1, 1, 0x000000));
  _shadowBottomEdge = _listShadow->addChild(std::make_shared<Quad>(1, 1, 0x000000));
  _shadowColumnEdge->setAlpha(0.5);
  _shadowBottomEdge->setAlpha(0.5);
  // This multiplies with the fringes' own alpha: the bands show at 0.25 and the fringes at 0.125.
  _listShadow->setAlpha(SHADOW_ALPHA);

  _scrollContainer = _container->addChild(std::make_shared<ScrollContainer>());
  _scrollContainer->setName(SCROLL_CONTAINER_NAME);
  _scrollContainer->setHorizontalScrollPolicy(ScrollPolicy::Off);
  _scrollContainer->setVerticalScrollPolicy(ScrollPolicy::Off);
  _scrollContainer->setSize(0.4 * Config::appBounds.width, 0.3 * Config::appBounds.height);
  // Invisible, but its height counts: updateGlobalSpecs() reads it as the height of the list.
  // fillList() changes its width and leaves the height alone.
  _scrollBg = _scrollContainer->addContent(std::make_shared<Quad>(10, 10, 0x000000));
  _scrollBg->setAlpha(0);
  _childContainer = _scrollContainer->addContent(std::make_shared<Sprite>());
  _childContainer->setName(TRAY_CONTAINER_NAME);
  // Scrolling moves the end of the last tray within the view, and the shadow has to end with it.
  _scrollContainer->addEventListener(ScrollContainer::SCROLL, [this](Event&) { shapeListShadow(); });
}

void LayerComponentOssel::shapeListShadow() {
  if (!_listShadow) return;
  double contentBottom = 0;
  if (!_trayDisplayList.empty()) {
    const auto& last = _trayDisplayList.back();
    // The bottom of the last tray as seen in the view, so the display list must run from top to
    // bottom. With y 600, height 80 and a scroll of 200 it is 480, which a view 400 high then cuts
    // to 400.
    contentBottom = last->y() + last->getMinimalHeight() - _scrollContainer->verticalScrollPosition();
  }
  const double top = _scrollContainer->y();
  const double bottom = std::clamp(contentBottom, 0.0, _scrollContainer->viewHeight());
  const double width = trayPictureWidth();
  const double dx = SHADOW_DISTANCE * std::cos(SHADOW_ANGLE);
  const double dy = SHADOW_DISTANCE * std::sin(SHADOW_ANGLE);
  // A list no taller than the shadow's downward offset casts none; this also covers an empty list,
  // whose bottom is 0.
  _listShadow->setVisible(bottom > dy);
  if (bottom <= dy) return;
  // Writes a position or size only if it differs, so a scroll step that leaves the shadow's shape
  // alone does not touch the quads.
  const auto place = [](Quad& band, double x, double y, double w, double h) {
    if (band.x() != x || band.y() != y) band.setPosition(x, y);
    if (band.quadWidth() != w || band.quadHeight() != h) band.setSize(w, h);
  };
  // The four pieces touch without overlapping, since an overlap would show as a darker patch. The
  // column begins at the list's right edge and runs down to the lower edge of the bottom band,
  // which itself stops where the column starts. The fringes meet in the same way, further out by
  // the shadow's offset.
  place(*_shadowColumn, width, top + dy, dx, bottom);
  place(*_shadowBottom, dx, top + bottom, width - dx, dy);
  place(*_shadowColumnEdge, width + dx, top + dy + SHADOW_FRINGE, SHADOW_FRINGE, bottom);
  place(*_shadowBottomEdge, dx + SHADOW_FRINGE, top + bottom + dy, width - SHADOW_FRINGE, SHADOW_FRINGE);
}

void LayerComponentOssel::buildAddBar() {
  _bottomContainer = _container->addChild(std::make_shared<Sprite>());
  _bottomContainer->setName("bottomContainer");
  auto& resource = MyResource::getInstance();
  for (int index = 0; index < ADD_BUTTON_COUNT; ++index) {
    auto texture = resource.getImage(ADD_BUTTON_TEXTURES.at(index))->texture();
    auto button = std::make_shared<Button>(std::move(texture));
    button->setName(ADD_BUTTON_NAMES.at(index));
    button->setScale(Config::scaleWidth);
    _addButtons.at(index) = std::move(button);
  }
  _bottomBackdrop = _bottomContainer->addChild(
      std::make_shared<Quad>(0.4 * Config::appBounds.width, _addButtons.at(PLUS_BUTTON)->height(), 0x000000));
  _bottomBackdrop->setAlpha(0);
  for (const auto& button : _addButtons) _bottomContainer->addChild(button);
  // The bar covers the list's last 0.22 button heights: 22 for a button of 100.
  _bottomContainerOffsetY = OVERLAP_SHARE * addButtonHeight();
  layoutAddBar();
}

// Centres the buttons in a box whose right edge is that of the tray picture. At scale 1, five
// buttons of 60 in the box of 457.5 leave 157.5; a fifth of that times 0.7 gives gaps of 22.05.
// The row is then 388.2 wide and starts 34.65 inside the box.
void LayerComponentOssel::layoutAddBar() {
  const double boxWidth = snippetBaseWidth() * Config::scaleWidth;
  double buttonsWidth = 0;
  for (const auto& button : _addButtons) buttonsWidth += button->width();
  const double gap = (boxWidth - buttonsWidth) / ADD_BUTTON_COUNT * GAP_SHARE;
  const double rowWidth = buttonsWidth + (ADD_BUTTON_COUNT - 1) * gap;
  const double boxLeft = trayPictureWidth() - boxWidth;
  _bottomBackdrop->setPosition(boxLeft, 0);
  double x = boxLeft + (boxWidth - rowWidth) / 2;
  for (const auto& button : _addButtons) {
    button->setPosition(x, 0);
    x += button->width() + gap;
  }
  _bottomContainer->setY(_scrollContainer->y() + _scrollContainer->viewHeight() - _bottomContainerOffsetY);
}

// Needs the buttons, so it may be called only after buildAddBar().
double LayerComponentOssel::addButtonHeight() const { return _addButtons.at(PLUS_BUTTON)->height(); }
double LayerComponentOssel::galleryButtonHeight() const { return _addButtons.at(GALLERY_BUTTON)->height(); }

// A hidden bar is taken off its parent but kept in the member, so the parent tells whether it is
// shown.
bool LayerComponentOssel::hasAddBar() const { return _bottomContainer && _bottomContainer->parent() == _container.get(); }

double LayerComponentOssel::stageHeight() const { return Config::appBounds.height; }

void LayerComponentOssel::reset() {
  // With -1 the first sortTray() of the next use flips to 1 and sorts by id.
  _sortIndex = -1;
  _layerIndex = -1;
  _asSubLayer = false;
  _trayDataList.clear();
  // This drops the layer's own references; it is the controller's reset below that hands the trays
  // back to the pool.
  _trayDisplayList.clear();
  if (controller()) controller()->reset();
  _maxContainerHeight = 0;
  // Without height the protector of an idle layer holds back no touches.
  if (_protector) _protector->setSize(_protector->quadWidth(), 0);
  if (_scrollContainer) _scrollContainer->scrollToPosition(0, 0, 0);
}

void LayerComponentOssel::onUpdate() {
  if (controller()) controller()->onUpdate();
}

void LayerComponentOssel::setSleep(bool sleep) {
  _sleep = sleep;
  if (controller()) controller()->setSleep(sleep);
}

// Set the data before the tray list: the placeholder, the add bar and the trays' region are
// derived from it.
void LayerComponentOssel::setData(std::shared_ptr<vODataObject> data) {
  _data = std::move(data);
  if (auto* owner = layerController()) owner->configureButtons();
}

void LayerComponentOssel::onModelAction(const std::string& action) {
  auto* owner = layerController();
  if (owner == nullptr) return;
  if (action == ModelEvents::LOADER_DATA_UPDATE) {
    owner->allowPixiePress();
  } else if (action == ModelEvents::RURARUD_WHEEL_ACTIVATED) {
    owner->cancelSearchDescent();
  }
}

// ---- filling ----

void LayerComponentOssel::setTrayDataList(const UnitList& trays) {
  _trayDataList = trays;
  // Works on a copy, so the placeholder made for an empty list does not enter trayDataList().
  UnitList records = trays;
  const bool namingMode = records.empty();
  if (namingMode) {
    auto placeholder = std::make_shared<vODataObject>();
    placeholder->domainId = _data ? _data->domainId : -1;
    placeholder->name = TrayComponent::EMPTY_NAME;
    placeholder->parentId = _asSubLayer && _data ? _data->id : 0;
    placeholder->typeId = Config::UNIT_TYPE_CONCEPT;
    records.push_back(std::move(placeholder));
  }
  // Settings have no add bar. It is put in or taken out before the filling, because the
  // arrangement at the filling's end measures the layer's height.
  showAddBar(!(_data && OsselConfig::isSettings(_data->domainId)));
  fillList(records, namingMode);
}

void LayerComponentOssel::showAddBar(bool show) {
  if (!_bottomContainer) return;
  if (show) {
    _container->addChild(_bottomContainer);
  } else {
    _bottomContainer->removeFromParent();
  }
}

void LayerComponentOssel::fillList(const UnitList& records, bool namingMode) {
  auto* owner = layerController();
  auto& pools = OsselPoolManager::getInstance();
  _trayDisplayList.clear();
  const std::int32_t layerRecordId = _data ? _data->id : -1;
  std::shared_ptr<TrayComponent> previous;
  double y = 0;
  // The trays are stacked once, after the last is in, and the list measures its
  // content once, when the layer has been laid out: the filling takes one pass over
  // the trays, however many sizes the layout sets meanwhile.
  std::optional<ScrollContainer::ValidationHold> measureOnce;
  // Held in an optional so that the hold can be ended before the function returns.
  measureOnce.emplace(*_scrollContainer);
  if (owner) owner->holdArrangement(true);
  // No tray has this width, so the first one sets the list's width; later trays set it again only
  // if theirs differs.
  double listWidth = -1;
  for (std::size_t index = 0; index < records.size(); ++index) {
    const auto& record = records[index];
    if (!record) continue;
    auto tray = pools.getTray();
    // The index is the record's place in the list, and skipped null records still count: for a,
    // null, b the trays get 0 and 2.
    tray->setTrayArrayIndex(static_cast<int>(index));
    tray->configureShadows(previous.get());
    if (const double width = tray->getTotalWidth(); width != listWidth) {
      listWidth = width;
      _scrollContainer->setWidth(width);
      _scrollBg->setSize(width, _scrollBg->quadHeight());
    }
    tray->setPosition(0, y);
    // Advances by the minimal height, so the trays are placed as if none were opened.
    y += tray->getMinimalHeight();

    // The tray gets a clone, so what it changes in its data does not alter the record in the list.
    tray->setData(std::make_shared<vODataObject>(record->clone()));
    tray->setBgSkin(TrayComponent::sliceTexture(TrayComponent::SKIN_PREFIX, record->domainId));
    tray->setAsSubTray(_asSubLayer);
    if (_asSubLayer) {
      tray->setRegionId(layerRecordId);
      tray->setParentIdIfSubTray(layerRecordId);
    } else {
      tray->setRegionId(0);
    }
    tray->setLayerIndex(_layerIndex);
    tray->setSleep(false);
    tray->setAsSettings(OsselConfig::isSettings(record->domainId));

    _trayDisplayList.push_back(tray);
    // Comes after the data, the skin and the sub-tray settings, which the tray should have when it
    // shows its record.
    tray->applyData();
    tray->setSelected(false);
    // Inserted at the bottom, so each tray is drawn over the one that follows it in the list.
    _childContainer->addChildAt(tray, 0);
    if (owner) owner->addTray(tray);
    // The placeholder is unsaved and opens for typing at once. Existing trays count as saved, and
    // a single one is selected without a touch.
    if (namingMode && index == 0) {
      tray->setSaved(false);
      if (_asSubLayer) tray->data()->parentId = layerRecordId;
      tray->autoFocus();
    } else {
      tray->setSaved(true);
      if (records.size() == 1) {
        tray->setSelected(true);
        if (owner) owner->setSelectedTray(tray);
      }
    }
    tray->normalizeSubTabButton();
    previous = tray;
  }
  if (owner) owner->holdArrangement(false);
  arrangeBottomButtons();
  // Ends the hold after the arrangement and before the search selection, so the selection works on
  // a measured list.
  measureOnce.reset();
  if (OsselConfig::searchMode && owner) owner->selectOnSearchMode();
}

// ---- the add bar and the height ----

void LayerComponentOssel::arrangeBottomButtons() {
  if (!_scrollContainer) return;
  _protector->setSize(_scrollContainer->viewWidth(), _protector->quadHeight());
  // At least 1, so a list without content does not give the scroller a height of zero.
  _scrollContainer->setHeight(std::max(1.0, _childContainer->height()));
  _scrollContainer->readjustLayout();
  // Without data the list is sized but nothing is reported, as happens when initialize() calls
  // this.
  if (!_data) return;
  const bool settings = OsselConfig::isSettings(_data->domainId);
  for (const auto& button : _addButtons) button->setVisible(!settings);
  if (!settings) _bottomContainer->setY(_scrollContainer->y() + _scrollContainer->viewHeight() - _bottomContainerOffsetY);
  updateGlobalSpecs();
}

// Limits the list in steps, and the order matters because height() includes the sizes set just
// before. Take a limit and a stage of 1000, the layer at y 0, and a bar and button of 100. A list
// of 950 first passes the limit test and is set to 950, which puts the bar's bottom at 1050. The
// stage test then cuts the list to 1000 - 100 - 5 = 895, and the bar ends at 995.
void LayerComponentOssel::updateGlobalSpecs() {
  if (!_scrollContainer) return;
  const double maxHeight = OsselConfig::maxLayerHeight > 0 ? OsselConfig::maxLayerHeight : stageHeight();
  const double barHeight = _bottomContainer->height();
  const double buttonHeight = addButtonHeight();
  const double listHeight = _scrollBg->quadHeight();
  double offset = OVERLAP_SHARE * buttonHeight;
  if (height() >= maxHeight - barHeight) {
    _scrollContainer->setHeight(maxHeight - barHeight);
    // A list at its limit gets no overlap; the bar stands right under it.
    offset = 0;
  }
  // A list below the limit takes its own height back, even if the test above has just cut it.
  if (listHeight < maxHeight) _scrollContainer->setHeight(listHeight);
  _bottomContainer->setY(_scrollContainer->y() + _scrollContainer->viewHeight() - offset);
  _protector->setSize(_protector->quadWidth(), _scrollContainer->viewHeight());
  // Measured after the bar has moved, since the bar is part of the layer's height.
  if (y() + height() > stageHeight()) {
    const double cut = maxHeight - barHeight - CUT_SHARE * buttonHeight;
    _scrollContainer->setHeight(cut);
    _scrollContainer->setY(0);
    _protector->setY(0);
    _protector->setSize(_protector->quadWidth(), cut);
    _bottomContainer->setY(cut);
  }
  _scrollContainer->readjustLayout();
  // Follows the last change of the scroller's size and place, from which the shadow is drawn.
  shapeListShadow();
  Value change{{"index", _layerIndex},
               {"height", height()},
               {"trayList", static_cast<int>(_trayDisplayList.size())},
               {"trayHeight", height()},
               {"scrollHeight", _scrollContainer->viewHeight() - LIST_TAIL_SHARE * trayBodyHeight()}};
  dispatchEventWith(ComponentEvents::LAYER_VERTICAL_CHANGE, true, std::move(change));
}

// The argument is ignored; the first tray marked as selected is the target, and without one
// nothing moves.
void LayerComponentOssel::scrollToTray(int /*index*/) {
  if (!_scrollContainer) return;
  const auto selected = std::find_if(_trayDisplayList.begin(), _trayDisplayList.end(),
                                     [](const auto& tray) { return tray->isSelected(); });
  if (selected == _trayDisplayList.end()) return;
  const double maxHeight = OsselConfig::maxLayerHeight > 0 ? OsselConfig::maxLayerHeight : stageHeight();
  const double cut = maxHeight - _bottomContainer->height() - CUT_SHARE * addButtonHeight();
  // The same cut as in updateGlobalSpecs(). A lower view means the list was not cut short, so
  // there is no need to scroll.
  if (_scrollContainer->viewHeight() < cut) return;
  _scrollContainer->scrollToPosition(0, (*selected)->y(), 0);
}

// ---- order and place ----

void LayerComponentOssel::sortTray() {
  // Flips between 1 (ids) and -1 (names), so the index must hold one of these two. Both sorts are
  // stable: trays with equal keys keep their order.
  _sortIndex = -_sortIndex;
  if (_sortIndex == 1) {
    // Ids as numbers: 99 comes before 100.
    std::stable_sort(_trayDisplayList.begin(), _trayDisplayList.end(),
                     [](const auto& left, const auto& right) { return left->trayId() < right->trayId(); });
  } else {
    std::stable_sort(_trayDisplayList.begin(), _trayDisplayList.end(),
                     [](const auto& left, const auto& right) { return left->trayName() < right->trayName(); });
  }
  // Sorting reorders just the list; the controller then moves the trays to their new places.
  if (auto* owner = layerController()) owner->arrangeVertical();
}

std::optional<Point> LayerComponentOssel::selectedTrayCoords() const {
  auto* owner = layerController();
  if (owner == nullptr || !owner->getSelectedTray()) return std::nullopt;
  return owner->getSelectedTray()->localToGlobal({0, 0});
}

// A tray at the stage's corner and no tray both give (0,0); ask hasSelectedTray() to tell them
// apart.
Point LayerComponentOssel::getSelectedTrayCoords() const { return selectedTrayCoords().value_or(Point{}); }

// In the layer's own coordinates, and 0 before the bar is built.
double LayerComponentOssel::getScopedHeight() const {
  return _bottomContainer ? _bottomContainer->y() + _bottomContainer->height() : 0;
}

}  // namespace ossel
