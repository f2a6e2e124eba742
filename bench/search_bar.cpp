// The search bar over 100,000 units: a keyword typed into the bar, from the moment
// the field loses the focus until "searchResult" is dispatched on the main thread,
// with the real worker and its database (the search, its answer across the threads
// and the hit handed out). "needle" is in 10 names, the first the 7th unit after the
// seeded rows (hitId); "item 99" in 1,111.
//
// And a search whose keyword most units match ("item", in every item's name) on a
// large Infobase of 100,000 and 500,000 units (BenchLargeStore), each run in a fresh
// process: from sending `search` until the hit is read on the main thread, and the
// process's peak memory; beside plain sqlite3 reading the same first hit.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "BenchChild.h"
#include "BenchFolder.h"
#include "BenchLargeStore.h"
#include "BenchProcess.h"
#include "BenchStats.h"
#include "BenchScreen.h"
#include "BenchWorker.h"
#include "configurations/EventConfig.h"
#include "configurations/OsselConfig.h"
#include "lib/AnimationClock.h"
#include "manager/SettingsManager.h"
#include "mvc/model/OsselModel.h"
#include "mvc/view/FontEmbeds.h"
#include "mvc/view/components/OsselSearchComponent.h"
#include "platform/RunLoop.h"
#include "platform/MessageCodec.h"
#include "platform/SqlConnection.h"
#include "workers/OsselWorker.h"
#include "platform/display/FrameClock.h"
#include "platform/display/ManualFrameClock.h"
#include "platform/display/Stage.h"
#include "platform/ui/TextInput.h"
#include "utils/MyResource.h"

namespace ossel {
namespace {

using Clock = std::chrono::steady_clock;

// Adds 100,000 units beside the seeded rows, through a second connection to the file.
void fillHundredThousand(const BenchFolder& folder) {
  SqlConnection connection;
  bool opened = false;
  connection.open((folder.path() / "ossel" / "Ossel.db").string(), [&opened](bool, const std::string&) { opened = true; });
  RunLoop::current().runUntil([&opened] { return opened; });
  bool filled = false;
  connection.execute(BenchFolder::HUNDRED_THOUSAND_UNITS, Value::object(), [&filled](const SqlResult&) { filled = true; });
  RunLoop::current().runUntil([&filled] { return filled; }, std::chrono::seconds(120));
}

// The bar on an offscreen 1080x1920 stage, shown, over the filled database.
struct SearchScreen {
  SearchScreen() : folder("search-bar", {"ossel", "ossel/ossel_data", "ossel/images"}), worker(folder.path()) {
    FontEmbeds::registerFonts();
    fillHundredThousand(folder);
    SettingsManager::resetInstance();
    FrameClock::setCurrent(frames);
    MyResource::setAssetStore(loadShippedAssets());
    MyResource::setAnimationClock(animation);
    useReferenceScreen();
    OsselConfig::hasTutorial = false;
    model->setWorkerManager(worker.shared());
    model->signal().add([this](const std::string& action, const std::string&, const std::any&) {
      if (action == EventConfig::SEARCH_RESULT) announced = true;
    });
    stage->addChild(bar);
    bar->initialize();
    bar->setY(80);
    bar->activateSearch();
    animation->update(1.1);
    bar->setSearchAllowed(true);
    bar->textInput()->setVisible(true);
  }
  ~SearchScreen() {
    worker.stop();
    stage->removeChildren(0, -1, true);
    MyResource::setAnimationClock(nullptr);
    MyResource::setAssetStore(nullptr);
    FrameClock::setCurrent(nullptr);
  }

  BenchFolder folder;
  BenchWorker worker;
  std::shared_ptr<ManualFrameClock> frames = std::make_shared<ManualFrameClock>();
  std::shared_ptr<AnimationClock> animation = std::make_shared<AnimationClock>();
  std::shared_ptr<Stage> stage = std::make_shared<Stage>(1080, 1920, frames);
  std::shared_ptr<OsselModel> model = std::make_shared<OsselModel>();
  std::shared_ptr<OsselSearchComponent> bar = std::make_shared<OsselSearchComponent>(model);
  bool announced = false;
};

void searchFromFocusOut(benchmark::State& state, const std::string& keyword) {
  static SearchScreen screen;
  TextInput& field = *screen.bar->textInput();
  for (auto _ : state) {
    field.setFocus();
    field.setText(keyword);
    screen.announced = false;
    const auto started = Clock::now();
    field.clearFocus();
    const bool arrived = RunLoop::current().runUntil([&] { return screen.announced; }, std::chrono::seconds(5));
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - started).count());
    if (!arrived) state.SkipWithError("no searchResult");
    OsselConfig::searchMode = false;
  }
  state.counters["hitId"] = OsselConfig::searchObject ? OsselConfig::searchObject->id : -1;
}

void BM_SearchBarFocusOutToResult100kFewHits(benchmark::State& state) { searchFromFocusOut(state, "needle"); }
BENCHMARK(BM_SearchBarFocusOutToResult100kFewHits)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);

