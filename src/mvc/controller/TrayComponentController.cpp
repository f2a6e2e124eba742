/*
 * Turns touches on a tray's cover and events of its name field into selecting, renaming, sorting
 * and deleting, and sends the resulting changes to the worker. A touch runs from press through
 * moves to release, while a one-shot timer started at the press decides whether it was a single
 * tap. A name edit starts when the field gains focus and is evaluated when it loses it, which
 * leads to an add, an update or a removal. Requests that carry the tray's record go through
 * sendRecord, which ties the reply to the tray's current use. The shared flag
 * hasCurrentObjectInFocus blocks touches during an edit, so each way out of an edit has to clear
 * it.
 */
#include "mvc/controller/TrayComponentController.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <utility>

#include "configurations/ComponentEvents.h"
#include "configurations/Config.h"
#include "configurations/ModelEvents.h"
#include "configurations/OsselConfig.h"
#include "lib/QuorAnimator.h"
#include "manager/SettingsManager.h"
#include "mvc/controller/MessagePicture.h"
#include "mvc/controller/SaveFailureMessage.h"
#include "mvc/controller/PixieStoreRequest.h"
#include "mvc/controller/SettingsSingleController.h"
#include "mvc/model/CameraObject.h"
#include "mvc/model/OsselModel.h"
#include "mvc/model/vODataObject.h"
#include "mvc/view/components/PixieComponentOssel.h"
#include "mvc/view/components/TrayComponent.h"
#include "platform/IntegerFit.h"
#include "platform/MessageCodec.h"
#include "platform/display/Button.h"
#include "platform/display/Quad.h"
#include "platform/display/Timer.h"
#include "platform/display/Touch.h"
#include "platform/display/TouchEvent.h"
#include "platform/ui/TextEditor.h"
#include "platform/ui/TextInput.h"
#include "utils/DebugLog.h"
#include "utils/Utils.h"
#include "workers/WorkerManager.h"

