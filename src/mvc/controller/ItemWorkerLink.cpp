/*
 * Turns the saves and deletes of one item into worker queries and hands their answers back through
 * callbacks. save() and remove() go out through send(); while an add is pending they queue in
 * _afterAdd instead, and onAdded() later gives the queued records the new id and sends them on.
 * Each request holds a weak copy of _use, which forget() replaces, so an answer can tell whether
 * its use of the item still lasts. The counter and the _adding flag must follow the requests
 * exactly, since callers can read both.
 */
#include "mvc/controller/ItemWorkerLink.h"

#include <utility>

#include "configurations/ModelEvents.h"
#include "configurations/OsselConfig.h"
#include "manager/PopupManagerOsselPortrait.h"
#include "mvc/controller/SaveFailureMessage.h"
#include "mvc/model/OsselModel.h"
#include "mvc/model/vODataObject.h"
#include "mvc/view/popups/PopupRequest.h"
#include "platform/MessageCodec.h"
#include "platform/ui/FocusManager.h"
#include "utils/DebugLog.h"
#include "workers/WorkerManager.h"

namespace ossel {
namespace {

constexpr const char* DATA_QUERY = "dataQuery";
constexpr const char* SUCCESS = "success";

// The record of a save answer; null for a failure or an answer that holds none.
std::shared_ptr<vODataObject> storedRecordOf(const Value& payload) {
  if (payload.is_null()) return nullptr;
  const auto value = MessageCodec::fromByteArray(payload);
  if (!value || !value->is_object()) {
    DebugLog::log("ItemWorkerLink: a save answer holds no record");
    return nullptr;
  }
  return std::make_shared<vODataObject>(vODataObject::fromValue(*value));
}

}  // namespace

ItemWorkerLink::ItemWorkerLink(std::shared_ptr<IModel> model) : _model(std::move(model)) {}

ItemWorkerLink::~ItemWorkerLink() = default;

std::shared_ptr<WorkerManager> ItemWorkerLink::worker() const {
  // A model of another type, or none, gives no worker, so requests report that nothing was sent.
  const auto osselModel = std::dynamic_pointer_cast<OsselModel>(_model);
  return osselModel ? osselModel->workerManager() : nullptr;
}

bool ItemWorkerLink::isRunning() const {
  const auto handle = worker();
  return handle && handle->isRunning();
}

bool ItemWorkerLink::send(const char* action, const vODataObject& record,
                          std::function<void(const Value&, bool)> onAnswer) {
  const auto handle = worker();
  if (!handle || !handle->isRunning()) return false;
  return handle->command(
      DATA_QUERY, [](const Value&) {},
      [onAnswer = std::move(onAnswer)](const Value& values) {
        // An empty or non-array answer turns into a null value, which both save and delete read as
        // a failure.
        onAnswer(values.is_array() && !values.empty() ? values.front() : Value(),
                 SaveFailureMessage::saysStorageFull(values));
      },
      action, MessageCodec::toByteArray(record.toValue()));
}

bool ItemWorkerLink::save(const std::shared_ptr<vODataObject>& record, bool isStored, Saved done) {
  if (!record || !isRunning()) return false;
  if (_adding) {
    _afterAdd.push_back({record, std::move(done), {}});
    // A waiting save counts as well, so a caller of savesInFlight() sees that newer text is still
    // to be stored.
    ++_savesInFlight;
    return true;
  }
  const bool asAdd = !isStored;
  const std::weak_ptr<int> use = _use;
  const bool sent = send(asAdd ? ModelEvents::DATA_REQUEST_ADD_UNIT : ModelEvents::DATA_REQUEST_UPDATE_UNIT, *record,
                         [this, use, asAdd, done](const Value& payload, bool storageFull) {
                           // The link itself may be gone by now, so only the static gate call may
                           // run here.
                           if (use.expired()) {
                             releaseEditGate();
                             return;
                           }
                           // Lowered before the callback, so that done() sees 0 when no other save
                           // is open.
                           --_savesInFlight;
                           auto stored = storedRecordOf(payload);
                           if (!stored) _storageFull = storageFull;
                           if (asAdd) {
                             onAdded(std::move(stored), done);
                             return;
                           }
                           done(std::move(stored), true);
                           releaseEditGate();
                         });
  if (!sent) return false;
  // Changed only after a successful send; a refused one leaves the state as it was.
  ++_savesInFlight;
  _adding = asAdd;
  return true;
}

void ItemWorkerLink::saveOrReport(const std::shared_ptr<vODataObject>& record, bool isStored, Saved done) {
  if (save(record, isStored, std::move(done))) return;
  releaseEditGate();
  // No answer came, so a full-storage flag left by an older save must not pick the message.
  _storageFull = false;
  reportSaveFailure();
}

// The first save is answered: what waited for the id goes now, in order.
void ItemWorkerLink::onAdded(std::shared_ptr<vODataObject> stored, const Saved& done) {
  // Cleared first, or the saves below would queue again. If the add failed, the first waiting save
  // goes out as a new add and sets the flag, and later saves queue behind it.
  _adding = false;
  std::vector<Waiting> waiting = std::move(_afterAdd);
  _afterAdd.clear();
  bool saveFollows = false;
  for (const Waiting& next : waiting) {
    if (stored) next.record->id = stored->id;
    if (next.saved) saveFollows = true;
  }
  const std::weak_ptr<int> use = _use;
  done(stored, !(stored && saveFollows));
  if (use.expired()) return;  // the answer ended this use of the item
  for (Waiting& next : waiting) {
    if (next.saved) {
      // save() counts the record again. With one save waiting behind the add, the count goes from
      // 2 to 1 on the answer, to 0 here and back to 1 once the update is sent.
      --_savesInFlight;
      if (!save(next.record, stored != nullptr, next.saved)) next.saved(nullptr, true);
    } else if (!stored) {
      next.deleted(true);  // nothing was stored, so nothing is left to delete
    } else if (!remove(next.record, next.deleted)) {
      next.deleted(false);
    }
  }
  if (!saveFollows) releaseEditGate();
}

bool ItemWorkerLink::remove(const std::shared_ptr<vODataObject>& record, Deleted done) {
  if (!record) return false;
  if (_adding) {
    if (!isRunning()) return false;
    _afterAdd.push_back({record, {}, std::move(done)});
    return true;
  }
  // done() runs here, before remove() returns.
  if (record->id < 0) {
    done(true);
    return true;
  }
  const std::weak_ptr<int> use = _use;
  return send(ModelEvents::DATA_REQUEST_DELETE_UNIT, *record, [use, done](const Value& payload, bool) {
    if (use.expired()) return;
    done(payload.is_string() && payload.get<std::string>() == SUCCESS);
  });
}

void ItemWorkerLink::forget() {
  // Expires the weak copies held by requests under way, so their answers no longer reach the
  // counters reset below.
  _use = std::make_shared<int>(0);
  _adding = false;
  _savesInFlight = 0;
  _afterAdd.clear();
}

void ItemWorkerLink::reportSaveFailure() const {
  if (_model) SaveFailureMessage::show(*_model, _storageFull);
}

void ItemWorkerLink::reportDeleteFailure() const { showMessage(DELETE_FAILED_MESSAGE, DELETE_FAILED_TEXTURE); }

void ItemWorkerLink::showMessage(const char* message, const char* texture) const {
  if (!_model) return;
  PopupRequest request;
  request.name = PopupManagerOsselPortrait::POPUPNAME_UNIVERSAL_CONFIRMATION;
  request.textureName = texture;
  _model->broadcastAction(ModelEvents::POPUPEVENT_SHOW_POPUP, message, request);
}

void ItemWorkerLink::releaseEditGate() {
  if (!FocusManager::focusedEditor()) OsselConfig::hasCurrentObjectInFocus = false;
}

void ItemWorkerLink::takeText(vODataObject& record, const std::string& text, int region) {
  record.name = text;
  record.content = text;
  record.region = region;
}

}  // namespace ossel