void BM_SearchBarFocusOutToResult100kManyHits(benchmark::State& state) { searchFromFocusOut(state, "item 99"); }
BENCHMARK(BM_SearchBarFocusOutToResult100kManyHits)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);

// ---- a keyword most units match, in a fresh process each time ----

constexpr const char* REPORT_VARIABLE = "OSSEL_BENCH_REPORT_FD";
constexpr const char* MOST_UNITS_KEYWORD = "item";
constexpr int RUNS = 5;

// The process's peak resident memory so far, in megabytes.
double peakMegabytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  }
  return 0;
}

// Writes "<milliseconds> <peak megabytes> <hit id>" to the parent.
int report(double milliseconds, std::int64_t hitId) {
  const char* fd = std::getenv(REPORT_VARIABLE);
  if (fd == nullptr) return 2;
  const std::string line = std::to_string(milliseconds) + " " + std::to_string(peakMegabytes()) + " " +
                           std::to_string(hitId) + "\n";
  return ::write(std::atoi(fd), line.data(), line.size()) == static_cast<ssize_t>(line.size()) ? 0 : 3;
}

// The real worker over the store's folder, started up; the search answered and its
// hit read as the search bar reads it. Arguments: the storage folder, the keyword.
int searchWithTheWorker(int argc, char** argv) {
  if (argc < 5) return 2;
  QCoreApplication application(argc, argv);
  const std::filesystem::path root = argv[3];
  const std::string keyword = argv[4];
  BenchWorker worker(root);
  const auto started = Clock::now();
  std::int64_t hitId = -1;
  bool answered = false;
  worker.handle().command(OsselWorker::SEARCH, [](const Value&) {}, [&](const Value& values) {
    const auto answer = MessageCodec::fromByteArray(values.at(0));
    if (answer && answer->is_object() && answer->contains("list") && !(*answer)["list"].empty()) {
      hitId = vODataObject::fromValue((*answer)["list"].front()).id;
    }
    answered = true;
  }, keyword);
  RunLoop::current().runUntil([&answered] { return answered; }, std::chrono::minutes(2));
  const double milliseconds = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
  return report(milliseconds, hitId);
}
const BenchChild workerSearch("search-worker", &searchWithTheWorker);

// Plain sqlite3 on the same file: the search's statement, its first row read.
int searchBare(int argc, char** argv) {
  if (argc < 5) return 2;
  QCoreApplication application(argc, argv);
  const std::string database = (std::filesystem::path(argv[3]) / "ossel" / "Ossel.db").string();
  const std::string pattern = std::string("%") + argv[4] + "%";
  sqlite3* db = nullptr;
  sqlite3_stmt* statement = nullptr;
  // Open, with its schema read, as the worker's database is before its search.
  if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return 4;
  sqlite3_prepare_v2(db, "select * from mainApp where sName like ?1 order by nId limit 1;", -1, &statement, nullptr);
  const auto started = Clock::now();
  sqlite3_bind_text(statement, 1, pattern.c_str(), -1, SQLITE_TRANSIENT);
  std::int64_t hitId = -1;
  std::string name;
  if (sqlite3_step(statement) == SQLITE_ROW) {
    hitId = sqlite3_column_int64(statement, 0);
    name = reinterpret_cast<const char*>(sqlite3_column_text(statement, 3));
  }
  sqlite3_finalize(statement);
  sqlite3_close_v2(db);
  const double milliseconds = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
  return report(milliseconds, hitId);
}
const BenchChild bareSearch("search-bare", &searchBare);

void searchInFreshProcesses(benchmark::State& state, const char* child) {
  const auto& store = BenchLargeStore::of(static_cast<int>(state.range(0)));
  std::vector<double> milliseconds;
  std::vector<double> peaks;
  double hitId = -1;
  for (auto _ : state) {
    BenchProcess process(BenchProcess::self(), {BenchChild::OPTION, child, store.root().string(), MOST_UNITS_KEYWORD},
                         REPORT_VARIABLE);
    const auto line = process.readReportLine(std::chrono::minutes(3));
    process.wait();
    if (!line) {
      state.SkipWithError("the search process did not report");
      return;
    }
    double took = 0;
    double peak = 0;
    std::istringstream(*line) >> took >> peak >> hitId;
    state.SetIterationTime(took / 1000.0);
    milliseconds.push_back(took);
    peaks.push_back(peak);
  }
  state.counters["median_ms"] = BenchStats(milliseconds).median();
  state.counters["peak_MB"] = BenchStats(peaks).slowest();
  state.counters["hitId"] = hitId;
}

void BM_SearchMostUnitsWorker(benchmark::State& state) { searchInFreshProcesses(state, "search-worker"); }
BENCHMARK(BM_SearchMostUnitsWorker)->Arg(100000)->Arg(500000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(RUNS);

void BM_SearchMostUnitsBare(benchmark::State& state) { searchInFreshProcesses(state, "search-bare"); }
BENCHMARK(BM_SearchMostUnitsBare)->Arg(100000)->Arg(500000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(RUNS);

}  // namespace
}  // namespace ossel