namespace ossel {
namespace {

constexpr const char* DATA_QUERY = "dataQuery";
// A touch that travelled further than this is a drag, not a tap.
constexpr double TAP_SLOP = 20;

std::string lowerCase(std::string text) {
  // The parameter is unsigned char because std::tolower has undefined behaviour for a negative
  // char, which bytes above 127 can be.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

bool isPlaceholder(const std::string& text) { return Utils::isEmptyName(text, TrayComponent::EMPTY_NAME); }

// The record a dataQuery reply holds, or none for null or an unreadable reply.
std::optional<vODataObject> storedRecord(const Value& values) {
  // The payload may come bare or as the first element of a list, so [bytes] and bytes are read
  // alike.
  const Value& payload = values.is_array() && !values.empty() ? values.front() : values;
  if (payload.is_null()) return std::nullopt;
  const auto decoded = MessageCodec::fromByteArray(payload);
  if (!decoded || !decoded->is_object()) return std::nullopt;
  return vODataObject::fromValue(*decoded);
}

// A delete is answered with a plain string instead of an encoded record. Both "success" and
// ["success"] count; another string, null or an object counts as a failure.
bool answeredSuccess(const Value& values) {
  const Value& payload = values.is_array() && !values.empty() ? values.front() : values;
  return payload.is_string() && payload.get<std::string>() == "success";
}

int intSetting(const char* key) {
  const Value value = SettingsManager::getInstance().getProperty(key, 0);
  // A number outside the int range is pulled to its nearest end, and a value that yields no number
  // counts as 0, the same as a missing setting.
  return IntegerFit::clamped<int>(value).value_or(0);
}

}  // namespace

TrayComponentController::TrayComponentController(std::shared_ptr<IModel> model)
    : BaseComponentController(std::move(model)) {}

// Defined here because Timer is only forward-declared in the header, and the unique_ptr needs the
// complete type to destroy it.
TrayComponentController::~TrayComponentController() = default;

std::shared_ptr<WorkerManager> TrayComponentController::worker() const {
  // Gives null when the model is no OsselModel, so callers have to check the handle before using
  // it.
  const auto osselModel = std::dynamic_pointer_cast<OsselModel>(model());
  return osselModel ? osselModel->workerManager() : nullptr;
}

bool TrayComponentController::workerRunning() const {
  const auto handle = worker();
  return handle && handle->isRunning();
}

void TrayComponentController::initialize() {
  _tray = dynamic_cast<TrayComponent*>(view());
  // Comes before the check below, so the controller sleeps even when its view is no tray or has no
  // field.
  setSleep(true);
  if (_tray == nullptr || !_tray->textInput()) return;
  // The resting place. The release of a touch, the end of a delete slide and a failed delete all
  // bring the tray back to this x, so a layer that moves the tray has to update it through
  // setOrigPt.
  _origPt = {_tray->x(), _tray->y()};
  const auto& field = _tray->textInput();
  field->addEventListener(TextEditor::FOCUS_IN, [this](Event&) { onFocusIn(); });
  field->addEventListener(TextEditor::FOCUS_OUT, [this](Event&) { onFocusOut(); });
  field->addEventListener(Event::CHANGE, [this](Event&) { onTextChange(); });
  field->addEventListener(TextEditor::SOFT_KEYBOARD_ACTIVATE, [this](Event&) { onKeyboardActivate(); });
  field->addEventListener(TextEditor::SOFT_KEYBOARD_DEACTIVATE, [this](Event&) { _lift.keyboardHidden(model()); });
  // The keyboard's Return ends the edit, as a phone keyboard's Done does.
  // The field's own listener holds it by a plain pointer: a shared one would keep the
  // field alive through itself.
  field->addEventListener(TextEditor::ENTER, [editor = field.get()](Event&) { editor->clearFocus(); });
  _touchListener = _tray->hiderTop()->addEventListener(Event::TOUCH, [this](Event& event) {
    if (auto* touch = event.as<TouchEvent>()) onTouch(*touch);
  });
  _plusListener = _tray->plusBtn()->addEventListener(Event::TRIGGERED, [this](Event&) { onPlusTriggered(); });
}

void TrayComponentController::reset() { stopTapDecision(); }

// ---- touches ----

void TrayComponentController::onTouch(TouchEvent& event) {
  if (sleep() || _tray == nullptr || OsselConfig::hasTriggeredTutorial) return;
  const Touch* touch = event.getTouch(*_tray->hiderTop());
  // While any name is being edited the flag is set, and touches on the other trays are ignored
  // too.
  if (touch == nullptr || OsselConfig::hasCurrentObjectInFocus) return;
  // During a slide, and until the worker has answered a delete, touches are swallowed here so that
  // objects further up do not act on them either.
  if (_inTransition) {
    event.stopPropagation();
    return;
  }
  switch (touch->phase) {
    case TouchPhase::Began:
      onBegan(*touch);
      break;
    case TouchPhase::Moved:
      // A Settings row has no swipes; it still gets the press and the release, which its tap
      // needs.
      if (!_tray->asSettings()) onMoved(*touch, event);
      break;
    case TouchPhase::Ended:
      onEnded(*touch);
      break;
    default:
      break;
  }
}

void TrayComponentController::onBegan(const Touch& touch) {
  _startPt = {touch.globalX, touch.globalY};
  _currPt = _prevPt = _startPt;
  _hasMoved = false;
  _deleteSwipe = false;
  // The second press of a double tap falls into the running interval and must not restart it: the
  // 250 ms count from the first press.
  if (!_hasTapInterval) startTapDecision();
}

void TrayComponentController::onMoved(const Touch& touch, TouchEvent& event) {
  _movePt = {touch.globalX, touch.globalY};
  // The first move is measured from the press, later ones from the move before, so step is the
  // direction of the latest movement and not of the whole gesture.
  _prevPt = _hasMoved ? _currPt : _startPt;
  _currPt = _movePt;
  _hasMoved = true;
  const double step = _currPt.x - _prevPt.x;
  const double travel = std::abs(_startPt.x - _movePt.x);
  const double width = _tray->width();
  if (step > 0) {
    // Only noted here; the sorting waits for the release in onEnded. On a selected tray 300 wide
    // the finger must have travelled 150.
    if (_tray->isSelected() && travel >= SORT_SHARE * width) _sortAction = true;
    return;
  }
  // A step of 0 is a purely vertical move. Once a swipe has counted as a delete, later moves of
  // the same touch are ignored, so neither the tutorial nor the slide starts twice.
  if (step == 0 || _deleteSwipe) return;
  // Both limits must hold. On a tray 300 wide, a press at x 250 and a move to 190 travels 60,
  // which is not more than 0.2 * 300; at 189 it is 61 and the delete begins. The fixed minimum of
  // 10 matters only for trays narrower than 50.
  if (_startPt.x - _movePt.x >= MAX_MOVE && travel > DELETE_SHARE * width) {
    event.stopPropagation();
    _deleteSwipe = true;
    if (!_tray->hasDeleteTutorial()) return;
    startDeleteSlide();
  }
}

void TrayComponentController::onEnded(const Touch& touch) {
  if (_sortAction) {
    _sortAction = false;
    _tray->swipeAndSort();
    return;
  }
  const double travel = std::hypot(touch.globalX - _startPt.x, touch.globalY - _startPt.y);
  // A drag gets tap count 0, which checkTap ignores. A finger that strays by 12 and 16 has
  // travelled exactly 20 and still counts as a tap.
  _tapCount = travel > TAP_SLOP ? 0 : touch.tapCount;
  // The second release must come while the interval still runs. Stopping the timer keeps checkTap
  // from also treating the touch as a single tap; on an unselected tray the double tap therefore
  // changes no selection.
  if (_hasTapInterval && _tapCount >= 2) {
    stopTapDecision();
    if (_tray->isSelected() && !_tray->asSettings()) _tray->textInput()->setFocus();
  }
  if (!sleep() && _tray->x() != _origPt.x) snapBack();
}

void TrayComponentController::startTapDecision() {
  _hasTapInterval = true;
  _tapTimer = std::make_unique<Timer>(TAP_INTERVAL_MAX_MS, 1);
  _tapTimer->onTimer.add([this] { checkTap(); });
  _tapTimer->start();
}

void TrayComponentController::stopTapDecision() {
  // The timer is stopped but kept, because checkTap calls this from inside the timer's own
  // callback, and destroying it there would pull the callback away while it runs.
  if (_tapTimer) _tapTimer->stop();
  _hasTapInterval = false;
}

void TrayComponentController::checkTap() {
  if (sleep() || _tray == nullptr) return;
  stopTapDecision();
  // Runs once the interval is over. A count of 0 means a drag or a press not yet released, so
  // nothing is selected.
  if (_tapCount != 1) return;
  _tapCount = 0;
  const auto record = _tray->data();
  if (!record) return;
  if (_tray->asSettings()) {
    if (lowerCase(record->name) == "infobase" && OsselConfig::hasTutorial && intSetting("infobaseTutorial") == 0) {
      _tray->checkInfobaseTutorial();
      return;
    }
    // The values are copied before the selection changes, so the router gets them as they were at
    // the tap, while isSelected is read afterwards and tells the new state.
    const std::int32_t id = record->id;
    const std::string name = record->name;
    const std::int32_t typeId = record->typeId;
    _tray->setSelected(true);
    SettingsSingleController::getInstance().executeWithParams(id, name, typeId, _tray->isSelected());
    return;
  }
  _tray->setSelected(true);
}

void TrayComponentController::startDeleteSlide() {
  _inTransition = true;
  const double width = _tray->width();
  // The tray slides left by half its width and fades out. It is put back at its resting x while
  // still transparent, and only then is the delete requested; _inTransition stays set until that
  // request is settled.
  QuorAnimator::justTween(_tray, {{"x", -0.5 * width}, {"alpha", 0.0}}, SLIDE_OUT_SECONDS, "easeOut",
                          [this](DisplayObject* target) {
                            if (target != nullptr) target->setX(_origPt.x);
                            deleteData();
                          });
}

void TrayComponentController::snapBack() {
  _inTransition = true;
  QuorAnimator::justTween(_tray, {{"x", _origPt.x}, {"alpha", 1.0}}, SNAP_BACK_SECONDS, "easeOut",
                          [this](DisplayObject*) { _inTransition = false; });
}

// ---- name editing ----

void TrayComponentController::autoFocus() {
  if (OsselConfig::hasCurrentObjectInFocus || sleep() || _tray == nullptr) return;
  _tray->textInput()->setFocus();
}

void TrayComponentController::onTextChange() {
  if (sleep() || _inTransition || _tray == nullptr) return;
  _labelString = _tray->textInput()->text();
}

void TrayComponentController::onFocusIn() {
  if (sleep() || _inTransition || _tray == nullptr || _tray->asSettings()) return;
  OsselConfig::hasCurrentObjectInFocus = true;
  // The cover lies over the field and takes its touches, so it is hidden during the edit;
  // onFocusOut shows it again.
  _tray->hiderTop()->setVisible(false);
  _tray->textInput()->selectAll();
}

void TrayComponentController::onKeyboardActivate() {
  if (_tray == nullptr) return;
  // The lower edge of the field in stage coordinates, taken as the tray's top plus the field's
  // height: a top at 400 and a height of 50 give 450.
  const double bottom = _tray->localToGlobal({0, 0}).y + _tray->textInput()->height();
  _lift.keyboardShownAt(model(), bottom, Config::appBounds.height);
}

void TrayComponentController::onFocusOut() {
  if (_tray == nullptr) return;
  // The lift is undone and the cover shown before any of the early returns below, so no outcome of
  // the edit leaves the layer raised or the tray deaf to touches.
  _lift.undo(model());
  _tray->hiderTop()->setVisible(true);
  if (_tray->asSettings() || sleep() || _inTransition || !_tray->data()) {
    OsselConfig::hasCurrentObjectInFocus = false;
    return;
  }
  const std::string text = _tray->textInput()->text();
  if (isPlaceholder(text)) {
    OsselConfig::hasCurrentObjectInFocus = false;
    // A tray whose layer is closing goes back to the pool anyway.
    if (_tray->leavingStage() && !_tray->isSaved()) return;
    if (_tray->isSaved()) {
      // A stored tray keeps its name: emptying the field is not a way to delete it.
      _tray->textInput()->setText(_tray->trayName());
      _labelString = _tray->trayName();
      return;
    }
    _tray->textInput()->setText(TrayComponent::EMPTY_NAME);
    // The tray was never stored, so deleteData takes it off the view without asking the worker.
    deleteData();
    return;
  }
  auto& record = *_tray->data();
  record.name = _labelString;
  record.content = _labelString;
  record.region = _tray->regionId();
  // The comparison is with the name confirmed last. After "Food", confirming "Food" again sends
  // ConfirmName and "Drinks" sends Rename; the reply then treats the selection differently.
  const bool renamed = text != _compareString;
  if (renamed) _compareString = text;
  // With no worker there will be no reply to end the edit, so the flag is cleared here. The new
  // name remains in the record in memory.
  if (!workerRunning()) {
    OsselConfig::hasCurrentObjectInFocus = false;
    return;
  }
  if (!_tray->isSaved()) {
    addTrayToWorker();
  } else {
    saveToWorker(renamed ? SavePurpose::Rename : SavePurpose::ConfirmName);
  }
}

// ---- saving ----

bool TrayComponentController::sendRecord(const char* action, Reply onReply, std::function<void()> always) {
  const auto handle = worker();
  // False means nothing was sent and neither callback will run, so the caller must do its own
  // cleanup.
  if (_tray == nullptr || !_tray->data() || !handle || !handle->isRunning()) return false;
  // A living tray is not proof enough, because the pool reuses the same object. If use 3 asked and
  // the tray is in use 4 when the answer comes, onReply is skipped.
  const std::weak_ptr<DisplayObject> weak = _tray->weak_from_this();
  const std::uint64_t use = _tray->generation();
  return handle->command(
      DATA_QUERY, [](const Value&) {},
      [weak, use, onReply = std::move(onReply), always = std::move(always)](const Value& values) {
        // Runs ahead of the checks, so the shared focus flag is cleared even when the asking tray
        // is gone, reused or asleep.
        if (always) always();
        auto owner = std::dynamic_pointer_cast<TrayComponent>(weak.lock());
        if (!owner || owner->generation() != use) return;
        auto* controller = owner->trayController();
        if (controller == nullptr || controller->sleep()) return;
        onReply(*owner, *controller, values);
      },
      action, MessageCodec::toByteArray(_tray->data()->toValue()));
}

void TrayComponentController::saveToWorker(SavePurpose purpose) {
  if (_tray == nullptr || _tray->asSettings() || sleep()) return;
  const bool editing = purpose == SavePurpose::Rename || purpose == SavePurpose::ConfirmName;
  // The edit ends with its reply, whatever happened to the tray meanwhile.
  auto endEdit = [editing] {
    if (editing) OsselConfig::hasCurrentObjectInFocus = false;
  };
  const bool sent = sendRecord(
      ModelEvents::DATA_REQUEST_UPDATE_UNIT,
      [purpose, editing](TrayComponent& tray, TrayComponentController& controller, const Value& values) {
        const auto stored = storedRecord(values);
        if (!stored) {
          DebugLog::log("TrayComponentController: the worker did not store tray " + std::to_string(tray.trayId()));
          // A failed price or refresh save is only logged; the user hears of a failure only after
          // editing a name.
          if (editing) controller.onSaveFailed(values);
          return;
        }
        if (purpose == SavePurpose::Rename) {
          // The tray stays open after a rename. The check matters because setting the selection on
          // an open tray would close it, which is what ConfirmName wants.
          if (!tray.isSelected()) tray.setSelected(true);
        } else if (purpose == SavePurpose::ConfirmName) {
          // Confirming the same name again closes the tray, as a second tap does.
          tray.setSelected(true);
        }
        if (editing) {
          tray.setTrayName(stored->name);
          tray.setTrayId(stored->id);
        }
      },
      endEdit);
  if (!sent) endEdit();
}

void TrayComponentController::addTrayToWorker() {
  auto endEdit = [] { OsselConfig::hasCurrentObjectInFocus = false; };
  const bool sent = sendRecord(
      ModelEvents::DATA_REQUEST_ADD_TRAY,
      [](TrayComponent&, TrayComponentController& controller, const Value& values) { controller.onAdded(values); },
      endEdit);
  if (!sent) endEdit();
}

void TrayComponentController::onAdded(const Value& values) {
  const auto stored = storedRecord(values);
  if (!stored) {
    onSaveFailed(values);
    return;
  }
  auto& record = *_tray->data();
  // Only the id is taken over from the reply. From setSaved on, a name edit is sent as an update
  // and a delete has to go through the worker.
  record.id = stored->id;
  _tray->setSaved(true);
  _tray->setTrayName(record.name);
  _tray->setTrayId(record.id);
  // The edit is over before the tray announces itself, so the layers answer it.
  OsselConfig::hasCurrentObjectInFocus = false;
  _tray->setSelected(true);
  // Listeners get a clone, so changing its name or id does not reach the tray's own record.
  model()->broadcastAction(ComponentEvents::COMPONENT_SAVED, "", std::make_shared<vODataObject>(record.clone()));
}

void TrayComponentController::onSaveFailed(const Value& values) {
  OsselConfig::hasCurrentObjectInFocus = false;
  model()->broadcastAction(ModelEvents::GLOBAL_FOCUS_NORMALIZE);
  // The reply itself decides whether the message speaks of full storage. The record keeps the
  // typed name, and a new tray is still unsaved, so confirming its name again sends another add.
  SaveFailureMessage::show(*model(), SaveFailureMessage::saysStorageFull(values));
}

void TrayComponentController::updateChildType(int type) {
  if (sleep() || _tray == nullptr || !_tray->data()) return;
  auto& record = *_tray->data();
  if (!record.childTypes || !record.childTypes->is_array()) record.childTypes = std::make_shared<Value>(Value::array());
  for (const Value& code : *record.childTypes) {
    // A code already listed ends the call without a request: for [1, 3], adding 3 changes nothing,
    // while 5 gives [1, 3, 5] and a save.
    if (IntegerFit::of<int>(code) == type) return;
  }
  // A new list, so that clones made earlier keep theirs.
  Value codes = *record.childTypes;
  codes.push_back(type);
  record.childTypes = std::make_shared<Value>(std::move(codes));
  storeChildTypes();
}

void TrayComponentController::storeChildTypes() {
  // For a tray not yet stored the longer list stays in memory only, since the worker has no stored
  // tray to update.
  if (sleep() || _tray == nullptr || !_tray->data() || !_tray->isSaved() || _tray->asSettings()) return;
  sendRecord(ModelEvents::DATA_REQUEST_UPDATE_CHILDTYPE, [](TrayComponent& tray, TrayComponentController&, const Value& values) {
    if (!storedRecord(values)) DebugLog::log("TrayComponentController: child types of tray " + std::to_string(tray.trayId()) + " not stored");
  });
}

void TrayComponentController::updatePrice(const std::shared_ptr<vODataObject>& record) {
  if (sleep() || _tray == nullptr || !record || !_tray->isSaved()) return;
  // Compares the pointers, not the contents: a record the view already holds is not set again,
  // even if its price changed.
  if (record != _tray->data()) _tray->setData(record);
  saveToWorker(SavePurpose::Price);
}

void TrayComponentController::updateData() {
  if (sleep() || _tray == nullptr || !_tray->isSaved()) return;
  saveToWorker(SavePurpose::Refresh);
}

// ---- delete ----

void TrayComponentController::deleteData() {
  if (sleep() || _tray == nullptr) return;
  // A tray the worker never stored needs no request. The transition ends first, as there is no
  // reply that could end it later.
  if (!_tray->isSaved()) {
    _inTransition = false;
    _tray->onDelete();
    return;
  }
  const bool sent = sendRecord(ModelEvents::DATA_REQUEST_DELETE_UNIT,
                               [](TrayComponent& tray, TrayComponentController& controller, const Value& values) {
                                 if (!answeredSuccess(values)) {
                                   controller.onDeleteFailed();
                                   return;
                                 }
                                 controller._inTransition = false;
                                 tray.onDelete();
                               });
  if (!sent) onDeleteFailed();
}

void TrayComponentController::onDeleteFailed() {
  // The tray stays: back in place, visible and answering touches, and the user is told.
  QuorAnimator::removeTween(_tray);
  _tray->setPosition(_origPt.x, _tray->y());
  _tray->setAlpha(1);
  _tray->setTouchable(true);
  _inTransition = false;
  DebugLog::log("TrayComponentController: tray " + std::to_string(_tray->trayId()) + " was not deleted");
  showMessagePicture(*model(), NOT_DELETED_MESSAGE, NOT_DELETED_TEXTURE);
}

// ---- sub-trays and pictures ----

void TrayComponentController::onPlusTriggered() {
  // A sub-tray cannot open a further layer, and on other trays the button works only while it is
  // visible and the tray is selected.
  if (sleep() || _tray == nullptr || !_tray->isSelected() || !_tray->plusBtn()->visible() || _tray->asSubTray()) {
    return;
  }
  if (!_tray->data()) return;
  // Emptied before the broadcast, so whoever answers the event finds this list without entries of
  // an earlier tray.
  model()->conceptList()[1].clear();
  model()->broadcastAction(ModelEvents::LAYER_ADD_SUB_LAYER, "", std::make_shared<vODataObject>(_tray->data()->clone()));
}

void TrayComponentController::addPixie(int /*layerIndex*/) {
  if (_tray == nullptr) return;
  const auto& group = _tray->getPix();
  // The tray's own layer index is used; the argument is ignored. Indexes other than 0 and 1 are
  // turned away below.
  const int layerIndex = _tray->layerIndex();
  if (sleep() || !_tray->cameraData() || !group || (layerIndex != 0 && layerIndex != 1)) {
    DebugLog::log("TrayComponentController: a picture without its request, group or layer is not stored");
    // Its placeholder goes and the layers may ask again.
    if (group) group->storeFailed(group->layerIndex(), group->parentId());
    return;
  }
  // A copy, so filling in the group's data leaves the camera data on the tray unchanged.
  CameraObject request = *_tray->cameraData();
  if (group->data()) request.pixieVOData = *group->data();
  // A group is stored once the worker gave it an id; thumbnails need not have arrived.
  const bool groupStored = group->data() && group->data()->id >= 0;
  const std::weak_ptr<DisplayObject> weak = _tray->weak_from_this();
  const std::uint64_t use = _tray->generation();
  // A tray without a record passes -1 as its id. The group is looked up through the callback at
  // the time it is needed, and null means the tray is gone or in another use.
  PixieStoreRequest::send(model(), request, groupStored, layerIndex, _tray->data() ? _tray->data()->id : -1,
                          [weak, use]() -> PixieComponentOssel* {
                            auto tray = std::dynamic_pointer_cast<TrayComponent>(weak.lock());
                            if (!tray || tray->generation() != use) return nullptr;
                            return tray->getPix().get();
                          });
}

}  // namespace ossel
