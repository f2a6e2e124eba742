#pragma once

#include <memory>

#include "mvc/model/IModel.h"
#include "mvc/model/OsselModel.h"
#include "workers/WorkerManager.h"

namespace ossel {

// The worker handle of the application's model, only while the worker runs: null
// otherwise (no model, another kind of model, no handle, or a worker that is not
// "running"), since a command sent then would never be answered.
inline std::shared_ptr<WorkerManager> runningWorkerOf(const std::shared_ptr<IModel>& model) {
  const auto ossel = std::dynamic_pointer_cast<OsselModel>(model);
  auto worker = ossel ? ossel->workerManager() : nullptr;
  return worker && worker->isRunning() ? worker : nullptr;
}

}  // namespace ossel
