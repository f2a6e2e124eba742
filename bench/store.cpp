// Round trips through the worker and the item-tree search, on real database files
// in a temporary folder.
#include <benchmark/benchmark.h>

#include "BenchFolder.h"
#include "BenchStats.h"
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ApplicationDirectory.h"
#include "platform/FileSystem.h"
#include "platform/MessageCodec.h"
#include "platform/RunLoop.h"
#include "platform/SqlConnection.h"
#include "platform/WorkerThread.h"
#include "workers/OsselWorker.h"
#include "workers/WorkerDataManager.h"
#include "workers/WorkerManager.h"

// After the system's headers: Qt's keyword macros would clash with their names.

namespace ossel {
namespace {

using Clock = std::chrono::steady_clock;

void waitForStore(WorkerDataManager& store) {
  bool ready = false;
  store.signal().add([&ready](const std::string&) { ready = true; });
  RunLoop::current().runUntil([&ready] { return ready; });
}

// A worker thread whose command host has its store open before the first request.
std::unique_ptr<WorkerManager> startWorker(const std::filesystem::path& folder) {
  auto handle = std::make_unique<WorkerManager>([folder](WorkerChannel& channel) {
    auto host = std::make_unique<OsselWorker>(channel);
    waitForStore(host->createDataManager(BenchFolder::schemaStatements(), (folder / "Ossel.db").string(),
                                         folder.string(), "Ossel_Master_Bench", folder.string()));
    return host;
  });
  handle->start();
  RunLoop::current().runUntil([&] { return handle->isRunning(); });
  return handle;
}

// One dataQuery request, sent and answered; false when no answer came.
bool roundTrip(WorkerManager& worker, const char* action, const Value& payload) {
  std::optional<Value> answer;
  worker.command("dataQuery", [](const Value&) {}, [&answer](const Value& values) { answer = values; },
                 action, payload);
  return RunLoop::current().runUntil([&answer] { return answer.has_value(); }) &&
         !answer->at(0).is_null();
}

Value trayPayload(std::int32_t domainId, const std::string& name) {
  vODataObject tray;
  tray.typeId = 0;
  tray.domainId = domainId;
  tray.parentId = 0;
  tray.region = 0;
  tray.name = name;
  tray.content = name;
  return MessageCodec::toByteArray(tray.toValue());
}

// The median and the 90th percentile of the round trips, in milliseconds.
void reportMedian(benchmark::State& state, const std::vector<double>& microseconds) {
  if (microseconds.empty()) return;
  const BenchStats stats(microseconds);
  state.counters["median_ms"] = stats.nearestRank(0.5) / 1000.0;
  state.counters["p90_ms"] = stats.nearestRank(0.9) / 1000.0;
}

template <typename Body>
void timeEach(benchmark::State& state, Body&& body) {
  std::vector<double> microseconds;
  for (auto _ : state) {
    const auto started = Clock::now();
    if (!body()) state.SkipWithError("request failed");
    const std::chrono::duration<double, std::micro> took = Clock::now() - started;
    microseconds.push_back(took.count());
  }
  reportMedian(state, microseconds);
}

void BM_RequestTrayList50(benchmark::State& state) {
  const BenchFolder folder("traylist");
  auto worker = startWorker(folder.path());
  for (int i = 0; i < 50; ++i) roundTrip(*worker, "addTray", trayPayload(3, "Tray " + std::to_string(i)));
  const Value request = MessageCodec::toByteArray({{"layerLevel", 0}, {"domainId", 3}, {"typeId", 0}});
  timeEach(state, [&] { return roundTrip(*worker, "requestTrayList", request); });
  worker->stop();
}
BENCHMARK(BM_RequestTrayList50)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// The floor of every request: a command that answers at once, without the store.
void BM_EmptyRoundTrip(benchmark::State& state) {
  const BenchFolder folder("empty");
  auto worker = startWorker(folder.path());
  timeEach(state, [&] {
    bool answered = false;
    worker->command("clearPixieCache", [](const Value&) {}, [&answered](const Value&) { answered = true; },
                    true);
    return RunLoop::current().runUntil([&answered] { return answered; });
  });
  worker->stop();
}
BENCHMARK(BM_EmptyRoundTrip)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

void BM_AddUnitWithReRead(benchmark::State& state) {
  const BenchFolder folder("addunit");
  auto worker = startWorker(folder.path());
  vODataObject snippet;
  snippet.typeId = 2;
  snippet.domainId = 3;
  snippet.parentId = 1;
  snippet.region = 1;
  snippet.name = "Milk";
  snippet.content = "Milk";
  snippet.isEnabled = true;
  snippet.price = 1.25;
  const Value payload = MessageCodec::toByteArray(snippet.toValue());
  timeEach(state, [&] { return roundTrip(*worker, "addUnit", payload); });
  worker->stop();
}
BENCHMARK(BM_AddUnitWithReRead)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// 100,000 units: "needle" in 10 names, "item 99" in 1,111.
class SearchTable {
 public:
  SearchTable() : folder("search") {
    store = std::make_unique<WorkerDataManager>(BenchFolder::schemaStatements(), (folder.path() / "Ossel.db").string(),
                                                folder.path().string(), "Ossel_Master_Bench",
                                                folder.path().string(), std::make_shared<SqlConnection>());
    waitForStore(*store);
    bool filled = false;
    store->sqlConnection()->execute(BenchFolder::HUNDRED_THOUSAND_UNITS, Value::object(),
                                    [&filled](const SqlResult&) { filled = true; });
    RunLoop::current().runUntil([&filled] { return filled; }, std::chrono::seconds(60));
  }

  BenchFolder folder;
  std::unique_ptr<WorkerDataManager> store;
};

void searchBenchmark(benchmark::State& state, const std::string& keyword) {
  static SearchTable table;
  std::size_t hits = 0;
  timeEach(state, [&] {
    std::optional<WorkerDataManager::UnitList> found;
    bool done = false;
    table.store->search(keyword, [&](std::optional<WorkerDataManager::UnitList> list) {
      found = std::move(list);
      done = true;
    });
    RunLoop::current().runUntil([&done] { return done; });
    hits = found ? found->size() : 0;
    return found.has_value();
  });
  state.counters["hits"] = static_cast<double>(hits);
}

void BM_Search100kFewHits(benchmark::State& state) { searchBenchmark(state, "needle"); }
BENCHMARK(BM_Search100kFewHits)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Search100kManyHits(benchmark::State& state) { searchBenchmark(state, "item 99"); }
BENCHMARK(BM_Search100kManyHits)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace ossel
