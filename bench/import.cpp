// The Infobase import as the import screen sends it, through a worker on its own
// thread: from sending dataQuery "importData" with the app's own current export of a
// large Infobase (BenchInfobase: 10,000, 100,000 and 500,000 units) until its reply
// (the slice list) arrives. Beside it, bare: the same file parsed with pugixml and the
// same rows written in one SQLite transaction. The peak memory of each is taken in a
// fresh process per case (the whole process, its start included).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QGuiApplication>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "BenchChild.h"
#include "BenchFolder.h"
#include "BenchInfobase.h"
#include "BenchProcess.h"
#include "BenchStats.h"
#include "BenchWorker.h"
#include "configurations/EventConfig.h"
#include "manager/SettingsManager.h"
#include "platform/FileSystem.h"
#include "platform/MessageCodec.h"
#include "platform/RunLoop.h"
#include "workers/OsselWorker.h"
#include "workers/WorkerManager.h"

namespace ossel {
namespace {

using Clock = std::chrono::steady_clock;
// peakOf gives this name to the child process and importChild reads it back through BenchChild, so
// both sides must use the same constant.
constexpr const char* REPORT_VARIABLE = "OSSEL_BENCH_REPORT_FD";

// Unlike assert, the condition is also evaluated in builds with NDEBUG, so calls with side effects
// may stand inside it. A failed step ends the process instead of yielding a figure for work that
// did not happen.
void need(bool condition) {
  if (!condition) std::abort();
}

std::filesystem::path currentExport(const std::filesystem::path& root) {
  return root / "ossel" / "ossel_data" / "Ossel_Current.xml";
}

// One prepared storage folder per size, made once per process.
const std::filesystem::path& folderWith(int units) {
  // Being static, the map keeps each folder until the process ends, so the app and bare benchmarks
  // of one size work on the same database and export.
  static std::map<int, std::unique_ptr<BenchFolder>> folders;
  auto& folder = folders[units];
  // The lookup above inserts an empty pointer for a size not seen before, which marks the first
  // request.
  if (!folder) {
    folder = std::make_unique<BenchFolder>("import-" + std::to_string(units));
    need(BenchInfobase::prepareFolder(folder->path(), units, true));
  }
  return folder->path();
}

// The reply lambda writes to a local by reference, so this must not return before the reply has
// come; a timeout aborts instead.
void importOnce(WorkerManager& worker, const std::filesystem::path& root) {
  std::optional<Value> reply;
  worker.command(
      OsselWorker::DATA_QUERY, {}, [&](const Value& values) { reply = values; }, EventConfig::DATA_IMPORT,
      MessageCodec::toUtfByteArray(FileSystem::pathToUrl(currentExport(root))));
  need(RunLoop::current().runUntil([&] { return reply.has_value(); }, std::chrono::minutes(10)));
  // An answer without a slice list or without the "imported" mark aborts, so a refused import is
  // never counted as a fast one.
  need(!(*reply)[0].is_null() && (*reply)[1] == "imported");
}

// ---- bare: pugixml and one transaction of the same inserts ----

class BareImport {
 public:
  explicit BareImport(const std::filesystem::path& database) {
    need(sqlite3_open((database).c_str(), &_db) == SQLITE_OK);
    // Thirteen columns but nine parameters: the literals take no index, so bEnable is 6, nRegionId
    // 7, nPrice 8 and sChildTypes 9, as insert() binds them.
    need(sqlite3_prepare_v2(_db,
                            "insert into mainApp(nDomainId,nTypeId,sName,sContent,nParentId,sTarget,sThumbPath,bEnable,"
                            "nRegionId,nPrice,sPixieList,sChildTypes,sUid) values(?,?,?,?,?,'','',?,?,?,'null',?,'u')",
                            -1, &_insert, nullptr) == SQLITE_OK);
    need(sqlite3_prepare_v2(_db, "update mainApp set sName=?, sContent=? where nId=? and nTypeId=4", -1, &_slice,
                            nullptr) == SQLITE_OK);
  }
  ~BareImport() {
    // Both statements go before the connection, since sqlite3_close refuses to close while any is
    // unfinalized.
    sqlite3_finalize(_insert);
    sqlite3_finalize(_slice);
    sqlite3_close(_db);
  }

