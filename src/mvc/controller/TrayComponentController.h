#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "mvc/controller/BaseComponentController.h"
#include "mvc/controller/ItemKeyboardLift.h"
#include "platform/Point.h"
#include "platform/Value.h"
#include "platform/display/DisplayObject.h"

namespace ossel {

class Event;
class Timer;
struct Touch;
class TrayComponent;
class WorkerManager;

// The controller of a tray. It starts asleep: the pool hands trays out asleep and
// the layer wakes each tray it places. Awake, it turns touches on the tray's cover
// into a single tap (decided 250 ms after the touch began: select or deselect), a
// double tap (rename a selected tray), a swipe right (re-sort the items) and a swipe
// left (delete), runs the name edit with the keyboard lift, and stores every change
// through the worker.
//
// Every worker request carries what it is for and which use of the tray asked, so a
// reply is applied only to the tray that asked and only while it is still that use.
// The tray's record in memory stays authoritative: replies only give a new tray its id.
class TrayComponentController : public BaseComponentController {
 public:
  static constexpr double TAP_INTERVAL_MAX_MS = 250;
  static constexpr double MAX_MOVE = 10;
  static constexpr double SORT_SHARE = 0.5;
  static constexpr double DELETE_SHARE = 0.2;
  static constexpr double SLIDE_OUT_SECONDS = 0.3;
  static constexpr double SNAP_BACK_SECONDS = 0.1;
  static constexpr const char* NOT_DELETED_TEXTURE = "Messages/message_tray_not_deleted";
  static constexpr const char* NOT_DELETED_MESSAGE = "Sorry, this tray could not be deleted.\nPlease try again.";

  // What a save of the tray's record is for; the reply acts on it: a new name keeps
  // the tray open, the same name confirmed again closes it, a price or refresh save
  // leaves the selection alone.
  enum class SavePurpose { Rename, ConfirmName, Price, Refresh };

  explicit TrayComponentController(std::shared_ptr<IModel> model);
  ~TrayComponentController() override;

  // Takes the tray's cover, name field and plus button and listens to them for life.
  void initialize() override;
  void onTouch(TouchEvent& event) override;
  // Drops a pending tap decision.
  void reset() override;
  [[nodiscard]] bool isActive() const override { return false; }
  // Puts the keyboard focus in the name field unless another field is being edited
  // or the controller sleeps.
  void autoFocus() override;
  // Stores the whole record of a stored tray (after an item was removed).
  void updateData() override;
  // The record lives on the view.
  [[nodiscard]] std::shared_ptr<vODataObject> data() const override { return nullptr; }
  void setData(std::shared_ptr<vODataObject> /*data*/) override {}

  // Adds the code to the record's child types once and stores them.
  void updateChildType(int type);
  // Stores the record's child types as they stand (of a stored tray).
  void storeChildTypes();
  // Stores the record with its new price.
  void updatePrice(const std::shared_ptr<vODataObject>& record);
  // Sends the tray's picture request to the worker's picture save.
  void addPixie(int layerIndex);

  // --- state (read by tests and the view)
  [[nodiscard]] const std::string& labelString() const { return _labelString; }
  [[nodiscard]] const std::string& compareString() const { return _compareString; }
  [[nodiscard]] bool inTransition() const { return _inTransition; }
  [[nodiscard]] bool hasTapInterval() const { return _hasTapInterval; }
  [[nodiscard]] int tapCount() const { return _tapCount; }
  [[nodiscard]] bool hasAdjust() const { return _lift.lifted(); }
  [[nodiscard]] const Point& origPt() const { return _origPt; }
  void setOrigPt(const Point& point) { _origPt = point; }

 private:
  using Reply = std::function<void(TrayComponent& tray, TrayComponentController& controller, const Value& values)>;

  [[nodiscard]] TrayComponent* tray() const { return _tray; }
  [[nodiscard]] std::shared_ptr<WorkerManager> worker() const;
  [[nodiscard]] bool workerRunning() const;
  // Sends a dataQuery action with the tray's record. `onReply` runs only while the
  // tray is still in the use that asked; `always` runs in any case.
  bool sendRecord(const char* action, Reply onReply, std::function<void()> always = {});

  void onBegan(const Touch& touch);
  void onMoved(const Touch& touch, TouchEvent& event);
  void onEnded(const Touch& touch);
  void startTapDecision();
  void stopTapDecision();
  void checkTap();
  void startDeleteSlide();
  void snapBack();

  void onFocusIn();
  void onFocusOut();
  void onTextChange();
  void onKeyboardActivate();
  void onPlusTriggered();

  void saveToWorker(SavePurpose purpose);
  void addTrayToWorker();
  void onStored(SavePurpose purpose);
  void onAdded(const Value& values);
  // The worker did not store the tray: the layer list back in its place (a new tray
  // stays unstored, its name ready to edit again) and the user is told.
  void onSaveFailed(const Value& values);
  void deleteData();
  void onDeleteFailed();

  TrayComponent* _tray = nullptr;
  ItemKeyboardLift _lift;
  std::string _labelString;
  std::string _compareString;
  bool _inTransition = false;
  int _tapCount = 0;
  bool _hasTapInterval = false;
  bool _sortAction = false;
  bool _deleteSwipe = false;
  Point _startPt;
  Point _movePt;
  Point _currPt;
  Point _prevPt;
  bool _hasMoved = false;
  Point _origPt;
  std::unique_ptr<Timer> _tapTimer;
  DisplayObject::ListenerId _touchListener = 0;
  DisplayObject::ListenerId _plusListener = 0;
};

}  // namespace ossel
