/*
 * Sends the worker a delete command for a photo group's record and logs when the answer is not a
 * success.
 */
#include "mvc/controller/PixieComponentOsselController.h"

#include <utility>

#include "configurations/ModelEvents.h"
#include "mvc/controller/ModelWorker.h"
#include "mvc/model/vODataObject.h"
#include "platform/MessageCodec.h"
#include "utils/DebugLog.h"
#include "workers/OsselWorker.h"

namespace ossel {

PixieComponentOsselController::PixieComponentOsselController(std::shared_ptr<IModel> model)
    : BaseComponentController(std::move(model)) {}

void PixieComponentOsselController::deletePix(const vODataObject& record) {
  const auto worker = runningWorkerOf(model());
  if (!worker || record.id < 0) return;
  // The callback captures nothing, so the controller may be gone by the time the answer comes.
  worker->command(
      OsselWorker::DATA_QUERY, nullptr,
      [](const Value& values) {
        // An empty answer or one that is not an array counts as a failure.
        const bool deleted = values.is_array() && !values.empty() && values[0] == "success";
        if (!deleted) DebugLog::log("photo group: the worker could not delete the group's row");
      },
      ModelEvents::DATA_REQUEST_DELETE_UNIT, MessageCodec::toByteArray(record.toValue()));
}

}  // namespace ossel
