// Round trips through the worker and the item-tree search, on real database files
// in a temporary folder; and the worker's share of a slice tap and of a tray opening
// on a large Infobase (BenchLargeStore), each beside plain sqlite3 running the same
// statement with the same indexes on a copy of the same file.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QObject>
#include <QThread>

#include <sqlite3.h>

#include "BenchFolder.h"
#include "BenchLargeStore.h"
#include "BenchStats.h"
#include "BenchWorker.h"
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "manager/SettingsManager.h"
#include "platform/ApplicationDirectory.h"
#include "platform/FileSystem.h"
#include "platform/MessageCodec.h"
#include "platform/RunLoop.h"
#include "platform/SqlConnection.h"
#include "platform/StorageDirectory.h"
#include "platform/WorkerThread.h"
#include "workers/WorkerSQLManager.h"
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

// ---- a large Infobase: the worker's share and plain sqlite3 beside it ----

constexpr int HUNDRED_THOUSAND = 100000;
constexpr int FIVE_HUNDRED_THOUSAND = 500000;

// Keeps what the command host sends, encoded as it is for the main thread.
class EncodingChannel : public WorkerChannel {
 public:
  bool send(const Value& message) override {
    sent.push_back(MessageCodec::encode(message));
    return true;
  }
  std::vector<Bytes> sent;
};

// The command host on this thread over a large store, started up as the application
// starts it (a later start: the account and the factory rows are there).
class InThreadHost {
 public:
  explicit InThreadHost(const BenchLargeStore& store) {
    StorageDirectory::setRoot(store.root());
    SettingsManager::resetInstance();
    host = std::make_unique<OsselWorker>(channel);
    host->onMessage(Value::array({OsselWorker::START_UP_USER_DATABASE}));
    Value startUp = Value::array({OsselWorker::START_UP_DATABASE});
    for (const auto& argument : BenchWorker::startUpArguments(store.root(), BenchFolder::schemaStatements())) {
      startUp.push_back(argument);
    }
    host->onMessage(startUp);
    RunLoop::current().runUntil([this] { return channel.sent.size() >= 2; }, std::chrono::minutes(5));
  }

  // One request handled to its encoded reply, all on this thread; false when none came.
  bool handle(const Value& message) {
    const std::size_t before = channel.sent.size();
    host->onMessage(message);
    const bool answered = RunLoop::current().runUntil([&] { return channel.sent.size() > before; });
    channel.sent.clear();
    return answered;
  }

  EncodingChannel channel;
  std::unique_ptr<OsselWorker> host;
};

// A row as plain sqlite3 reads it.
struct BareUnit {
  std::int64_t id = 0;
  std::int64_t domainId = 0;
  std::int64_t typeId = 0;
  std::string name;
  std::string content;
  std::int64_t parentId = 0;
  std::string target;
  bool enabled = false;
  std::int64_t region = 0;
  double price = 0;
  std::string pixies;
  std::string childTypes;
};

constexpr const char* BARE_COLUMNS =
    "select nId, nDomainId, nTypeId, sName, sContent, nParentId, sTarget, bEnable, nRegionId, nPrice, "
    "sPixieList, sChildTypes from mainApp ";
const std::string BARE_TRAYS_UNDER =
    std::string(BARE_COLUMNS) + "where nDomainId=?1 and nParentId=?2 and nTypeId=?3 order by nId;";
const std::string BARE_CHILDREN = std::string(BARE_COLUMNS) + "where nParentId=?1 and nTypeId in (0,1,2,3) order by nId;";

std::string textOf(sqlite3_stmt* statement, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
  return text != nullptr ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, column)))
                         : std::string();
}

