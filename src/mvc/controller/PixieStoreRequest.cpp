/*
 * Sends one picture to the worker and passes the outcome first to the photo group, then to the
 * model's listeners. The group gets it through updateData or storeFailed; when there is no group,
 * or the call returns false, LOADER_DATA_UPDATE is broadcast here instead. The end notice follows
 * that step, so its listeners run after the group was told. When the worker is not running no
 * notice goes out, and a caller has to act on the false result.
 */
#include "mvc/controller/PixieStoreRequest.h"

#include <optional>
#include <utility>

#include "configurations/Config.h"
#include "configurations/ModelEvents.h"
#include "manager/PopupManagerOsselPortrait.h"
#include "mvc/controller/ModelWorker.h"
#include "mvc/view/components/PixieComponentOssel.h"
#include "mvc/view/popups/PopupRequest.h"
#include "platform/MessageCodec.h"
#include "utils/DebugLog.h"
#include "workers/OsselWorker.h"

namespace ossel {
namespace {

// Lets the tray layers ask for the next picture when no group took the answer.
void releaseLayers(const std::shared_ptr<IModel>& model, const std::optional<vODataObject>& record) {
  if (!model) return;
  // Without a record an empty one is sent, so listeners receive a vODataObject either way.
  model->broadcastAction(ModelEvents::LOADER_DATA_UPDATE, "",
                         std::make_shared<vODataObject>(record ? record->clone() : vODataObject()));
}

void announce(const std::shared_ptr<IModel>& model, const char* action, PixieStoreNotice notice) {
  if (model) model->broadcastAction(action, "", std::move(notice));
}

void showUnsupported(const std::shared_ptr<IModel>& model, const std::string& filename) {
  if (!model) return;
  PopupRequest popup;
  popup.name = PopupManagerOsselPortrait::POPUPNAME_UNIVERSAL_CONFIRMATION;
  popup.textureName = PixieStoreRequest::UNSUPPORTED_TEXTURE;
  model->broadcastAction(ModelEvents::POPUPEVENT_SHOW_POPUP, PixieStoreRequest::unsupportedMessage(filename), popup);
}

}  // namespace

std::string PixieStoreRequest::unsupportedMessage(const std::string& filename) {
  return "Sorry, \"" + filename + "\" is not supported by Ossel.\nPlease upload another\nfile format.\n\nThanks";
}

bool PixieStoreRequest::send(const std::shared_ptr<IModel>& model, const CameraObject& request, bool exists,
                             int layerIndex, int parentId, GroupLookup currentGroup) {
  const auto worker = runningWorkerOf(model);
  if (!worker) {
    DebugLog::log("picture: the worker is not running; nothing is stored");
    PixieComponentOssel* group = currentGroup ? currentGroup() : nullptr;
    if (group == nullptr || !group->storeFailed(layerIndex, parentId)) releaseLayers(model, request.pixieVOData);
    return false;
  }
  // The pending command holds the model weakly; if the model is gone when the answer comes, the
  // broadcasts are skipped, though the group is still looked up and told.
  const std::weak_ptr<IModel> weakModel = model;
  const std::string filename = request.filename.value_or("");
  const auto fallback = request.pixieVOData;
  const auto ticket = std::make_shared<const int>(0);
  CameraObject announced = request;
  worker->command(
      OsselWorker::ENCODE_AND_SAVE, nullptr,
      [weakModel, filename, fallback, layerIndex, parentId, currentGroup, ticket, announced](const Value& values) {
        const auto model = weakModel.lock();
        // A missing value, or bytes that do not decode to an object, count as a refusal.
        const auto stored = values.is_array() && !values.empty() ? MessageCodec::fromByteArray(values[0]) : std::nullopt;
        PixieComponentOssel* group = currentGroup ? currentGroup() : nullptr;
        if (!stored || !stored->is_object()) {
          DebugLog::log("picture: the worker did not store " + filename);
          if (group == nullptr || !group->storeFailed(layerIndex, parentId)) releaseLayers(model, fallback);
          announce(model, ModelEvents::PIXIE_STORED, {ticket, announced, std::nullopt});
          showUnsupported(model, filename);
          return;
        }
        auto record = std::make_shared<vODataObject>(vODataObject::fromValue(*stored));
        // The group is given this record itself; the notice below carries a clone, so a listener
        // that changes its copy leaves the group's alone.
        if (group == nullptr || !group->updateData(record, layerIndex, parentId)) releaseLayers(model, *record);
        announce(model, ModelEvents::PIXIE_STORED, {ticket, announced, record->clone()});
      },
      MessageCodec::toByteArray(request.toValue()), exists, Config::scaleWidth);
  // The callback above already has its own copy of announced, so this one can be moved into the
  // notice.
  announce(model, ModelEvents::PIXIE_STORE_STARTED, {ticket, std::move(announced), std::nullopt});
  return true;
}

}  // namespace ossel
