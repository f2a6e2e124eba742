/*
 * Keeps up to two layers in fixed slots and works out their x and y from picture sizes measured
 * once in the constructor and from the ceiling and base point set by the caller. The ceiling and
 * base point should be set before the first pass. Registering a layer only stores it and attaches
 * a listener; it moves when positionLayers() runs, either called directly or through that
 * listener. A pass places the primary layer first, because the sub-layer takes its height from the
 * primary layer's selected tray.
 */
#include "classes/Aligner.h"

#include <array>

#include "configurations/ComponentEvents.h"
#include "configurations/Config.h"
#include "configurations/OsselConfig.h"
#include "configurations/TutorialEvents.h"
#include "manager/SettingsManager.h"
#include "mvc/view/components/LayerComponentOssel.h"
#include "platform/display/AssetManager.h"
#include "platform/display/DisplayObjectContainer.h"
#include "utils/MyResource.h"

namespace ossel {
namespace {

// The tray tutorials the trays show once a layer stands, in the order they are due.
constexpr std::array<const char*, 3> TRAY_TUTORIAL_KEYS = {"helpTabTutorial", "helpActiveTabTutorial",
                                                          "nuggetDotTutorial"};

std::shared_ptr<Texture> loadedTexture(const char* name) {
  const auto store = MyResource::assetStore();
  return store ? store->getTexture(name) : nullptr;
}

}  // namespace

Aligner::Aligner() {
  // The scale is read once here, so the measured sizes do not follow a later change of
  // Config::scaleWidth.
  const double scale = Config::scaleWidth;
  if (const auto tray = loadedTexture(TRAY_TEXTURE)) {
    _trayWidth = tray->width() * scale;
    _trayHeight = tray->height() * scale;
  }
  const auto snippet = loadedTexture(SNIPPET_TEXTURE);
  // At a scale of 0.5 the fallback gives 457.5 * 0.5 = 228.75. The tray has no such fallback: its
  // sizes stay 0 without the picture.
  _snippetWidth = (snippet ? snippet->width() : SNIPPET_WIDTH) * scale;
  _center = Config::appBounds.width * 0.5;
}

// The listeners capture this object, and the layers are shared and may outlive it, so they must be
// detached here.
Aligner::~Aligner() {
  for (int slot = 0; slot < SLOT_COUNT; ++slot) {
    const auto& layer = _slots.at(static_cast<std::size_t>(slot));
    if (layer) layer->removeEventListener(ComponentEvents::LAYER_VERTICAL_CHANGE, _listeners.at(slot));
  }
}

void Aligner::addCeiling(double ceiling) {
  _ceiling = ceiling;
  // Derived from the stage height at this moment; call again when the stage changes. Until the
  // first call it is 0, and a layer of any positive height is put at the ceiling.
  _allowedHeight = stageHeight() - ceiling;
}

void Aligner::addFloor(double floor) { _floor = floor; }

void Aligner::addBasePoint(const Point& point) {
  if (!_basePt) _basePt = point;
}

const std::shared_ptr<LayerComponentOssel>& Aligner::layerAt(int slot) const {
  // The result is a reference, so an invalid slot needs an empty pointer that outlives the call.
  static const std::shared_ptr<LayerComponentOssel> none;
  return slot >= 0 && slot < SLOT_COUNT ? _slots.at(static_cast<std::size_t>(slot)) : none;
}

void Aligner::registerLayer(const std::shared_ptr<LayerComponentOssel>& layer, int slot) {
  if (!layer || slot < 0 || slot >= SLOT_COUNT) return;
  const auto index = static_cast<std::size_t>(slot);
  // The former layer must lose its listener before its id is overwritten below, or it could no
  // longer be detached.
  if (_slots.at(index)) removeLayer(_slots.at(index));
  _slots.at(index) = layer;
  _listeners.at(index) =
      layer->addEventListener(ComponentEvents::LAYER_VERTICAL_CHANGE, [this](Event&) { positionLayers(); });
}

void Aligner::removeLayer(const std::shared_ptr<LayerComponentOssel>& layer) {
  for (std::size_t index = 0; index < _slots.size(); ++index) {
    // The null test belongs inside the loop: registerLayer() passes the slot's own pointer, which
    // becomes null once the slot is reset.
    if (!layer || _slots.at(index) != layer) continue;
    layer->removeEventListener(ComponentEvents::LAYER_VERTICAL_CHANGE, _listeners.at(index));
    _listeners.at(index) = 0;
    _slots.at(index).reset();
  }
}

double Aligner::stageHeight() const { return Config::appBounds.height; }

void Aligner::positionLayers() {
  const auto& primary = _slots.at(0);
  const auto& sub = _slots.at(1);
  // A sub-layer without a primary layer is left where it is, but the tutorial check still runs.
  if (primary && sub) {
    placePair(*primary, *sub);
  } else if (primary) {
    placeSingle(*primary);
  }
  checkTutorials();
}

void Aligner::placeSingle(LayerComponentOssel& primary) const {
  const Point base = _basePt.value_or(Point{});
  primary.setX(_center - _trayWidth * 0.5);
  primary.setY(base.y - primary.height());
  applyPrimaryCeiling(primary);
}

void Aligner::placePair(LayerComponentOssel& primary, LayerComponentOssel& sub) const {
  const Point base = _basePt.value_or(Point{});
  // With a stage of 1080, a tray of 400 and a snippet of 457.5, x0 is (1080 - 857.5) / 2 = 111.25
  // and the sub-layer starts at 568.75. A tray there ends at 968.75, leaving the same 111.25 on
  // the right.
  const double x0 = (Config::appBounds.width - (_trayWidth + _snippetWidth)) * 0.5;
  primary.setX(x0);
  primary.setY(base.y - primary.height());
  applyPrimaryCeiling(primary);

  // The pair spans a tray and a snippet; the sub-layer overlaps the primary layer by
  // the tray's width less the snippet's.
  sub.setX(x0 + _snippetWidth);
  // Without a selected tray (just deleted, say) there is nothing to be level with:
  // the sub-layer keeps its last height.
  if (!primary.hasSelectedTray()) return;
  // Read only after the primary layer has its final y, then converted, since the sub-layer's y
  // counts in its parent's space.
  const Point trayOnStage = primary.getSelectedTrayCoords();
  const double trayY = sub.parent() != nullptr ? sub.parent()->globalToLocal(trayOnStage).y : trayOnStage.y;
  sub.setY(trayY + _trayHeight * 0.5);
  applySecondaryCeiling(sub);
}

void Aligner::applyPrimaryCeiling(LayerComponentOssel& layer) const {
  const double height = layer.getScopedHeight();
  // A layer too tall for the space hangs from the ceiling and runs past the stage's bottom.
  if (height > _allowedHeight || layer.y() <= _ceiling) layer.setY(_ceiling);
}

void Aligner::applySecondaryCeiling(LayerComponentOssel& layer) const {
  const double height = layer.getScopedHeight();
  if (height > _allowedHeight) {
    layer.setY(_ceiling);
    return;
  }
  if (layer.y() <= _ceiling) layer.setY(_ceiling);
  // The height fits by now, so moving up to the bottom edge cannot cross the ceiling. With a stage
  // of 1920 and a ceiling of 200, a layer 600 high at y 1500 would end at 2100 and moves to 1320.
  if (layer.y() + height >= stageHeight()) layer.setY(stageHeight() - height);
}

void Aligner::checkTutorials() const {
  if (!OsselConfig::hasTutorial || !_model) return;
  SettingsManager& settings = SettingsManager::getInstance();
  for (const char* key : TRAY_TUTORIAL_KEYS) {
    const Value seen = settings.getProperty(key, 0);
    // A missing setting reads as 0, and a value that is no number also counts as unseen. The first
    // unseen key sends one request and ends the check, so a pass never sends more than one.
    if (seen.is_number() && seen.get<double>() != 0) continue;
    _model->broadcastAction(TutorialEvents::TUTORIAL_EVENT_SHOW_ADDTAB_TUTORIAL, "");
    return;
  }
}

}  // namespace ossel
