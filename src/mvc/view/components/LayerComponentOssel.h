#pragma once

#include <any>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "mvc/model/IModel.h"
#include "mvc/view/Component.h"
#include "mvc/view/components/ModelSubscription.h"
#include "platform/Point.h"

namespace ossel {

class Button;
class LayerComponentOsselController;
class Quad;
class ScrollContainer;
class Sprite;
class TrayComponent;

// One tray layer: a vertically scrolling list of pooled trays over a transparent
// protector that keeps touches from the wheel below, and the add bar of five
// buttons under the list. A primary layer lists a slice's top-level trays, a
// sub-layer the sub-trays of the tray selected in the primary layer. The layer
// listens to the model for its whole life, also while it is idle in the pool.
//
// It dispatches "layerVerticalChange" (bubbling) after every arrangement, with the
// data index, height, trayList, trayHeight and scrollHeight.
class LayerComponentOssel : public Component {
 public:
  static constexpr const char* TRAY_CONTAINER_NAME = "trayContainer";
  static constexpr const char* SCROLL_CONTAINER_NAME = "scrollContainer";
  static constexpr int ADD_BUTTON_COUNT = 5;
  static constexpr int PLUS_BUTTON = 0;
  static constexpr int GALLERY_BUTTON = 3;
  // Trays end 0.35 tray bodies above the list's bottom edge.
  static constexpr double LIST_TAIL_SHARE = 0.35;

  explicit LayerComponentOssel(std::shared_ptr<IModel> model);
  ~LayerComponentOssel() override;

  // Builds the protector, the scrolling list, the add bar and the controller; once.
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
  // Builds the trays of the list at once, top to bottom; an empty list gets one tray
  // named "Type..." to be named.
  void setTrayDataList(const UnitList& trays);
  // Toggles between id order and name order.
  void sortTray();

  // Sizes the list and places the add bar, then runs the height bookkeeping.
  void arrangeBottomButtons();
  // Places the add bar against the list, caps the list's height and reports it.
  void updateGlobalSpecs();
  // Scrolls the selected tray to the top of the view when the list is cut short.
  void scrollToTray(int index = 0);

  // Stage position of the top-left corner of the selected tray; none without one.
  [[nodiscard]] std::optional<Point> selectedTrayCoords() const;
  // The same, (0,0) without a selected tray.
  [[nodiscard]] virtual Point getSelectedTrayCoords() const;
  // Whether the controller holds a selected tray (the aligner asks before it places
  // the sub-layer level with it).
  [[nodiscard]] virtual bool hasSelectedTray() const { return selectedTrayCoords().has_value(); }
  // The layer's height down to the bottom of its add bar.
  [[nodiscard]] virtual double getScopedHeight() const;

  // The unit records to show, and the tray views shown, top to bottom.
  [[nodiscard]] UnitList& trayDataList() { return _trayDataList; }
  [[nodiscard]] std::vector<std::shared_ptr<TrayComponent>>& trayDisplayList() { return _trayDisplayList; }
  [[nodiscard]] const std::vector<std::shared_ptr<TrayComponent>>& trayDisplayList() const { return _trayDisplayList; }

  // Parts; null before initialize().
  [[nodiscard]] LayerComponentOsselController* layerController() const;
  [[nodiscard]] const std::shared_ptr<Sprite>& childContainer() const { return _childContainer; }
  [[nodiscard]] const std::shared_ptr<ScrollContainer>& scrollContainer() const { return _scrollContainer; }
  [[nodiscard]] const std::shared_ptr<Quad>& scrollBg() const { return _scrollBg; }
  [[nodiscard]] const std::shared_ptr<Quad>& protector() const { return _protector; }
  [[nodiscard]] const std::shared_ptr<Sprite>& bottomContainer() const { return _bottomContainer; }
  // plusBtn, snippetBtn, jotBtn, pixBtn and cameraBtn, left to right.
  [[nodiscard]] const std::array<std::shared_ptr<Button>, ADD_BUTTON_COUNT>& addButtons() const {
    return _addButtons;
  }
  [[nodiscard]] bool hasAddBar() const;
  [[nodiscard]] double bottomContainerOffsetY() const { return _bottomContainerOffsetY; }
  // The height of the add-tray and gallery pictures.
  [[nodiscard]] double addButtonHeight() const;
  [[nodiscard]] double galleryButtonHeight() const;

 private:
  void onModelAction(const std::string& action);
  void buildContainers();
  void buildAddBar();
  void layoutAddBar();
  void fillList(const UnitList& records, bool namingMode);
  void showAddBar(bool show);
  void shapeListShadow();
  [[nodiscard]] double stageHeight() const;

  ModelSubscription _modelSubscription;
  int _layerIndex = -1;
  int _maxContainerHeight = 0;
  std::shared_ptr<vODataObject> _data;
  int _sortIndex = -1;
  bool _asSubLayer = false;
  bool _sleep = false;
  double _bottomContainerOffsetY = 0;
  UnitList _trayDataList;
  std::vector<std::shared_ptr<TrayComponent>> _trayDisplayList;
  std::shared_ptr<Quad> _protector;
  std::shared_ptr<Sprite> _container;
  std::shared_ptr<Sprite> _listShadow;
  std::shared_ptr<Quad> _shadowColumn;
  std::shared_ptr<Quad> _shadowBottom;
  std::shared_ptr<Quad> _shadowColumnEdge;
  std::shared_ptr<Quad> _shadowBottomEdge;
  std::shared_ptr<ScrollContainer> _scrollContainer;
  std::shared_ptr<Quad> _scrollBg;
  std::shared_ptr<Sprite> _childContainer;
  std::shared_ptr<Sprite> _bottomContainer;
  std::shared_ptr<Quad> _bottomBackdrop;
  std::array<std::shared_ptr<Button>, ADD_BUTTON_COUNT> _addButtons;
};

}  // namespace ossel
