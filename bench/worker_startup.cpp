// Start-up of the data service: a fresh first start (empty storage folder, the
// factory table seeded) and a later start, each from startUpDatabase to
// "HEAVY TASK DONE"; a later start on a large Infobase (500,000 units,
// BenchLargeStore), as usual and the first after an upgrade from a version that made
// no indexes (the start makes them), beside plain sqlite3 making the same indexes.
// The Infobase export of a large Infobase (BenchInfobase: 10,000, 100,000 and 500,000
// units) until its three files are written, beside bare (the same rows written with
// plain stdio and synced), with the peak memory of each in a fresh process. And the
// master export at start beside the user's first requests: a tray list, and the start
// scene's domain list, each with and without the export running.

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <QGuiApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "BenchChild.h"
#include "BenchFolder.h"
#include "BenchInfobase.h"
#include "BenchLargeStore.h"
#include "BenchProcess.h"
#include "BenchStats.h"
#include "BenchWorker.h"
#include "platform/MessageCodec.h"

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

void need(bool condition) {
  if (!condition) std::abort();
}

// One prepared storage folder per size (BenchInfobase), made once per process.
const std::filesystem::path& folderWith(int units) {
  static std::map<int, std::unique_ptr<BenchFolder>> folders;
  auto& folder = folders[units];
  if (!folder) {
    folder = std::make_unique<BenchFolder>("export-" + std::to_string(units));
    need(BenchInfobase::prepareFolder(folder->path(), units, false));
  }
  return folder->path();
}

std::vector<std::filesystem::path> exportFilesOf(const std::filesystem::path& root) {
  const auto folder = root / "ossel" / "ossel_data";
  return {folder / "Ossel_Current.json", folder / "Ossel_Current.xml", folder / "Ossel_Backup.xml"};
}

// The export of the popup (the current pair and the backup, the XML text answered) on
// a store of the bench's own thread, until all three files are in place.
void exportOnce(WorkerDataManager& store, const std::filesystem::path& root) {
  const auto files = exportFilesOf(root);
  bool answered = false;
  WorkerInfobaseExport::exportFiles(
      store,
      [&](const std::optional<std::string>&, const std::optional<std::string>& text) {
        need(text.has_value());
        answered = true;
      },
      false, true);
  need(RunLoop::current().runUntil(
      [&] {
        return answered &&
               std::all_of(files.begin(), files.end(), [](const auto& file) { return FileSystem::exists(file); });
      },
      std::chrono::minutes(10)));
}

std::unique_ptr<WorkerDataManager> storeOver(const std::filesystem::path& root) {
  StorageDirectory::setRoot(root);
  SettingsManager::resetInstance();
  const auto folder = root / "ossel";
  auto store = std::make_unique<WorkerDataManager>(BenchFolder::schemaStatements(), (folder / "Ossel.db").string(),
                                                   (folder / "ossel_data").string(), "Ossel_Master_01012025000000",
                                                   (folder / "images").string(), std::make_shared<SqlConnection>());
  waitForStore(*store);
  return store;
}

