#pragma once

#include <any>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "mvc/model/IModel.h"
#include "mvc/view/Component.h"
#include "mvc/view/components/ModelSubscription.h"
#include "platform/Point.h"

namespace ossel {

class Button;
class Quad;
class Sprite;
class TrayComponent;

// One tray layer: a list of trays with the add bar of five buttons below it. The
// layer listens to the model for its whole life, also while it is idle in the pool.
class LayerComponentOssel : public Component {
 public:
  static constexpr const char* TRAY_CONTAINER_NAME = "trayContainer";
  static constexpr int ADD_BUTTON_COUNT = 5;

  explicit LayerComponentOssel(std::shared_ptr<IModel> model);
  ~LayerComponentOssel() override;

  // Builds the containers, the add bar and the controller; called once.
  void initialize() override;
  // Empties the layer for the pool: indexes -1, no sub-layer flag, no records, and
  // every tray handed back to the tray pool by the controller.
  void reset() override;
  void onUpdate() override;

  // An asleep layer's controller ignores its add buttons; waking attaches them again.
  [[nodiscard]] bool sleep() const { return _sleep; }
  void setSleep(bool sleep);

  [[nodiscard]] int layerIndex() const { return _layerIndex; }
  void setLayerIndex(int index) { _layerIndex = index; }
  [[nodiscard]] int sortIndex() const { return _sortIndex; }
  void setSortIndex(int index) { _sortIndex = index; }
  [[nodiscard]] bool asSubLayer() const { return _asSubLayer; }
  void setAsSubLayer(bool asSubLayer) { _asSubLayer = asSubLayer; }
  // The greatest height the layer's list may take; set before data.
  [[nodiscard]] int maxContainerHeight() const { return _maxContainerHeight; }
  void setMaxContainerHeight(int height) { _maxContainerHeight = height; }

  // The slice (primary layer) or tray (sub-layer) whose trays the layer shows.
  [[nodiscard]] const std::shared_ptr<vODataObject>& data() const { return _data; }
  void setData(std::shared_ptr<vODataObject> data);
  // Builds the trays of the list at once, top to bottom.
  void setTrayDataList(const UnitList& trays);
  // Toggles between id order and name order.
  void sortTray();

  // Stage position of the top-left corner of the selected tray ((0,0) with none).
  [[nodiscard]] virtual Point getSelectedTrayCoords() const;
  // Whether the controller holds a selected tray (the aligner asks before it places
  // the sub-layer level with it).
  [[nodiscard]] virtual bool hasSelectedTray() const { return getSelectedTrayCoords() != Point{}; }
  // The layer's height down to the bottom of its add bar.
  [[nodiscard]] virtual double getScopedHeight() const;

  // The unit records to show, and the tray views shown, top to bottom.
  [[nodiscard]] UnitList& trayDataList() { return _trayDataList; }
  [[nodiscard]] std::vector<std::shared_ptr<TrayComponent>>& trayDisplayList() { return _trayDisplayList; }

  // Null before initialize().
  [[nodiscard]] const std::shared_ptr<Sprite>& childContainer() const { return _childContainer; }
  // plusBtn, snippetBtn, jotBtn, pixBtn and cameraBtn, left to right.
  [[nodiscard]] const std::array<std::shared_ptr<Button>, ADD_BUTTON_COUNT>& addButtons() const {
    return _addButtons;
  }

 private:
  void onModelAction(const std::string& action, const std::string& message, const std::any& dataObject);
  void buildContainers();
  void buildAddBar();

  ModelSubscription _modelSubscription;
  int _layerIndex = -1;
  int _maxContainerHeight = 0;
  std::shared_ptr<vODataObject> _data;
  int _sortIndex = -1;
  bool _asSubLayer = false;
  bool _sleep = false;
  UnitList _trayDataList;
  std::vector<std::shared_ptr<TrayComponent>> _trayDisplayList;
  std::shared_ptr<Quad> _protector;
  std::shared_ptr<Sprite> _container;
  std::shared_ptr<Sprite> _childContainer;
  std::shared_ptr<Sprite> _bottomContainer;
  std::array<std::shared_ptr<Button>, ADD_BUTTON_COUNT> _addButtons;
};

}  // namespace ossel