// Plain sqlite3 on a copy of a store's file, with the indexes the store gives it:
// each statement prepared once, then bound, stepped and read into plain structs.
class BareStore {
 public:
  explicit BareStore(const BenchLargeStore& store) : _path(store.root() / "bare.db") {
    std::filesystem::copy_file(store.database(), _path, std::filesystem::copy_options::overwrite_existing);
    if (sqlite3_open_v2(_path.c_str(), &_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) std::abort();
    sqlite3_exec(_db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    for (const auto& index : WorkerSQLManager::indexStatements()) {
      sqlite3_exec(_db, index.c_str(), nullptr, nullptr, nullptr);
    }
  }
  ~BareStore() {
    for (auto& [sql, statement] : _statements) sqlite3_finalize(statement);
    sqlite3_close_v2(_db);
    std::filesystem::remove(_path);
  }
  BareStore(const BareStore&) = delete;
  BareStore& operator=(const BareStore&) = delete;

  std::vector<BareUnit> select(const std::string& sql, std::initializer_list<std::int64_t> values) {
    sqlite3_stmt* statement = prepared(sql);
    int index = 0;
    for (const std::int64_t value : values) sqlite3_bind_int64(statement, ++index, value);
    std::vector<BareUnit> rows;
    while (sqlite3_step(statement) == SQLITE_ROW) {
      BareUnit& row = rows.emplace_back();
      row.id = sqlite3_column_int64(statement, 0);
      row.domainId = sqlite3_column_int64(statement, 1);
      row.typeId = sqlite3_column_int64(statement, 2);
      row.name = textOf(statement, 3);
      row.content = textOf(statement, 4);
      row.parentId = sqlite3_column_int64(statement, 5);
      row.target = textOf(statement, 6);
      row.enabled = sqlite3_column_int64(statement, 7) != 0;
      row.region = sqlite3_column_int64(statement, 8);
      row.price = sqlite3_column_double(statement, 9);
      row.pixies = textOf(statement, 10);
      row.childTypes = textOf(statement, 11);
    }
    sqlite3_reset(statement);
    return rows;
  }

 private:
  sqlite3_stmt* prepared(const std::string& sql) {
    auto& statement = _statements[sql];
    if (statement == nullptr) sqlite3_prepare_v2(_db, sql.c_str(), -1, &statement, nullptr);
    return statement;
  }

  std::filesystem::path _path;
  sqlite3* _db = nullptr;
  std::map<std::string, sqlite3_stmt*> _statements;
};

// The store of one size, with its in-thread host and its bare copy (made first, so
// that it copies the file before the host opens it).
struct LargeBench {
  explicit LargeBench(int units) : store(BenchLargeStore::of(units)), bare(store), host(store) {}
  const BenchLargeStore& store;
  BareStore bare;
  InThreadHost host;

  static LargeBench& of(int units) {
    static std::map<int, std::unique_ptr<LargeBench>> benches;
    auto& bench = benches[units];
    if (!bench) bench = std::make_unique<LargeBench>(units);
    return *bench;
  }
};

Value sliceTap() {
  return Value::array({OsselWorker::DATA_QUERY, "requestTrayList",
                       MessageCodec::toByteArray({{"layerLevel", 0}, {"domainId", BenchLargeStore::TAPPED_SLICE},
                                                  {"typeId", 0}})});
}

Value trayOpening() {
  vODataObject tray;
  tray.id = BenchLargeStore::OPEN_TRAY_ID;
  tray.typeId = 0;
  tray.domainId = 10;
  tray.parentId = 0;
  tray.region = 0;
  tray.name = "Open tray";
  tray.content = tray.name;
  return Value::array({OsselWorker::DATA_QUERY, "childrenSubTrays", MessageCodec::toByteArray(tray.toValue())});
}

// From the request's arrival on the worker to its encoded reply.
void BM_SliceTapWorker(benchmark::State& state) {
  auto& bench = LargeBench::of(static_cast<int>(state.range(0)));
  const Value message = sliceTap();
  timeEach(state, [&] { return bench.host.handle(message); });
}
BENCHMARK(BM_SliceTapWorker)->Arg(HUNDRED_THOUSAND)->Arg(FIVE_HUNDRED_THOUSAND)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SliceTapBare(benchmark::State& state) {
  auto& bench = LargeBench::of(static_cast<int>(state.range(0)));
  std::size_t trays = 0;
  timeEach(state, [&] {
    trays = bench.bare.select(BARE_TRAYS_UNDER, {BenchLargeStore::TAPPED_SLICE, 0, 0}).size();
    return trays > 0;
  });
  state.counters["trays"] = static_cast<double>(trays);
}
BENCHMARK(BM_SliceTapBare)->Arg(HUNDRED_THOUSAND)->Arg(FIVE_HUNDRED_THOUSAND)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TrayOpeningWorker(benchmark::State& state) {
  auto& bench = LargeBench::of(static_cast<int>(state.range(0)));
  const Value message = trayOpening();
  timeEach(state, [&] { return bench.host.handle(message); });
}
BENCHMARK(BM_TrayOpeningWorker)->Arg(HUNDRED_THOUSAND)->Arg(FIVE_HUNDRED_THOUSAND)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TrayOpeningBare(benchmark::State& state) {
  auto& bench = LargeBench::of(static_cast<int>(state.range(0)));
  std::size_t children = 0;
  timeEach(state, [&] {
    children = bench.bare.select(BARE_CHILDREN, {BenchLargeStore::OPEN_TRAY_ID}).size();
    return children > 0;
  });
  state.counters["children"] = static_cast<double>(children);
}
BENCHMARK(BM_TrayOpeningBare)->Arg(HUNDRED_THOUSAND)->Arg(FIVE_HUNDRED_THOUSAND)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- a slice tap's round trip: from the main thread's request to its answer there ----

// The answer is taken as the wheel takes it: each record of the list read into a
// unit record of its own.
void BM_SliceTapRoundTrip(benchmark::State& state) {
  const auto& store = BenchLargeStore::of(HUNDRED_THOUSAND);
  const BenchWorker worker(store.root());
  const Value request = MessageCodec::toByteArray(
      {{"layerLevel", 0}, {"domainId", BenchLargeStore::TAPPED_SLICE}, {"typeId", 0}});
  std::size_t trays = 0;
  timeEach(state, [&] {
    bool answered = false;
    WorkerManager::Units records;
    // As the wheel asks: the records read straight from the answer's bytes.
    worker.handle().commandForUnits(
        "dataQuery", [](const Value&) {},
        [&](std::optional<WorkerManager::Units> answer) {
          if (answer) records = std::move(*answer);
          answered = true;
        },
        "requestTrayList", request);
    RunLoop::current().runUntil([&answered] { return answered; });
    trays = records.size();
    return trays > 0;
  });
  state.counters["trays"] = static_cast<double>(trays);
}
BENCHMARK(BM_SliceTapRoundTrip)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// The same round trip bare: a thread with its own Qt event loop, the request posted
// to it, plain sqlite3 there, the rows posted back to this thread as plain structs.
class BareWorkerThread {
 public:
  explicit BareWorkerThread(BareStore& store) : _store(store) {
    _receiver.moveToThread(&_thread);
    _thread.start();
  }
  ~BareWorkerThread() {
    _thread.quit();
    _thread.wait();
  }
  BareWorkerThread(const BareWorkerThread&) = delete;
  BareWorkerThread& operator=(const BareWorkerThread&) = delete;

  std::vector<BareUnit> trays(std::int64_t slice) {
    bool done = false;
    std::vector<BareUnit> answer;
    QObject* main = &_main;
    QMetaObject::invokeMethod(&_receiver, [&, main, slice] {
      auto rows = _store.select(BARE_TRAYS_UNDER, {slice, 0, 0});
      QMetaObject::invokeMethod(main, [&, rows = std::move(rows)]() mutable {
        answer = std::move(rows);
        done = true;
      }, Qt::QueuedConnection);
    }, Qt::QueuedConnection);
    while (!done) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return answer;
  }

 private:
  BareStore& _store;
  QThread _thread;
  QObject _receiver;
  QObject _main;
};

void BM_SliceTapRoundTripBare(benchmark::State& state) {
  auto& bench = LargeBench::of(HUNDRED_THOUSAND);
  BareWorkerThread thread(bench.bare);
  timeEach(state, [&] { return !thread.trays(BenchLargeStore::TAPPED_SLICE).empty(); });
}
BENCHMARK(BM_SliceTapRoundTripBare)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace
}  // namespace ossel
