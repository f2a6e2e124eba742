/*
 * Keeps a grid of pooled thumbnail views in step with the picture lists of one record. New records
 * arrive through setData(), updateData() or the model signal; missing views are taken from the
 * pool, loaded and laid out by arrange(), and the parent is told through a height event. A view
 * may run ahead of the record: addPlaceholder() adds it before its picture is stored, and later
 * refresh() fills it or storeFailed() drops it. The order of _loaders is the order of the
 * pictures, and cells, indexes and the viewer's page all follow from it.
 */
#include "mvc/view/components/PixieComponentOssel.h"

#include <algorithm>
#include <utility>

#include "configurations/ComponentEvents.h"
#include "configurations/Config.h"
#include "configurations/ModelEvents.h"
#include "configurations/OsselConfig.h"
#include "manager/OsselPoolManager.h"
#include "mvc/controller/PixieComponentOsselController.h"
#include "mvc/model/vODataObject.h"
#include "mvc/model/voPhotoObject.h"
#include "mvc/view/components/OsselThumbnailLoader.h"
#include "platform/display/AssetManager.h"
#include "platform/display/Event.h"
#include "platform/display/Image.h"
#include "platform/display/Quad.h"
#include "platform/display/Sprite.h"
#include "platform/display/Texture.h"
#include "utils/MyResource.h"
#include "utils/Utils.h"

