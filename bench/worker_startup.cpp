// Start-up of the data service: a fresh first start (empty storage folder, the
// factory table seeded) and a later start, each from startUpDatabase to
// "HEAVY TASK DONE"; and the Infobase export of 10,000 units.

#include <benchmark/benchmark.h>

#include "BenchFolder.h"
#include "BenchWorker.h"
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "manager/SettingsManager.h"
#include "platform/ApplicationDirectory.h"
#include "platform/FileSystem.h"
#include "platform/RunLoop.h"
#include "platform/SqlConnection.h"
#include "platform/StorageDirectory.h"
#include "platform/WorkerThread.h"
#include "workers/OsselWorker.h"
#include "workers/WorkerInfobaseExport.h"
#include "workers/WorkerManager.h"


namespace ossel {
namespace {

using Clock = std::chrono::steady_clock;

// One start-up against a worker on its own thread; the seconds from sending
// startUpDatabase until "HEAVY TASK DONE" arrives.
double timedStartUp(const std::filesystem::path& root, const Value& schema) {
  WorkerManager handle;
  handle.start();
  RunLoop::current().runUntil([&] { return handle.isRunning(); });
  const auto ignore = [](const Value&) {};
  handle.command(OsselWorker::START_UP_USER_DATABASE, ignore, ignore);
  bool done = false;
  const auto started = Clock::now();
  handle.commandWithArguments(
      OsselWorker::START_UP_DATABASE, ignore,
      [&](const Value& values) {
        if (values[0] != "HEAVY TASK DONE") std::abort();
        done = true;
      },
      BenchWorker::startUpArguments(root, schema));
  RunLoop::current().runUntil([&] { return done; });
  return std::chrono::duration<double>(Clock::now() - started).count();
}

void BM_FreshFirstStart(benchmark::State& state) {
  WorkerThread::setStateReportDelay(std::chrono::milliseconds(1));
  const BenchFolder folder("fresh-start", {"ossel/ossel_data", "ossel/images"});
  StorageDirectory::setRoot(folder.path());
  const Value schema = BenchFolder::schemaStatements();
  for (auto _ : state) {
    folder.reset();
    state.SetIterationTime(timedStartUp(folder.path(), schema));
  }
}
BENCHMARK(BM_FreshFirstStart)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

void BM_LaterStart(benchmark::State& state) {
  WorkerThread::setStateReportDelay(std::chrono::milliseconds(1));
  const BenchFolder folder("later-start", {"ossel/ossel_data", "ossel/images"});
  StorageDirectory::setRoot(folder.path());
  const Value schema = BenchFolder::schemaStatements();
  timedStartUp(folder.path(), schema);
  for (auto _ : state) state.SetIterationTime(timedStartUp(folder.path(), schema));
}
BENCHMARK(BM_LaterStart)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

void waitForStore(WorkerDataManager& store) {
  std::optional<std::string> outcome;
  store.signal().add([&](const std::string& text) { outcome = text; });
  RunLoop::current().runUntil([&] { return outcome.has_value(); });
}

// Ten slices, then per slice 200 trays, each with a sub-tray, and items under both:
// 10,000 units in all besides the slices.
void fillInfobase(WorkerDataManager& store) {
  auto connection = store.sqlConnection();
  const auto run = [&](const std::string& sql, const Value& parameters) {
    auto finished = std::make_shared<bool>(false);
    connection->execute(sql, parameters, [finished](const SqlResult&) { *finished = true; });
    return [finished] { return *finished; };
  };
  const std::string insert =
      "insert into mainApp(nId,nDomainId,nTypeId,sName,sContent,nParentId,sTarget,sThumbPath,bEnable,nRegionId,"
      "nPrice,sPixieList,sChildTypes,sUid) values(:id,:domain,:type,:name,:content,:parent,'','',1,:region,"
      ":price,:pixies,:childTypes,'uid');";
  run("BEGIN;", Value::object());
  int id = 0;
  const auto add = [&](int domain, int type, int parent, int region, const std::string& name,
                       const std::string& pixies, const std::string& childTypes) {
    ++id;
    run(insert, {{":id", id}, {":domain", domain}, {":type", type}, {":name", name}, {":content", name + " & more\nlines"},
                 {":parent", parent}, {":region", region}, {":price", id % 7 == 0 ? 12.5 : 0.0},
                 {":pixies", pixies}, {":childTypes", childTypes}});
    return id;
  };
  for (int slice = 1; slice <= 10; ++slice) add(slice, 4, 0, 0, "Slice " + std::to_string(slice), "", "");
  const std::string pictures =
      R"({"smallThumbnailURL":["file:///i/a_smallThumb.png"],"largeThumbnailURL":["file:///i/a_largeThumb.png"],)"
      R"("maxPictureURL":["file:///g/a.jpg"]})";
  for (int slice = 1; slice <= 10; ++slice) {
    for (int t = 0; t < 200; ++t) {
      const int tray = add(slice, 0, 0, 0, "Tray " + std::to_string(t), "", "[0,2,1]");
      const int subTray = add(slice, 0, tray, tray, "Sub " + std::to_string(t), "", "[2]");
      add(slice, 2, subTray, tray, "Snippet \"quoted\"", "null", "");
      add(slice, 2, tray, tray, "Snippet <b>", "null", "");
      add(slice, 1, tray, tray, std::string(500, 'j'), "null", "");
    }
  }
  add(5, 3, 11, 11, "Photos", pictures, "");
  auto done = run("COMMIT;", Value::object());
  RunLoop::current().runUntil(done);
}

// One export on request, until all three of its files are written: the answer comes
// when the XML that carries it is closed, the companion and the backup may still be
// under way then.
void BM_ExportFiles10k(benchmark::State& state) {
  const BenchFolder folder("export", {"ossel/ossel_data", "ossel/images"});
  StorageDirectory::setRoot(folder.path());
  SettingsManager::resetInstance();
  const auto root = folder.path() / "ossel";
  WorkerDataManager store(BenchFolder::schemaStatements(), (root / "Ossel.db").string(), (root / "ossel_data").string(),
                          "Ossel_Master_01012025000000", (root / "images").string(), std::make_shared<SqlConnection>());
  waitForStore(store);
  fillInfobase(store);
  const std::vector<std::filesystem::path> files = {root / "ossel_data" / "Ossel_Current.json",
                                                    root / "ossel_data" / "Ossel_Current.xml",
                                                    root / "ossel_data" / "Ossel_Backup.xml"};
  // Each file is replaced by a rename once it is whole, so it stands complete when it appears.
  const auto allWritten = [&files] {
    return std::all_of(files.begin(), files.end(), [](const auto& file) { return FileSystem::exists(file); });
  };
  for (auto _ : state) {
    state.PauseTiming();
    for (const auto& file : files) std::filesystem::remove(file);
    state.ResumeTiming();
    bool answered = false;
    WorkerInfobaseExport::exportFiles(
        store,
        [&](const std::optional<std::string>&, const std::optional<std::string>& text) {
          if (!text) std::abort();
          answered = true;
        },
        false, true);
    RunLoop::current().runUntil([&] { return answered && allWritten(); }, std::chrono::seconds(60));
    if (!allWritten()) state.SkipWithError("the export did not write its three files");
  }
  state.counters["xmlBytes"] =
      static_cast<double>(FileSystem::size(root / "ossel_data" / "Ossel_Current.xml").value_or(0));
  SettingsManager::resetInstance();
}
BENCHMARK(BM_ExportFiles10k)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace ossel
