#pragma once

#include <array>
#include <memory>

#include "mvc/model/IModel.h"
#include "platform/Point.h"

namespace ossel {

class LayerComponentOssel;

// Places the start scene's one or two tray layers over the wheel: one layer centred
// on the base point, two side by side with the sub-layer level with the selected
// tray, never above the ceiling.
class Aligner {
 public:
  static constexpr int SLOT_COUNT = 2;

  Aligner();
  ~Aligner();
  Aligner(const Aligner&) = delete;
  Aligner& operator=(const Aligner&) = delete;

  [[nodiscard]] const std::shared_ptr<IModel>& model() const { return _model; }
  void setModel(std::shared_ptr<IModel> model) { _model = std::move(model); }

  void addCeiling(double ceiling);
  void addFloor(double floor);
  // Keeps the first point it is given.
  void addBasePoint(const Point& point);
  void registerLayer(const std::shared_ptr<LayerComponentOssel>& layer, int slot);
  void removeLayer(const std::shared_ptr<LayerComponentOssel>& layer);
  // One placement pass over the registered layers.
  void positionLayers();

 private:
  std::shared_ptr<IModel> _model;
  double _ceiling = 0;
  double _allowedHeight = 0;
  double _floor = 0;
  bool _hasBasePoint = false;
  Point _basePt;
  std::array<std::shared_ptr<LayerComponentOssel>, SLOT_COUNT> _slots;
};

}  // namespace ossel
