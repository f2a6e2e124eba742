// Start-up of the data service: a fresh first start (empty storage folder, the
// factory table seeded) and a later start, each from startUpDatabase to
// "HEAVY TASK DONE"; a later start on a large Infobase (500,000 units,
// BenchLargeStore), as usual and the first after an upgrade from a version that made
// no indexes (the start makes them), beside plain sqlite3 making the same indexes;
// and the Infobase export of 10,000 units.

#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include "BenchFolder.h"
#include "BenchLargeStore.h"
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
#include "workers/WorkerSQLManager.h"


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

constexpr int LARGE_UNITS = 500000;
const char* const INDEX_NAMES[] = {"mainAppByParent", "mainAppByType", "mainAppByRegion"};

// Runs statements on a database file with plain sqlite3.
void runOn(const std::filesystem::path& database, const std::vector<std::string>& statements) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) std::abort();
  for (const auto& statement : statements) sqlite3_exec(db, statement.c_str(), nullptr, nullptr, nullptr);
  sqlite3_close_v2(db);
}

std::vector<std::string> dropIndexes() {
  std::vector<std::string> statements;
  for (const char* name : INDEX_NAMES) statements.push_back(std::string("DROP INDEX IF EXISTS ") + name);
  return statements;
}

// A storage folder holding a copy of the large store, as an earlier version left it
// (no index) or as this one leaves it.
void copyLargeStore(const BenchFolder& folder, bool withIndexes) {
  const auto& store = BenchLargeStore::of(LARGE_UNITS);
  folder.reset();
  std::filesystem::copy(store.root(), folder.path(), std::filesystem::copy_options::recursive |
                                                         std::filesystem::copy_options::overwrite_existing);
  if (!withIndexes) runOn(folder.path() / "ossel" / "Ossel.db", dropIndexes());
}

void largeLaterStart(benchmark::State& state, bool withIndexes) {
  WorkerThread::setStateReportDelay(std::chrono::milliseconds(1));
  const BenchFolder folder(withIndexes ? "large-start" : "large-upgrade");
  const Value schema = BenchFolder::schemaStatements();
  for (auto _ : state) {
    state.PauseTiming();
    copyLargeStore(folder, withIndexes);
    StorageDirectory::setRoot(folder.path());
    SettingsManager::resetInstance();
    state.ResumeTiming();
    state.SetIterationTime(timedStartUp(folder.path(), schema));
  }
  SettingsManager::resetInstance();
}

void BM_LaterStart500k(benchmark::State& state) { largeLaterStart(state, true); }
BENCHMARK(BM_LaterStart500k)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void BM_FirstStartAfterUpgrade500k(benchmark::State& state) { largeLaterStart(state, false); }
BENCHMARK(BM_FirstStartAfterUpgrade500k)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// The indexes alone, made by plain sqlite3 on a copy without them.
void BM_MakeIndexes500kBare(benchmark::State& state) {
  const BenchFolder folder("large-indexes");
  for (auto _ : state) {
    state.PauseTiming();
    copyLargeStore(folder, false);
    state.ResumeTiming();
    const auto started = Clock::now();
    runOn(folder.path() / "ossel" / "Ossel.db", WorkerSQLManager::indexStatements());
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - started).count());
  }
}
BENCHMARK(BM_MakeIndexes500kBare)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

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
