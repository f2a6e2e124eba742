#include "manager/OsselPoolManager.h"

#include <algorithm>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "configurations/ComponentEvents.h"
#include "lib/QuorAnimator.h"
#include "mvc/model/IModel.h"
#include "mvc/view/components/JotComponentOssel.h"
#include "mvc/view/components/LayerComponentOssel.h"
#include "mvc/view/components/OsselILPhoto.h"
#include "mvc/view/components/OsselThumbnailLoader.h"
#include "mvc/view/components/PixieComponentOssel.h"
#include "mvc/view/components/SnippetComponentOssel.h"
#include "mvc/view/components/TrayComponent.h"
#include "platform/display/Event.h"
#include "utils/DebugLog.h"

namespace ossel {
namespace {

// The oldest idle view, or a new one built with the model and initialised once.
// `prepare` readies a reused view; a new view needs nothing more than its set-up.
template <typename View, typename Prepare>
std::shared_ptr<View> take(OsselPoolManager::Pool<View>& pool, const std::shared_ptr<IModel>& model,
                           Prepare prepare) {
  if (pool.empty()) {
    if (!model) DebugLog::log("OsselPoolManager: building a view before the model is set");
    auto view = std::make_shared<View>(model);
    view->initialize();
    return view;
  }
  auto view = std::move(pool.front());
  pool.pop_front();
  prepare(*view);
  return view;
}

// Whether a returned view may join its pool: not null, and not idle there already
// (a second return of the same view would hand it out twice).
template <typename View>
bool admits(const OsselPoolManager::Pool<View>& pool, const std::shared_ptr<View>& view, const char* poolName) {
  if (!view) {
    DebugLog::log(std::string("OsselPoolManager: ignored a null view returned to ") + poolName);
    return false;
  }
  if (std::find(pool.begin(), pool.end(), view) != pool.end()) {
    DebugLog::log(std::string("OsselPoolManager: ignored a view returned twice to ") + poolName);
    return false;
  }
  if (view->parent() != nullptr) {
    DebugLog::log(std::string("OsselPoolManager: a view returned to ") + poolName + " was still on the display list");
    view->removeFromParent();
  }
  return true;
}

void removeListeners(DisplayObject& view, std::initializer_list<const char*> types) {
  for (const char* type : types) view.removeEventListeners(type);
}

// Reused items start from the top-left corner of their parent, fully opaque.
void place(DisplayObject& view) {
  view.setPosition(0, 0);
  view.setAlpha(1);
}

}  // namespace

namespace {

// The instances of the living applications, the newest last (one, unless a test
// starts a second application before the first has gone).
std::vector<OsselPoolManager*>& applicationInstances() {
  static std::vector<OsselPoolManager*> instances;
  return instances;
}

}  // namespace

OsselPoolManager& OsselPoolManager::getInstance() {
  if (const auto& living = applicationInstances(); !living.empty()) return *living.back();
  static OsselPoolManager freeStanding;
  return freeStanding;
}

std::unique_ptr<OsselPoolManager> OsselPoolManager::create() {
  return std::make_unique<OsselPoolManager>(ApplicationOwned{});
}

// Pooled views stop their tweens when they go. The animator is made first, so that at
// the end of the process it is destroyed after the pools, not before.
OsselPoolManager::OsselPoolManager() { QuorAnimator::getInstance(); }

OsselPoolManager::OsselPoolManager(ApplicationOwned) : OsselPoolManager() {
  _applicationOwned = true;
  applicationInstances().push_back(this);
}

OsselPoolManager::~OsselPoolManager() {
  if (_applicationOwned) std::erase(applicationInstances(), this);
}

void OsselPoolManager::setModel(std::shared_ptr<IModel> model) { _model = std::move(model); }

// ---- tray layers ----

std::shared_ptr<LayerComponentOssel> OsselPoolManager::getLayer() {
  // New layers are placed too, unlike the other kinds.
  auto layer = take(_layerPool, _model, [](LayerComponentOssel& reused) { reused.setSleep(false); });
  layer->setPosition(0, 0);
  return layer;
}

void OsselPoolManager::returnLayer(const std::shared_ptr<LayerComponentOssel>& layer) {
  if (!admits(_layerPool, layer, "layerPool")) return;
  layer->setSleep(true);
  layer->reset();
  _layerPool.push_back(layer);
}

// ---- trays ----

std::shared_ptr<TrayComponent> OsselPoolManager::getTray() {
  return take(_trayPool, _model, [](TrayComponent& tray) {
    place(tray);
    tray.reset();
    tray.setData(nullptr);
  });
}

void OsselPoolManager::returnTray(const std::shared_ptr<TrayComponent>& tray) {
  if (!admits(_trayPool, tray, "trayPool")) return;
  removeListeners(*tray, {ComponentEvents::COMPONENT_DELETE, ComponentEvents::COMPONENT_SELECTED,
                          ComponentEvents::COMPONENT_VERTICAL_CHANGE});
  tray->reset();
  tray->setSleep(true);
  _trayPool.push_back(tray);
}

// ---- snippets ----

std::shared_ptr<SnippetComponentOssel> OsselPoolManager::getSnippet() {
  return take(_snippetPool, _model, [](SnippetComponentOssel& snippet) {
    snippet.reset();
    place(snippet);
    snippet.setData(nullptr);
  });
}

void OsselPoolManager::returnSnippet(const std::shared_ptr<SnippetComponentOssel>& snippet) {
  if (!admits(_snippetPool, snippet, "snippetPool")) return;
  removeListeners(*snippet, {ComponentEvents::COMPONENT_DELETE, ComponentEvents::COMPONENT_SAVED_PRICE,
                             ComponentEvents::COMPONENT_SAVED, ComponentEvents::COMPONENT_SNIP_SELECTION});
  _snippetPool.push_back(snippet);
}

// ---- jots ----

std::shared_ptr<JotComponentOssel> OsselPoolManager::getJot() {
  return take(_jotPool, _model, [](JotComponentOssel& jot) {
    jot.reset();
    place(jot);
    jot.setData(nullptr);
  });
}

void OsselPoolManager::returnJot(const std::shared_ptr<JotComponentOssel>& jot) {
  if (!admits(_jotPool, jot, "jotPool")) return;
  removeListeners(*jot, {Event::ADDED_TO_STAGE, ComponentEvents::COMPONENT_DELETE, ComponentEvents::COMPONENT_SAVED});
  _jotPool.push_back(jot);
}

// ---- photo groups ----

std::shared_ptr<PixieComponentOssel> OsselPoolManager::getPixie() {
  return take(_pixiePool, _model, [](PixieComponentOssel& pixie) {
    pixie.reset();
    place(pixie);
    pixie.setData(nullptr);
  });
}

void OsselPoolManager::returnPixie(const std::shared_ptr<PixieComponentOssel>& pixie) {
  if (!admits(_pixiePool, pixie, "pixiePool")) return;
  removeListeners(*pixie, {ComponentEvents::COMPONENT_SAVED, ComponentEvents::COMPONENT_DELETE,
                           ComponentEvents::COMPONENT_VERTICAL_CHANGE});
  _pixiePool.push_back(pixie);
}

// ---- thumbnail loaders ----

std::shared_ptr<OsselThumbnailLoader> OsselPoolManager::getImageLoader() {
  return take(_imageLoaderPool, _model, [](OsselThumbnailLoader& loader) {
    loader.reset();
    place(loader);
    loader.setSleep(false);
  });
}

void OsselPoolManager::returnImageLoader(const std::shared_ptr<OsselThumbnailLoader>& loader) {
  if (!admits(_imageLoaderPool, loader, "imageLoaderPool")) return;
  removeListeners(*loader, {ComponentEvents::COMPONENT_IMAGE_LOADED, ComponentEvents::COMPONENT_IMAGE_LOAD_ERROR,
                            ComponentEvents::COMPONENT_VERTICAL_CHANGE, ComponentEvents::COMPONENT_SELECTED,
                            ComponentEvents::COMPONENT_DELETE, ComponentEvents::COMPONENT_SAVED});
  loader->setSleep(true);
  loader->setPix(nullptr);
  _imageLoaderPool.push_back(loader);
}

// ---- full-size photo pages ----

std::shared_ptr<OsselILPhoto> OsselPoolManager::getImageLoaderPhoto() {
  return take(_imageLoaderPoolPhoto, _model, [](OsselILPhoto& photo) {
    photo.reset();
    place(photo);
    photo.setSleep(false);
  });
}

void OsselPoolManager::returnImageLoaderPhoto(const std::shared_ptr<OsselILPhoto>& photo) {
  if (!admits(_imageLoaderPoolPhoto, photo, "imageLoaderPoolPhoto")) return;
  removeListeners(*photo, {ComponentEvents::COMPONENT_IMAGE_LOADED, ComponentEvents::COMPONENT_VERTICAL_CHANGE,
                           ComponentEvents::COMPONENT_SELECTED, ComponentEvents::COMPONENT_DELETE,
                           ComponentEvents::COMPONENT_SAVED});
  photo->setSleep(true);
  _imageLoaderPoolPhoto.push_back(photo);
}

}  // namespace ossel
