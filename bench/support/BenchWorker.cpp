/*
 * Brings up a worker over a storage folder and blocks its creator until the database start-up has
 * been answered. The waits run the calling thread's own loop, through which the answer arrives, so
 * construction and use belong on one thread. The worker is stopped on destruction.
 */
#include "BenchWorker.h"

#include "BenchFolder.h"
#include "mvc/model/RecordAliases.h"
#include "platform/StorageDirectory.h"
#include "platform/WorkerThread.h"
#include "workers/OsselWorker.h"

namespace ossel {

BenchWorker::BenchWorker(const std::filesystem::path& root) {
  RecordAliases::registerAll();
  WorkerThread::setStateReportDelay(std::chrono::milliseconds(0));
  StorageDirectory::setRoot(root);
  _handle->start();
  RunLoop::current().runUntil([this] { return _handle->isRunning(); });
  const auto ignore = [](const Value&) {};
  bool ready = false;
  _handle->command(OsselWorker::START_UP_USER_DATABASE, ignore, ignore);
  // Only this second command's answer ends the wait; the answer to the user database command
  // before it is dropped.
  _handle->commandWithArguments(OsselWorker::START_UP_DATABASE, ignore, [&ready](const Value&) { ready = true; },
                                startUpArguments(root, BenchFolder::schemaStatements()));
  // The callback above writes to the local `ready` by reference, so the constructor must not
  // return before it has run.
  RunLoop::current().runUntil([&ready] { return ready; });
}

BenchWorker::~BenchWorker() { _handle->stop(); }

Value BenchWorker::startUpArguments(const std::filesystem::path& root, const Value& schema) {
  // A plain array carries no names, so the position of each entry is its meaning: keep the order.
  return Value::array({schema, (root / "ossel" / "Ossel.db").string(), (root / "ossel" / "ossel_data").string(),
                       "Ossel_Master_01012025000000", (root / "ossel" / "images").string()});
}

}  // namespace ossel
