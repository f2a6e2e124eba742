#include "BenchScreen.h"

#include "BenchFolder.h"
#include "mvc/model/RecordAliases.h"
#include "platform/ApplicationDirectory.h"
#include "platform/RunLoop.h"
#include "platform/StorageDirectory.h"
#include "platform/WorkerThread.h"
#include "workers/OsselWorker.h"

namespace ossel {

std::shared_ptr<AssetManager> loadShippedAssets() {
  auto store = std::make_shared<AssetManager>(1);
  store->enqueue((ApplicationDirectory::assets() / "textures").string());
  store->enqueue((ApplicationDirectory::assets() / "data").string());
  bool done = false;
  store->loadQueue([](double) {}, {}, [&done] { done = true; });
  RunLoop::current().runUntil([&done] { return done; });
  return store;
}

std::shared_ptr<WorkerManager> startSeededWorker(const BenchFolder& folder) {
  RecordAliases::registerAll();
  WorkerThread::setStateReportDelay(std::chrono::milliseconds(0));
  StorageDirectory::setRoot(folder.path());
  auto worker = std::make_shared<WorkerManager>();
  worker->start();
  RunLoop::current().runUntil([&] { return worker->isRunning(); });
  const auto ignore = [](const Value&) {};
  const auto root = folder.path();
  bool ready = false;
  worker->command(OsselWorker::START_UP_USER_DATABASE, ignore, ignore);
  worker->commandWithArguments(
      OsselWorker::START_UP_DATABASE, ignore, [&ready](const Value&) { ready = true; },
      Value::array({BenchFolder::schemaStatements(), (root / "ossel" / "Ossel.db").string(),
                    (root / "ossel" / "ossel_data").string(), "Ossel_Master_01012025000000",
                    (root / "ossel" / "images").string()}));
  RunLoop::current().runUntil([&ready] { return ready; });
  return worker;
}

}  // namespace ossel