  // Replaces the previous content on each call, so repeated runs do the same work and the rows do
  // not pile up.
  void run(const std::filesystem::path& file) {
    pugi::xml_document document;
    need(document.load_file(file.c_str()));
    // Without one enclosing transaction every insert would commit on its own, and that cost would
    // swamp the figure.
    sqlite3_exec(_db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_exec(_db, "delete from mainApp where nTypeId!=4 and nDomainId!=5", nullptr, nullptr, nullptr);
    for (const auto& domain : document.child("ossel").children("domain")) {
      const int slice = domain.attribute("domainId").as_int();
      // Slice 5 is left out here because the delete above keeps its rows; inserting them again
      // would duplicate them on every run. A missing or non-numeric domainId reads as 0 and is
      // skipped too.
      if (slice < 1 || slice > 10 || slice == 5) continue;
      // SQLITE_STATIC makes SQLite keep the pointer without copying; the text belongs to the
      // parsed document, which must stay alive until the step.
      sqlite3_bind_text(_slice, 1, domain.attribute("name").value(), -1, SQLITE_STATIC);
      sqlite3_bind_text(_slice, 2, domain.attribute("content").value(), -1, SQLITE_STATIC);
      sqlite3_bind_int(_slice, 3, slice);
      sqlite3_step(_slice);
      sqlite3_reset(_slice);
      for (const auto& tray : domain.children("tabs")) {
        // Parents are inserted before their children because the children need the new row id. If
        // a tray gets id 120 and its subtray 121, the subtray has parent 120 and region 120, an
        // item in it parent 121 and region 120, and an item directly in the tray 120 for both.
        const auto trayId = insert(tray, slice, 0, 0, 0, tray.attribute("childTypes").value());
        for (const auto& subTray : tray.children("subtabs")) {
          const auto subTrayId = insert(subTray, slice, 0, trayId, trayId, "[]");
          for (const auto& item : subTray.children("subtabschildren")) {
            insert(item, slice, item.attribute("typeId").as_int(), subTrayId, trayId, "");
          }
        }
        for (const auto& item : tray.children("tabchildren")) {
          insert(item, slice, item.attribute("typeId").as_int(), trayId, trayId, "");
        }
      }
    }
    need(sqlite3_exec(_db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK);
  }

 private:
  sqlite3_int64 insert(const pugi::xml_node& element, int slice, int type, sqlite3_int64 parent, sqlite3_int64 region,
                       const char* childTypes) {
    sqlite3_bind_int(_insert, 1, slice);
    sqlite3_bind_int(_insert, 2, type);
    sqlite3_bind_text(_insert, 3, element.attribute("name").value(), -1, SQLITE_STATIC);
    sqlite3_bind_text(_insert, 4, element.attribute("content").value(), -1, SQLITE_STATIC);
    sqlite3_bind_int64(_insert, 5, parent);
    // Only the exact text "true" binds 1; a missing attribute reads as an empty string and binds
    // 0.
    sqlite3_bind_int(_insert, 6, std::string_view(element.attribute("isEnabled").value()) == "true");
    sqlite3_bind_int64(_insert, 7, region);
    sqlite3_bind_double(_insert, 8, element.attribute("price").as_double());
    sqlite3_bind_text(_insert, 9, childTypes, -1, SQLITE_STATIC);
    need(sqlite3_step(_insert) == SQLITE_DONE);
    // A stepped statement must be reset before its parameters can be bound again for the next row.
    sqlite3_reset(_insert);
    // The id is that of the connection's latest insert, so it has to be read before another row is
    // written.
    return sqlite3_last_insert_rowid(_db);
  }

  sqlite3* _db = nullptr;
  sqlite3_stmt* _insert = nullptr;
  sqlite3_stmt* _slice = nullptr;
};

// ---- the timed runs ----

void BM_Import(benchmark::State& state) {
  const int units = static_cast<int>(state.range(0));
  // Filling the folder happens before the timing loop, so a size's first use does not inflate its
  // import time.
  const auto& root = folderWith(units);
  SettingsManager::resetInstance();
  const BenchWorker running(root);
  std::vector<double> cpu;
  for (auto _ : state) {
    const auto started = Clock::now();
    const double before = BenchStats::processCpuMilliseconds();
    importOnce(running.handle(), root);
    // Manual time is given in seconds; the registrations' unit only changes how it is displayed.
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - started).count());
    cpu.push_back(BenchStats::processCpuMilliseconds() - before);
  }
  state.counters["cpuMs"] = BenchStats(cpu).median();
  state.counters["xmlMB"] = static_cast<double>(FileSystem::size(currentExport(root)).value_or(0)) / (1 << 20);
  running.stop();
  SettingsManager::resetInstance();
}
// An iteration count applies to a whole registration, so each size has its own: fewer repeats as
// the import grows. With a single one the cpuMs median is just that run.
BENCHMARK(BM_Import)->Arg(10'000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(BM_Import)->Arg(100'000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_Import)->Arg(500'000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

void BM_ImportBare(benchmark::State& state) {
  const auto& root = folderWith(static_cast<int>(state.range(0)));
  // Opening the database and preparing the statements stay outside the timing; parsing the file is
  // inside, as part of run().
  BareImport bare(root / "ossel" / "Ossel.db");
  std::vector<double> cpu;
  for (auto _ : state) {
    const auto started = Clock::now();
    const double before = BenchStats::processCpuMilliseconds();
    bare.run(currentExport(root));
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - started).count());
    cpu.push_back(BenchStats::processCpuMilliseconds() - before);
  }
  state.counters["cpuMs"] = BenchStats(cpu).median();
}
BENCHMARK(BM_ImportBare)->Arg(10'000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(BM_ImportBare)->Arg(100'000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_ImportBare)->Arg(500'000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

// ---- peaks, each in a process of its own ----

int importChild(int argc, char** argv) {
  // Qt picks its platform plugin while the application object is constructed, so this must come
  // first; offscreen needs no display.
  qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
  QGuiApplication application(argc, argv);
  const std::filesystem::path root = argv[4];
  // The indices follow the argument list in peakOf: after the program name come the option, the
  // child's name, the kind at 3 and the folder at 4.
  if (std::string(argv[3]) == "bare") {
    // The temporary is destroyed at the end of this statement, so the database is closed before
    // the child reports.
    BareImport(root / "ossel" / "Ossel.db").run(currentExport(root));
  } else {
    const BenchWorker running(root);
    importOnce(running.handle(), root);
  }
  BenchChild::reportAndWait(REPORT_VARIABLE);
}
// Constructed before main runs; its name must match the one peakOf passes.
const BenchChild importPeak("import-peak", &importChild);

void peakOf(benchmark::State& state, const char* kind) {
  // The parent prepares the folder, which keeps the memory used to build the Infobase out of the
  // child's peak.
  const auto& root = folderWith(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    BenchProcess child(BenchProcess::self(), {BenchChild::OPTION, "import-peak", kind, root.string()}, REPORT_VARIABLE);
    const auto seconds = child.waitForReport(std::chrono::seconds(600));
    // No report in time marks the benchmark as failed, and the return leaves the loop, as is
    // required after SkipWithError.
    if (!seconds) {
      state.SkipWithError("the import did not finish");
      return;
    }
    state.SetIterationTime(*seconds);
    state.counters["peakMB"] = child.peakResidentMegabytes();
  }
}

void BM_ImportPeak(benchmark::State& state) { peakOf(state, "app"); }
void BM_ImportPeakBare(benchmark::State& state) { peakOf(state, "bare"); }
// One iteration suffices, since each starts a fresh process and the counter would keep only the
// last child's peak.
BENCHMARK(BM_ImportPeak)->Arg(10'000)->Arg(100'000)->Arg(500'000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_ImportPeakBare)->Arg(10'000)->Arg(100'000)->Arg(500'000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

}  // namespace
}  // namespace ossel
