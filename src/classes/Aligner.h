#pragma once

#include <array>
#include <memory>
#include <optional>

#include "mvc/model/IModel.h"
#include "platform/Point.h"
#include "platform/display/DisplayObject.h"

namespace ossel {

class LayerComponentOssel;

// Places the start scene's one or two tray layers over the wheel: one layer centred
// on the stage with its bottom on the base point; two side by side as one centred
// pair, the sub-layer level with the selected tray of the primary layer; every
// layer kept below the ceiling (the search bar's bottom). A registered layer that
// reports a change of height ("layerVerticalChange") is placed again. After every
// pass the tray tutorials are asked for ("showAddTabTutorial") until all are seen.
class Aligner {
 public:
  static constexpr int SLOT_COUNT = 2;
  static constexpr const char* TRAY_TEXTURE = "tray_0";
  static constexpr const char* SNIPPET_TEXTURE = "snip";
  // The snippet picture's design width, used while that picture is not loaded.
  static constexpr double SNIPPET_WIDTH = 457.5;

  // Measures the tray and snippet pictures at the UI scale; the assets must be loaded.
  Aligner();
  ~Aligner();
  Aligner(const Aligner&) = delete;
  Aligner& operator=(const Aligner&) = delete;

  [[nodiscard]] const std::shared_ptr<IModel>& model() const { return _model; }
  void setModel(std::shared_ptr<IModel> model) { _model = std::move(model); }

  // The highest y a layer may start at.
  void addCeiling(double ceiling);
  void addFloor(double floor);
  // Keeps the first point it is given.
  void addBasePoint(const Point& point);
  // Puts the layer into slot 0 (primary) or 1 (sub-layer) and listens to its height.
  void registerLayer(const std::shared_ptr<LayerComponentOssel>& layer, int slot);
  void removeLayer(const std::shared_ptr<LayerComponentOssel>& layer);
  // One placement pass over the registered layers, then the tutorial check.
  void positionLayers();

  [[nodiscard]] double ceiling() const { return _ceiling; }
  [[nodiscard]] double allowedHeight() const { return _allowedHeight; }
  [[nodiscard]] double floor() const { return _floor; }
  [[nodiscard]] const std::optional<Point>& basePoint() const { return _basePt; }
  [[nodiscard]] double trayWidth() const { return _trayWidth; }
  [[nodiscard]] double trayHeight() const { return _trayHeight; }
  [[nodiscard]] double snippetWidth() const { return _snippetWidth; }
  [[nodiscard]] const std::shared_ptr<LayerComponentOssel>& layerAt(int slot) const;

 private:
  void placeSingle(LayerComponentOssel& primary) const;
  void placePair(LayerComponentOssel& primary, LayerComponentOssel& sub) const;
  void applyPrimaryCeiling(LayerComponentOssel& layer) const;
  void applySecondaryCeiling(LayerComponentOssel& layer) const;
  [[nodiscard]] double stageHeight() const;
  void checkTutorials() const;

  std::shared_ptr<IModel> _model;
  double _ceiling = 0;
  double _allowedHeight = 0;
  double _floor = 0;
  std::optional<Point> _basePt;
  double _trayWidth = 0;
  double _trayHeight = 0;
  double _snippetWidth = 0;
  double _center = 0;
  std::array<std::shared_ptr<LayerComponentOssel>, SLOT_COUNT> _slots;
  std::array<DisplayObject::ListenerId, SLOT_COUNT> _listeners{};
};

}  // namespace ossel
