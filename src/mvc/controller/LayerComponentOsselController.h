#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "mvc/controller/BaseComponentController.h"
#include "platform/Value.h"
#include "platform/display/DisplayObject.h"

namespace ossel {

class LayerComponentOssel;
class TrayComponent;
class WorkerManager;
class vODataObject;

// The controller of a tray layer: keeps at most one tray of the layer selected,
// asks the worker for the selected tray's children (its items, and its sub-trays,
// which open the sub-layer), stacks the trays in the scrolling list, takes deleted
// trays off the layer and walks a search hit down to the tray that holds it.
//
// Worker answers are applied only while they still belong to the layer's current
// use and to the latest selection; an answer that no longer does is dropped. A
// search descent that waits for the sub-layer ends (searchMode false) as soon as
// that layer will not open.
class LayerComponentOsselController : public BaseComponentController {
 public:
  explicit LayerComponentOsselController(std::shared_ptr<IModel> model);
  ~LayerComponentOsselController() override;

  // Hooks the add bar and the list's scroll events (a new layer starts awake).
  void initialize() override;
  void addListeners() override;
  void removeListeners() override;
  // Every tray goes back to the tray pool, no tray is selected, the picture gate opens.
  void reset() override;
  // Asleep, the add buttons go unanswered; awake, they are attached again.
  void setSleep(bool sleep) override;
  [[nodiscard]] bool isActive() const override { return false; }
  [[nodiscard]] std::shared_ptr<vODataObject> data() const override { return nullptr; }
  void setData(std::shared_ptr<vODataObject> /*data*/) override {}
  // Passes the frame on to the selected tray.
  void onUpdate() override;

  // Hooks the tray's "selected", "componentDelete" and "componentVerticalChange"
  // (each once) and lays the layer out.
  void addTray(const std::shared_ptr<TrayComponent>& tray);
  // Stacks the trays, sizes the list and tells the view to place its add bar.
  void arrangeVertical(double scrollStep = 0, const std::string& action = "listOnly");
  // While held, arrangements wait; releasing runs the one they were waiting for.
  void holdArrangement(bool hold);
  // Selects down to the search hit in this layer.
  void selectOnSearchMode();
  // Ends a search descent that is still under way (the wheel was touched).
  void cancelSearchDescent();
  // Shows the worker's children answer for the selected tray: its sub-trays open the
  // sub-layer, its items hang under it.
  void showChildren(const std::shared_ptr<TrayComponent>& tray, const Value& values);

  [[nodiscard]] const std::shared_ptr<TrayComponent>& getSelectedTray() const { return _selectedTray; }
  void setSelectedTray(std::shared_ptr<TrayComponent> tray) { _selectedTray = std::move(tray); }
  [[nodiscard]] int selectedIndex() const { return _selectedIndex; }

  // --- the add bar
  // The gallery and camera buttons answer taps.
  void configureButtons();
  // A pending picture request of this layer is stored: its picture buttons answer again.
  void allowPixiePress() { _pixiePressed = false; }
  [[nodiscard]] bool pixiePressed() const { return _pixiePressed; }
  // The five buttons' handlers; adding trays, items and pictures from the bar is not
  // offered yet, so a tap on them does nothing.
  void onAddTray() {}
  void onAddSnippet() {}
  void onAddNugget() {}
  void onAddPixieStorage() {}
  void onAddPixieCamera() {}

  [[nodiscard]] bool hasButtonListeners() const { return _buttonsAttached; }

 private:
  [[nodiscard]] LayerComponentOssel* layer() const;
  [[nodiscard]] std::shared_ptr<WorkerManager> worker() const;

  void onTraySelected(const std::shared_ptr<TrayComponent>& tray);
  void onTrayDeleted(const std::shared_ptr<TrayComponent>& tray);
  void requestChildren(const std::shared_ptr<TrayComponent>& tray);
  // Selects the first tray with that record id, deselecting the trays before it.
  bool matchId(std::int32_t id);
  void requestParent(const vODataObject& hit);
  void onParent(const Value& values);
  void endDescent();
  void onScrolling(bool scrolling);
  void bandSelectedTray();
  void hookScrollEvents();

  std::shared_ptr<TrayComponent> _selectedTray;
  int _selectedIndex = 0;
  // Changes at every reset (the layer's use) and at every selection.
  std::uint64_t _generation = 0;
  std::uint64_t _selectionSerial = 0;
  bool _inDescent = false;
  bool _arrangementHeld = false;
  bool _arrangementDue = false;
  bool _awaitingSubLayer = false;
  bool _pixiePressed = false;
  // Counts the descents begun by any layer of this thread, so a layer that hands the
  // descent on can tell whether the next layer took it.
  static inline thread_local std::uint64_t descentsBegun = 0;

  static constexpr int HOOKED_BUTTONS = 3;
  std::array<DisplayObject::ListenerId, HOOKED_BUTTONS> _buttonListeners{};
  bool _buttonsAttached = false;
  bool _scrollHooked = false;
  std::array<DisplayObject::ListenerId, 2> _pictureListeners{};
  bool _pictureButtonsHooked = false;
};

}  // namespace ossel