// Bare: every row read in id order and written with plain stdio to the three files
// (one element line per row in both XML files, one member per row in the JSON file),
// each synced to disk.
void bareExport(const std::filesystem::path& root) {
  const auto folder = root / "ossel" / "bare";
  std::filesystem::create_directories(folder);
  sqlite3* db = nullptr;
  need(sqlite3_open_v2((root / "ossel" / "Ossel.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK);
  sqlite3_stmt* rows = nullptr;
  need(sqlite3_prepare_v2(db,
                          "select nId, nTypeId, nDomainId, sName, sContent, nParentId, sTarget, bEnable, nRegionId, "
                          "nPrice, sPixieList, sChildTypes from mainApp order by nId",
                          -1, &rows, nullptr) == SQLITE_OK);
  std::FILE* xml = std::fopen((folder / "Ossel_Current.xml").c_str(), "w");
  std::FILE* backup = std::fopen((folder / "Ossel_Backup.xml").c_str(), "w");
  std::FILE* json = std::fopen((folder / "Ossel_Current.json").c_str(), "w");
  need(xml != nullptr && backup != nullptr && json != nullptr);
  for (std::FILE* file : {xml, backup}) std::fputs("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ossel>", file);
  std::fputs("{\"childTypes\":{", json);
  bool first = true;
  while (sqlite3_step(rows) == SQLITE_ROW) {
    const auto text = [rows](int column) {
      const auto* value = sqlite3_column_text(rows, column);
      return value != nullptr ? reinterpret_cast<const char*>(value) : "";
    };
    for (std::FILE* file : {xml, backup}) {
      std::fprintf(file,
                   "\n    <tabchildren name=\"%s\" id=\"%d\" typeId=\"%d\" domainId=\"%d\" content=\"%s\" "
                   "parentId=\"%d\" isEnabled=\"%s\" path=\"%s\" region=\"%d\" price=\"%g\" isSelected=\"false\"/>",
                   text(3), sqlite3_column_int(rows, 0), sqlite3_column_int(rows, 1), sqlite3_column_int(rows, 2),
                   text(4), sqlite3_column_int(rows, 5), sqlite3_column_int(rows, 7) != 0 ? "true" : "false", text(6),
                   sqlite3_column_int(rows, 8), sqlite3_column_double(rows, 9));
    }
    std::fprintf(json, "%s\"%s%d\":%s", first ? "" : ",", text(3), sqlite3_column_int(rows, 0),
                 *text(11) != '\0' ? text(11) : "[]");
    first = false;
  }
  for (std::FILE* file : {xml, backup}) std::fputs("\n</ossel>", file);
  std::fputs("}}", json);
  for (std::FILE* file : {xml, backup, json}) {
    std::fflush(file);
    ::fsync(::fileno(file));
    std::fclose(file);
  }
  sqlite3_finalize(rows);
  sqlite3_close(db);
}

void BM_Export(benchmark::State& state) {
  const auto& root = folderWith(static_cast<int>(state.range(0)));
  const auto store = storeOver(root);
  std::vector<double> cpu;
  for (auto _ : state) {
    state.PauseTiming();
    for (const auto& file : exportFilesOf(root)) std::filesystem::remove(file);
    state.ResumeTiming();
    const double before = BenchStats::processCpuMilliseconds();
    exportOnce(*store, root);
    cpu.push_back(BenchStats::processCpuMilliseconds() - before);
  }
  state.counters["cpuMs"] = BenchStats(cpu).median();
  state.counters["xmlMB"] =
      static_cast<double>(FileSystem::size(exportFilesOf(root)[1]).value_or(0)) / (1 << 20);
  SettingsManager::resetInstance();
}
BENCHMARK(BM_Export)->Arg(10'000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_Export)->Arg(100'000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Export)->Arg(500'000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_ExportBare(benchmark::State& state) {
  const auto& root = folderWith(static_cast<int>(state.range(0)));
  std::vector<double> cpu;
  for (auto _ : state) {
    const double before = BenchStats::processCpuMilliseconds();
    bareExport(root);
    cpu.push_back(BenchStats::processCpuMilliseconds() - before);
  }
  state.counters["cpuMs"] = BenchStats(cpu).median();
}
BENCHMARK(BM_ExportBare)->Arg(10'000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_ExportBare)->Arg(100'000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ExportBare)->Arg(500'000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// ---- peaks, each in a process of its own ----

constexpr const char* REPORT_VARIABLE = "OSSEL_BENCH_REPORT_FD";

int exportChild(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
  QGuiApplication application(argc, argv);
  const std::filesystem::path root = argv[4];
  if (std::string(argv[3]) == "bare") {
    bareExport(root);
  } else if (std::string(argv[3]) == "master") {
    // The worker's start as the application makes it, then the master export.
    const BenchWorker running(root);
    bool listed = false;
    bool exported = false;
    running.handle().command(OsselWorker::DATA_QUERY, {}, [&](const Value&) { listed = true; }, "requestDomainList");
    running.handle().command(OsselWorker::EXPORT_FILES, {}, [&](const Value&) { exported = true; }, true, false);
    need(RunLoop::current().runUntil([&] { return listed && exported; }, std::chrono::minutes(5)));
  } else {
    const auto store = storeOver(root);
    exportOnce(*store, root);
  }
  BenchChild::reportAndWait(REPORT_VARIABLE);
}
const BenchChild exportPeak("export-peak", &exportChild);

void peakOf(benchmark::State& state, const char* kind) {
  const auto& root = folderWith(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    BenchProcess child(BenchProcess::self(), {BenchChild::OPTION, "export-peak", kind, root.string()}, REPORT_VARIABLE);
    const auto seconds = child.waitForReport(std::chrono::seconds(600));
    if (!seconds) {
      state.SkipWithError("the export did not finish");
      return;
    }
    state.SetIterationTime(*seconds);
    state.counters["peakMB"] = child.peakResidentMegabytes();
  }
}

void BM_ExportPeak(benchmark::State& state) { peakOf(state, "app"); }
// The worker's start and its master export: the peak with 100,000 units beside the
// peak with the factory rows alone (0).
void BM_MasterExportPeak(benchmark::State& state) { peakOf(state, "master"); }
BENCHMARK(BM_MasterExportPeak)->Arg(0)->Arg(100'000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
void BM_ExportPeakBare(benchmark::State& state) { peakOf(state, "bare"); }
BENCHMARK(BM_ExportPeak)->Arg(10'000)->Arg(100'000)->Arg(500'000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_ExportPeakBare)->Arg(10'000)->Arg(100'000)->Arg(500'000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

// ---- the master export at start beside the user's requests ----

// A slice's tray list asked for (as a tap on the wheel asks) while the master export
// runs, beside the same request with no export under way; 100,000 units.
double trayListSeconds(BenchWorker& running, bool beside) {
  bool exported = !beside;
  if (beside) {
    running.handle().command(OsselWorker::EXPORT_FILES, {}, [&](const Value&) { exported = true; }, true, false);
  }
  const Value request = MessageCodec::toByteArray(Value{{"layerLevel", 0}, {"domainId", 1}, {"typeId", 0}});
  const auto [seconds, answer] = running.timed(OsselWorker::DATA_QUERY, "requestTrayList", request);
  need(answer.is_array() && !answer.empty() && answer[0].is_array());
  need(RunLoop::current().runUntil([&] { return exported; }, std::chrono::minutes(2)));
  return seconds;
}

void trayList(benchmark::State& state, bool beside) {
  const auto& root = folderWith(100'000);
  SettingsManager::resetInstance();
  BenchWorker running(root);
  for (auto _ : state) state.SetIterationTime(trayListSeconds(running, beside));
  running.stop();
  SettingsManager::resetInstance();
}
void BM_TrayListBesideMasterExport100k(benchmark::State& state) { trayList(state, true); }
void BM_TrayListAlone100k(benchmark::State& state) { trayList(state, false); }
BENCHMARK(BM_TrayListBesideMasterExport100k)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(BM_TrayListAlone100k)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

// The start as the application makes it on 100,000 units: once "HEAVY TASK DONE" is
// in, the start scene asks for the domain list and then the master export is sent;
// the seconds until the domain list is answered, with and without the export.
void domainListAtStart(benchmark::State& state, bool withExport) {
  const auto& root = folderWith(100'000);
  const Value schema = BenchFolder::schemaStatements();
  for (auto _ : state) {
    SettingsManager::resetInstance();
    WorkerManager handle;
    handle.start();
    RunLoop::current().runUntil([&] { return handle.isRunning(); });
    const auto ignore = [](const Value&) {};
    handle.command(OsselWorker::START_UP_USER_DATABASE, ignore, ignore);
    bool ready = false;
    handle.commandWithArguments(OsselWorker::START_UP_DATABASE, ignore, [&](const Value&) { ready = true; },
                                BenchWorker::startUpArguments(root, schema));
    need(RunLoop::current().runUntil([&] { return ready; }, std::chrono::seconds(30)));
    std::optional<Clock::time_point> listed;
    bool exported = !withExport;
    const auto asked = Clock::now();
    handle.command(OsselWorker::DATA_QUERY, ignore, [&](const Value&) { listed = Clock::now(); }, "requestDomainList");
    if (withExport) handle.command(OsselWorker::EXPORT_FILES, ignore, [&](const Value&) { exported = true; }, true, false);
    need(RunLoop::current().runUntil([&] { return listed && exported; }, std::chrono::minutes(2)));
    state.SetIterationTime(std::chrono::duration<double>(*listed - asked).count());
    handle.stop();
  }
  SettingsManager::resetInstance();
}
void BM_DomainListAtStartBesideMasterExport100k(benchmark::State& state) { domainListAtStart(state, true); }
void BM_DomainListAtStartAlone100k(benchmark::State& state) { domainListAtStart(state, false); }
BENCHMARK(BM_DomainListAtStartBesideMasterExport100k)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_DomainListAtStartAlone100k)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace
}  // namespace ossel
