/*
 * Lets the user rename a wheel slice in its own label. A model action with the label's angle gives
 * it focus; gaining focus notes the old name, and losing it writes the text into the shared record
 * and sends that to the worker. The reply either replaces the record's content or brings the noted
 * name back. OsselConfig::hasCurrentObjectInFocus stays set from the focus until the reply, which
 * keeps RurarudController from acting on touches meanwhile. initialize has to run once the view
 * exists, since it takes the label from it.
 */
#include "mvc/controller/RurarudHitterController.h"

#include <cmath>
#include <utility>

#include "configurations/Config.h"
#include "configurations/ModelEvents.h"
#include "configurations/OsselConfig.h"
#include "manager/PopupManagerOsselPortrait.h"
#include "mvc/model/OsselModel.h"
#include "mvc/model/vODataObject.h"
#include "mvc/view/components/RurarudHitterComponent.h"
#include "mvc/view/popups/PopupRequest.h"
#include "platform/MessageCodec.h"
#include "platform/ui/TextEditor.h"
#include "platform/ui/TextInput.h"
#include "utils/DebugLog.h"
#include "utils/Utils.h"
#include "workers/WorkerManager.h"

namespace ossel {
namespace {

// any_cast matches the exact type, so an int is not found by asking for a double and both have to
// be tried. RurarudController sends an int; a value of another type gives no angle and the action
// is ignored.
std::optional<double> angleOf(const std::any& dataObject) {
  if (const auto* whole = std::any_cast<int>(&dataObject)) return *whole;
  if (const auto* real = std::any_cast<double>(&dataObject)) return *real;
  return std::nullopt;
}

}  // namespace

RurarudHitterController::RurarudHitterController(std::shared_ptr<IModel> model)
    : BaseComponentController(std::move(model)) {}

RurarudHitterController::~RurarudHitterController() { *_alive = false; }

// Null when the view is missing or of another type, so callers have to test the result.
RurarudHitterComponent* RurarudHitterController::hitter() const {
  return dynamic_cast<RurarudHitterComponent*>(view());
}

bool RurarudHitterController::isSettingsSlice() const {
  const auto* label = hitter();
  return label != nullptr && label->data() && OsselConfig::isSettings(label->data()->domainId);
}

void RurarudHitterController::initialize() {
  _modelSubscription.listen(model(), [this](const std::string& action, const std::string&, const std::any& data) {
    onModelAction(action, data);
  });
  if (const auto osselModel = std::dynamic_pointer_cast<OsselModel>(model())) {
    _workerManager = osselModel->workerManager();
  }
  const auto* label = hitter();
  // Without a label no edit can start, so the listeners are left out; the model subscription and
  // the worker handle are already in place.
  if (label == nullptr || !label->userLabel()) return;
  _label = label->userLabel();
  _labelWidth = label->textWidth();
  _label->addEventListener(TextEditor::FOCUS_IN, [this](Event&) { onFocusIn(); });
  _label->addEventListener(TextEditor::FOCUS_OUT, [this](Event&) { onFocusOut(); });
  _label->addEventListener(TextEditor::SOFT_KEYBOARD_ACTIVATE, [this](Event& event) { onKeyboardActivate(event); });
  _label->addEventListener(TextEditor::SOFT_KEYBOARD_DEACTIVATE, [this](Event&) { onKeyboardDeactivate(); });
  // The keyboard's return key ends the edit, as a phone's "done" key does.
  _label->addEventListener(TextEditor::ENTER, [this](Event&) {
    // Clearing the focus leads to onFocusOut, where the name is saved, so the return key needs no
    // save of its own.
    if (_label) _label->clearFocus();
  });
}

void RurarudHitterController::autoFocus() {
  if (_label) _label->setFocus();
}

void RurarudHitterController::onModelAction(const std::string& action, const std::any& dataObject) {
  if (action != ModelEvents::UPDATE_RURARUD_SLICE_FOCUS_IN) return;
  const auto angle = angleOf(dataObject);
  const auto* label = hitter();
  // The action carries one angle for all labels, and a label reacts if that equals its own normal
  // angle. The settings slice is excluded, so a long press does not open it for renaming.
  if (!angle || label == nullptr || *angle != label->normalAngle() || isSettingsSlice()) return;
  autoFocus();
}

void RurarudHitterController::onFocusIn() {
  OsselConfig::hasCurrentObjectInFocus = true;
  // The old values must be noted now, because onFocusOut overwrites them in the record before the
  // save is answered.
  if (const auto* label = hitter(); label != nullptr && label->data()) {
    _storedName = label->data()->name;
    _storedContent = label->data()->content;
  }
}

void RurarudHitterController::onKeyboardActivate(Event& event) {
  if (isSettingsSlice()) return;
  // Stopping the event keeps it from listeners that come after this one while the wheel is being
  // dragged.
  if (_isRurarudDragging) {
    event.stopImmediatePropagation();
    return;
  }
  const auto* label = hitter();
  if (label == nullptr || !_label) return;
  const double stageHeight = Config::appBounds.height;
  const double labelBottom = label->localToGlobal({0, 0}).y + _label->boxHeight();
  // On a stage 1000 high the limit is 600: a label whose bottom is at 600 stays in place, one at
  // 601 lifts the scene.
  if (labelBottom <= static_cast<int>(LIFT_LIMIT * stageHeight)) return;
  _lifted = true;
  // With a stage height of 1000 and a label width of 100 the lift is 380. The width is the one
  // read in initialize.
  const double lift = std::abs(0.5 * stageHeight - 1.2 * _labelWidth);
  if (model()) model()->broadcastAction(ModelEvents::GLOBAL_LIFT_YPOS_SCENE, "", lift);
}

void RurarudHitterController::onKeyboardDeactivate() {
  if (isSettingsSlice()) return;
  if (_lifted) normalizeScene();
}

void RurarudHitterController::normalizeScene() {
  // Both the closing keyboard and the lost focus may end a lift. Clearing the flag here lets
  // whichever comes first bring the scene back and the other do nothing.
  _lifted = false;
  if (model()) model()->broadcastAction(ModelEvents::GLOBAL_NORMALIZE_YPOS_SCENE, "", 0.0);
}

void RurarudHitterController::onFocusOut() {
  const auto* label = hitter();
  if (label != nullptr && label->data() && _label) {
    // A label of nothing but spaces is a slice without a name, which asks for one.
    const std::string text = Utils::isBlank(_label->text()) ? std::string() : _label->text();
    label->data()->name = text;
    label->data()->content = text;
    save();
  } else {
    // Nothing is saved here, so no reply will release the flag and it has to be released at once.
    OsselConfig::hasCurrentObjectInFocus = false;
  }
  if (_lifted) normalizeScene();
}

void RurarudHitterController::save() {
  // hitter() is not tested here: the caller has already found the label and its record. Holding
  // the record itself ties the reply to it even if the label shows another one by then.
  const std::shared_ptr<vODataObject> record = hitter()->data();
  const bool sent =
      _workerManager && _workerManager->isRunning() &&
      _workerManager->command(
          "dataQuery", [](const Value&) {},
          [this, record, alive = _alive](const Value& values) {
            if (!*alive) return;
            _isSaving = false;
            OsselConfig::hasCurrentObjectInFocus = false;
            // The answer may come bare or as the first item of an array; both forms are accepted.
            const Value& reply = values.is_array() && !values.empty() ? values.front() : values;
            const auto stored = MessageCodec::fromByteArray(reply);
            // An answer that does not decode to an object counts as a failed save.
            if (!stored || !stored->is_object()) return restoreStoredName(record);
            // The wheel shares this record, so both keep showing what the store holds.
            *record = vODataObject::fromValue(*stored);
            applySaved(record);
          },
          ModelEvents::DATA_REQUEST_UPDATE_UNIT, MessageCodec::toByteArray(record->toValue()));
  if (sent) {
    _isSaving = true;
    return;
  }
  DebugLog::log("the slice name is not saved: the worker is not running");
  // No reply will come, so the focus flag is released here; left set, it would keep the wheel from
  // reacting to touches.
  OsselConfig::hasCurrentObjectInFocus = false;
  restoreStoredName(record);
}

void RurarudHitterController::applySaved(const std::shared_ptr<vODataObject>& record) {
  // The text is set only if the label still shows this very record, so a late reply does not
  // overwrite another slice's name.
  if (auto* label = hitter(); label != nullptr && label->data() == record && _label) _label->setText(record->name);
  if (!model()) return;
  // Works on a copy of the list and hands it back through setDomainList, so the model receives the
  // change as a new list. The entry is replaced by a clone, which keeps the model's record apart
  // from the one edited here. Without a matching domain the model is left alone.
  UnitList domains = model()->domainList();
  for (auto& entry : domains) {
    if (entry && entry->domainId == record->domainId) {
      entry = std::make_shared<vODataObject>(record->clone());
      model()->setDomainList(std::move(domains));
      return;
    }
  }
}

void RurarudHitterController::restoreStoredName(const std::shared_ptr<vODataObject>& record) {
  // Compared before the old values are put back. If the edit changed nothing, a failed save loses
  // nothing and the user is not told.
  const bool changed = record->name != _storedName || record->content != _storedContent;
  record->name = _storedName;
  record->content = _storedContent;
  if (auto* label = hitter(); label != nullptr && label->data() == record && _label) _label->setText(_storedName);
  if (changed) tellRenameFailed();
}

void RurarudHitterController::tellRenameFailed() {
  if (!model()) return;
  PopupRequest request;
  request.name = PopupManagerOsselPortrait::POPUPNAME_UNIVERSAL_CONFIRMATION;
  request.textureName = RENAME_FAILED_TEXTURE;
  model()->broadcastAction(ModelEvents::POPUPEVENT_SHOW_POPUP, RENAME_FAILED_MESSAGE, request);
}

}  // namespace ossel