namespace ossel {
namespace {

constexpr const char* SNIP_TEXTURE = "snip";
constexpr const char* SHADOW_TEXTURE = "shadow_snip";
constexpr std::uint32_t BACKDROP_COLOR = 0xFFFFFF;
constexpr double FIRST_HEIGHT_SHARE = 0.75;

std::shared_ptr<Texture> loadedTexture(const char* name) {
  const auto store = MyResource::assetStore();
  auto texture = store ? store->getTexture(name) : nullptr;
  return texture && !texture->isDisposed() ? texture : nullptr;
}

std::shared_ptr<vODataObject> recordIn(const std::any& dataObject) {
  if (const auto* shared = std::any_cast<std::shared_ptr<vODataObject>>(&dataObject)) return *shared;
  if (const auto* record = std::any_cast<vODataObject>(&dataObject)) return std::make_shared<vODataObject>(*record);
  return nullptr;
}

// Beyond the end of the list it returns a static empty string, so the reference stays valid and a
// short list yields an empty URL, not an out-of-range access.
const std::string& entry(const std::vector<std::string>& list, std::size_t position) {
  static const std::string none;
  return position < list.size() ? list[position] : none;
}

}  // namespace

PixieComponentOssel::PixieComponentOssel(std::shared_ptr<IModel> model) : Component(std::move(model)) {
  setType(Config::UNIT_TYPE_PIX);
  // this->model() is spelled out because the constructor's parameter hides the method of that name
  // and has already been moved from.
  _modelSubscription.listen(this->model(), [this](const std::string& action, const std::string&,
                                                  const std::any& dataObject) { onModelAction(action, dataObject); });
}

PixieComponentOssel::~PixieComponentOssel() {
  // The views are shared and can outlive the group, while their back pointer is a plain one, so it
  // is cleared here.
  for (const auto& view : _loaders) view->setPix(nullptr);
}

void PixieComponentOssel::initialize() {
  buildView();
  auto controller = std::make_shared<PixieComponentOsselController>(model());
  controller->setView(this);
  setController(controller);
  controller->initialize();
}

void PixieComponentOssel::buildView() {
  const auto snip = loadedTexture(SNIP_TEXTURE);
  const double width = (snip ? snip->width() : DEFAULT_WIDTH) * Config::scaleWidth;
  // A starting height for the backdrop, 300 for a width of 400; arrange() replaces it with the
  // height of the actual rows.
  _bgHeight = FIRST_HEIGHT_SHARE * width;
  _backdrop = std::make_shared<Quad>(width, _bgHeight, BACKDROP_COLOR);
  _backdrop->setName("pixieBackdrop");
  addChild(_backdrop);
  if (auto shadow = loadedTexture(SHADOW_TEXTURE)) {
    _shadow = std::make_shared<Image>(std::move(shadow));
    _shadow->setScale(Config::scaleWidth);
    _shadow->setTouchable(false);
    addChild(_shadow);
  }
  _grid = std::make_shared<Sprite>();
  addChild(_grid);
}

PixieComponentOsselController* PixieComponentOssel::pixieController() const {
  return dynamic_cast<PixieComponentOsselController*>(controller().get());
}

double PixieComponentOssel::getBgWidth() const { return _backdrop ? _backdrop->quadWidth() : 0; }

std::size_t PixieComponentOssel::pictureCount() const {
  return _data && _data->pixieObject ? _data->pixieObject->smallThumbnailURL.size() : 0;
}

// The position counts from 1: name "Trip", id 7 and position 2 give "Trip-7-2-" followed by the
// file name. Without a record the name is empty and the id is -1.
std::string PixieComponentOssel::tagFor(std::size_t position, const std::string& url) const {
  const std::string name = _data ? _data->name : "";
  const std::string id = std::to_string(_data ? _data->id : -1);
  return name + "-" + id + "-" + std::to_string(position) + "-" + Utils::getFilenameByURL(url);
}

// ---- records ----

void PixieComponentOssel::setData(std::shared_ptr<vODataObject> data) {
  if (!data) return;
  // addData() merely stores the record and passes it to the controller; refresh() is what brings
  // the views up to date, and it relies on _data being set by then.
  addData(std::move(data));
  refresh();
}

void PixieComponentOssel::addData(std::shared_ptr<vODataObject> data) {
  if (!data) return;
  _data = std::move(data);
  if (controller()) controller()->setData(_data);
}

void PixieComponentOssel::populateImages() {
  if (!_data || !_data->pixieObject) return;
  if (_loaders.size() != pictureCount()) {
    addMissingViews();
    if (_backdrop) _backdrop->setVisible(true);
    arrange();
  }
  reportHeight(_bgHeight);
}

// Views for the pictures that have none, each loading its own picture: the lone
// picture in the medium size, every picture small once there are more.
void PixieComponentOssel::addMissingViews() {
  const PixieObject& lists = *_data->pixieObject;
  const std::size_t count = lists.smallThumbnailURL.size();
  const bool single = count == 1;
  // The first view was loaded as the lone medium picture; now that there are more, it changes to
  // the small class so that all cells match.
  if (!single && !_loaders.empty() && _loaders.front()->typeSize() == OsselConfig::INDEX_PHOTO_MEDIUM) {
    loadInto(*_loaders.front(), 1, entry(lists.smallThumbnailURL, 0), OsselConfig::INDEX_PHOTO_SMALL);
  }
  for (std::size_t i = _loaders.size(); i < count; ++i) {
    auto view = takeView();
    const std::string& url = single ? entry(lists.largeThumbnailURL, 0) : entry(lists.smallThumbnailURL, i);
    // takeView() has already appended the view, so the size is its position counted from 1: with
    // two views and four pictures, the first pass has i = 2 and position 3.
    loadInto(*view, _loaders.size(), url, single ? OsselConfig::INDEX_PHOTO_MEDIUM : OsselConfig::INDEX_PHOTO_SMALL);
  }
}

void PixieComponentOssel::refresh() {
  // A group that has no views yet is left alone; its first ones come from populateImages() or
  // addPlaceholder().
  if (!_data->pixieObject || _loaders.empty()) return;
  addMissingViews();
  const PixieObject& lists = *_data->pixieObject;
  // Counted by views, not by stored pictures: one stored picture beside a placeholder still loads
  // small.
  const bool single = _loaders.size() == 1;
  const std::size_t count = lists.smallThumbnailURL.size();
  // The view at position i shows picture i: the last view and every placeholder whose
  // picture is stored by now load it (pictures added quickly one after another each
  // end in their own view); views past the stored pictures wait for theirs.
  for (std::size_t i = 0; i < _loaders.size() && i < count; ++i) {
    OsselThumbnailLoader& view = *_loaders[i];
    const bool waiting = view.shown() == OsselThumbnailLoader::Shown::Placeholder && view.path().empty();
    // With three views and three stored pictures, of which the second view still waits, views 1
    // and 2 are loaded and view 0 is skipped. Loading the last view again costs little when its
    // path is unchanged, as load() then keeps the picture.
    if (i + 1 != _loaders.size() && !waiting) continue;
    const std::string& url = single ? entry(lists.largeThumbnailURL, 0) : entry(lists.smallThumbnailURL, i);
    if (!url.empty()) {
      loadInto(view, i + 1, url, single ? OsselConfig::INDEX_PHOTO_MEDIUM : OsselConfig::INDEX_PHOTO_SMALL);
    }
  }
  if (_backdrop) _backdrop->setVisible(true);
  arrange();
  reportHeight(0);
}

void PixieComponentOssel::addPlaceholder() {
  const double scale = Config::scaleWidth;
  // A second view is about to join, so the lone picture shrinks to the small class first.
  if (_loaders.size() == 1 && _data && _data->pixieObject && !_data->pixieObject->smallThumbnailURL.empty()) {
    loadInto(*_loaders.front(), 1, _data->pixieObject->smallThumbnailURL.back(), OsselConfig::INDEX_PHOTO_SMALL);
  }
  auto view = takeView();
  view->setData(_data);
  view->setIndex(static_cast<int>(_loaders.size()) - 1);
  const bool only = _loaders.size() == 1;
  const double cell = (only ? OsselConfig::THUMB_LARGE : OsselConfig::THUMB_SMALL) * scale;
  if (only) _bgHeight = view->y() + cell;
  // The dummy load shows a placeholder and leaves the path alone. A placeholder with an empty path
  // is how refresh() and storeFailed() recognise a view whose picture is not stored yet.
  view->load(OsselConfig::THUMB_DUMMY, only ? OsselConfig::INDEX_PHOTO_MEDIUM : OsselConfig::INDEX_PHOTO_SMALL);
  if (_backdrop) _backdrop->setVisible(true);
  if (!only) arrange();
  reportHeight(Utils::getPixieAddedHeight(_loaders.size(), cell));
}

bool PixieComponentOssel::updateData(std::shared_ptr<vODataObject> record, int layerIndex, int parentId,
                                     bool /*flag*/) {
  // The layer and parent ids together address one group; false tells the caller that the record
  // was meant for another.
  if (!record || layerIndex != _layerIndex || parentId != _parentId) return false;
  setData(std::move(record));
  // Listeners get a clone, so they do not share this group's record. Awake thumbnail views with
  // the same record id take that clone as their data in onRecordUpdate().
  if (model()) model()->broadcastAction(ModelEvents::LOADER_DATA_UPDATE, "", std::make_shared<vODataObject>(_data->clone()));
  return true;
}

bool PixieComponentOssel::storeFailed(int layerIndex, int parentId) {
  if (layerIndex != _layerIndex || parentId != _parentId) return false;
  // The search runs from the back, so of several waiting views the newest one is dropped.
  const auto placeholder = std::find_if(_loaders.rbegin(), _loaders.rend(), [](const auto& view) {
    return view->shown() == OsselThumbnailLoader::Shown::Placeholder && view->path().empty();
  });
  if (placeholder != _loaders.rend()) {
    const auto view = *placeholder;
    // base() of a reverse iterator points one element past the one it refers to, hence the step
    // first: for the element at index 2, base() gives 3 and next().base() gives 2. The copy above
    // keeps the view alive through the erase.
    _loaders.erase(std::next(placeholder).base());
    releaseView(view);
  }
  // A lone picture goes back to the medium size.
  if (_loaders.size() == 1 && pictureCount() == 1) {
    loadInto(*_loaders.front(), 1, entry(_data->pixieObject->largeThumbnailURL, 0), OsselConfig::INDEX_PHOTO_MEDIUM);
  }
  arrange();
  if (_data && model()) {
    model()->broadcastAction(ModelEvents::LOADER_DATA_UPDATE, "", std::make_shared<vODataObject>(_data->clone()));
  }
  // With no view left there is no height to report; the group asks to be deleted instead.
  if (_loaders.empty()) {
    _bgHeight = 0;
    dispatchEventWith(ComponentEvents::COMPONENT_DELETE);
    return true;
  }
  reportHeight(0);
  return true;
}

void PixieComponentOssel::reset() {
  while (!_loaders.empty()) {
    const auto view = _loaders.back();
    // Taken out of the list before its release, so an event fired on the way would not find a
    // half-released view in the grid.
    _loaders.pop_back();
    releaseView(view);
  }
  _layerIndex = -1;
  _parentId = -1;
  _parentTray = nullptr;
  _hasParentScroll = false;  // the next tray tells its own list's state
}

// ---- views ----

std::shared_ptr<OsselThumbnailLoader> PixieComponentOssel::takeView() {
  auto view = OsselPoolManager::getInstance().getImageLoader();
  view->setPix(this);
  _grid->addChild(view);
  _loaders.push_back(view);
  listenTo(*view);
  return view;
}

void PixieComponentOssel::listenTo(OsselThumbnailLoader& view) {
  view.addEventListener(ComponentEvents::COMPONENT_VERTICAL_CHANGE, [this](Event&) { arrange(); });
  view.addEventListener(ComponentEvents::COMPONENT_IMAGE_LOADED, [this](Event&) {
    // The loaded thumbnail can differ in size from its placeholder, so the cells are laid out
    // again before the owner hears of it.
    arrange();
    dispatchEventWith(ComponentEvents::COMPONENT_SAVED);
  });
  view.addEventListener(ComponentEvents::COMPONENT_SELECTED, [this](Event& event) {
    openViewer(dynamic_cast<OsselThumbnailLoader*>(event.target()));
  });
  view.addEventListener(ComponentEvents::COMPONENT_DELETE, [this](Event& event) {
    removeView(dynamic_cast<OsselThumbnailLoader*>(event.target()));
  });
}

void PixieComponentOssel::loadInto(OsselThumbnailLoader& view, std::size_t position, const std::string& url,
                                   int sizeClass) {
  view.setData(_data);
  view.setIndex(static_cast<int>(position) - 1);
  // The tag has to be in place before the load starts, because the result is addressed to the view
  // by it.
  view.setUniqueId(tagFor(position, url));
  view.load(url, sizeClass);
}

void PixieComponentOssel::arrange() {
  for (std::size_t i = 0; i < _loaders.size(); ++i) {
    OsselThumbnailLoader& view = *_loaders[i];
    const double width = view.width();
    const double height = view.height();
    // The remainder gives the column and the integer division the row. In two columns of views 100
    // by 100, view 2 lands at (0, 100). Each view's own size is used, so the cells line up as long
    // as all views share one class.
    const double x = width * static_cast<double>(i % COLUMNS);
    const double y = height * static_cast<double>(i / COLUMNS);
    view.setPosition(x, y);
    view.setIndex(static_cast<int>(i));
    view.setArea(Rectangle{x, y, width, height});
  }
  double backdropHeight = 0;
  if (_loaders.empty()) {
    _bgHeight = 0;
  } else {
    const auto& last = _loaders.back();
    _bgHeight = last->y() + last->height();
    // A last row that a picture does not fill leaves its empty cell bare: the backdrop
    // lies under the full rows only, and the lone picture covers its own cell.
    const bool rowFilled = last->x() + last->width() >= getBgWidth() - 0.5;
    // On a backdrop 400 wide, three views of 200 by 200 end their last row at x = 200, short of
    // 399.5: _bgHeight is 400, yet the backdrop is 200 high. The half unit absorbs rounding in the
    // scaled widths.
    backdropHeight = rowFilled ? _bgHeight : last->y();
  }
  if (_backdrop) {
    _backdrop->setSize(_backdrop->quadWidth(), backdropHeight);
    _backdrop->setVisible(backdropHeight > 0);
  }
}

// The caller takes the view out of _loaders first and passes a pointer held elsewhere, since a
// reference to the erased element would dangle.
void PixieComponentOssel::releaseView(const std::shared_ptr<OsselThumbnailLoader>& view) {
  view->destroy();
  view->removeFromParent();
  OsselPoolManager::getInstance().returnImageLoader(view);
}

void PixieComponentOssel::removeView(OsselThumbnailLoader* view) {
  // A null or unknown view matches nothing, so a delete event from another kind of target changes
  // nothing.
  const auto found = std::find_if(_loaders.begin(), _loaders.end(), [view](const auto& held) { return held.get() == view; });
  if (found == _loaders.end()) return;
  // The copy comes from the view's own record and is made before the view returns to the pool;
  // without one the group's record is kept.
  const auto copy = view->data() ? std::make_shared<vODataObject>(view->data()->clone()) : _data;
  const auto held = *found;
  _loaders.erase(found);
  releaseView(held);
  arrange();
  if (_loaders.empty()) {
    _bgHeight = 0;
    if (auto* controller = pixieController(); controller != nullptr && _data) controller->deletePix(*_data);
    return dispatchEventWith(ComponentEvents::COMPONENT_DELETE);
  }
  // addData() stores the record without the reload that setData() would start; populateImages()
  // then adds views only if the counts differ, and reports the height.
  addData(copy);
  populateImages();
  arrange();
}

void PixieComponentOssel::openViewer(OsselThumbnailLoader* view) {
  if (!_data || !model()) return;
  const auto found = std::find_if(_loaders.begin(), _loaders.end(), [view](const auto& held) { return held.get() == view; });
  voPhotoObject request;
  request.vo = _data->clone();
  request.name = voPhotoObject::POPUP_PHOTO_SLIDE;
  // The view's place in the grid is the page to open; an unknown view opens page 0.
  request.page = found == _loaders.end() ? 0 : static_cast<std::int32_t>(found - _loaders.begin());
  request.trayId = _parentId;
  model()->broadcastAction(ModelEvents::POPUPEVENT_SHOW_POPUP, "", request);
}

void PixieComponentOssel::reportHeight(double height) {
  dispatchEventWith(ComponentEvents::COMPONENT_VERTICAL_CHANGE, false, Value(height));
}

void PixieComponentOssel::onModelAction(const std::string& action, const std::any& dataObject) {
  if (action != ModelEvents::PIXIE_UPDATE) return;
  auto record = recordIn(dataObject);
  // The signal reaches all subscribed groups, so the record's id decides whether this one takes
  // it.
  if (record && _data && record->id == _data->id) setData(std::move(record));
}

}  // namespace ossel
