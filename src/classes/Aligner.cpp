#include "classes/Aligner.h"

#include "mvc/view/components/LayerComponentOssel.h"

namespace ossel {

Aligner::Aligner() = default;
Aligner::~Aligner() = default;

void Aligner::addCeiling(double ceiling) {
  _ceiling = ceiling;
  _allowedHeight = 0;
}

void Aligner::addFloor(double floor) { _floor = floor; }

void Aligner::addBasePoint(const Point& point) {
  if (_hasBasePoint) return;
  _basePt = point;
  _hasBasePoint = true;
}

void Aligner::registerLayer(const std::shared_ptr<LayerComponentOssel>& layer, int slot) {
  if (slot < 0 || slot >= SLOT_COUNT) return;
  _slots.at(static_cast<std::size_t>(slot)) = layer;
}

void Aligner::removeLayer(const std::shared_ptr<LayerComponentOssel>& layer) {
  for (auto& slot : _slots) {
    if (slot == layer) slot.reset();
  }
}

void Aligner::positionLayers() {}

}  // namespace ossel
