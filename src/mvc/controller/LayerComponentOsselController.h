#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "featuremodule/CameraModuleSubscription.h"
#include "mvc/controller/BaseComponentController.h"
#include "mvc/controller/PictureRequestMessage.h"
#include "mvc/model/CameraObject.h"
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
//
// The add bar: a new tray is named in place in this layer; a snippet, a jot or a
// picture goes to the tray the user sees selected, and only there. While a picture
// request of this layer is under way (the picture gate) its two picture buttons
// wait; the gate opens again on every outcome: the picture stored or refused, the
// picker or camera cancelled or failed, the picture's tray gone, or the layer reset.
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
  void setSelectedTray(std::shared_ptr<TrayComponent> tray);
  [[nodiscard]] int selectedIndex() const { return _selectedIndex; }

  // --- the add bar
  static constexpr const char* OPEN_TRAY_FIRST_TEXTURE = "Messages/message_open_tray_first";
  static constexpr const char* OPEN_TRAY_FIRST_MESSAGE =
      "Please open a tray first.\nTap a tray, then add snippets, jots and pictures to it.";

  // The gallery and camera buttons answer taps.
  void configureButtons();
  // A pending picture request of this layer is stored: its picture buttons answer again.
  void allowPixiePress() { _pixiePressed = false; }
  [[nodiscard]] bool pixiePressed() const { return _pixiePressed; }
  // The five buttons' handlers, left to right.
  void onAddTray();
  void onAddSnippet();
  void onAddNugget();
  void onAddPixieStorage();
  void onAddPixieCamera();
  // A picture delivered by the gallery or the camera; taken only by the layer whose
  // visibly selected tray asked for it.
  void onURLSignal(const CameraObject& picture) { onPicture(picture); }
  void onCameraUISignal(const CameraObject& picture) { onPicture(picture); }
  // The selected tray while the user sees it selected; null otherwise.
  [[nodiscard]] std::shared_ptr<TrayComponent> visibleSelectedTray() const;
  // The stored tray the user sees open, which the item and picture buttons add to;
  // without one the user is told to open a tray first.
  [[nodiscard]] std::shared_ptr<TrayComponent> trayToAddTo() const;
  void showNewItem(const TrayComponent& tray, std::int32_t type);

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
  // Drops a selected tray that no longer looks selected (a new tray's naming was
  // given up after it had deselected it).
  void dropHiddenSelection();

  // --- the add bar
  void hookPictureModules();
  void unhookPictures();
  // True when the button's tutorial was asked for instead of its action (it is due,
  // and the layer is not in the Settings slice).
  bool requestButtonTutorial(int button, std::int32_t tutorialId);
  [[nodiscard]] std::shared_ptr<vODataObject> newTrayRecord() const;
  [[nodiscard]] std::shared_ptr<vODataObject> newItemRecord(const TrayComponent& tray, std::int32_t type) const;
  [[nodiscard]] static std::int32_t regionFor(const TrayComponent& tray);
  [[nodiscard]] std::shared_ptr<vODataObject> firstPictureRecord(const TrayComponent& tray) const;
  [[nodiscard]] static std::shared_ptr<vODataObject> furtherPictureRecord(const TrayComponent& tray);
  void startPictureRequest(bool camera);
  void onPicture(const CameraObject& picture);
  void onPictureModuleEvent(const std::string& event);
  void showMessage(const char* message, const char* texture) const;
  void tellWhyNoPicture(PictureRequestMessage::Reason reason) const;

  std::shared_ptr<TrayComponent> _selectedTray;
  // The tray last told that the list scrolls, until it is told the scroll is over.
  std::shared_ptr<TrayComponent> _scrollingTray;
  // The record id the selected tray had when it was selected (-1 before it was stored).
  std::int32_t _selectedRecordId = -1;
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
  // The tray this layer's pending picture request is for.
  std::int32_t _pixieTrayId = -1;
  CameraModuleSubscription _gallery;
  CameraModuleSubscription _camera;
};

}  // namespace ossel
