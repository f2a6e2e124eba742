// The steps of one "requestTrayList" answer of 50 trays, each alone: the select, rows
// to records, records to values, the message to bytes and back, and the copy a reader
// may make.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "mvc/model/vODataObject.h"
#include "platform/MessageCodec.h"
#include "platform/MessagePackReader.h"
#include "platform/RunLoop.h"
#include "platform/SqlConnection.h"
#include "platform/Value.h"
#include "platform/ValueDisposal.h"
#include "workers/UnitRowReader.h"
#include "workers/WorkerManager.h"


namespace ossel {
namespace {

// Sizes both the generated rows and the table that BM_SelectTrayRows fills, so the timings of the
// separate steps can be set side by side.
constexpr int TRAYS = 50;

// A row as the store reads it: the columns of a unit record.
Value trayRow(int id) {
  const std::string name = "Tray " + std::to_string(id);
  // Holds the same twelve columns that the select in BM_SelectTrayRows names; a column added to
  // one belongs in the other too.
  return Value{{"nId", id},          {"nDomainId", 3},   {"nTypeId", 0},   {"sName", name},
               {"sContent", name},   {"nParentId", 0},   {"sTarget", ""},  {"bEnable", 1},
               {"nRegionId", 0},     {"nPrice", 0.0},    {"sPixieList", ""}, {"sChildTypes", ""}};
}

std::vector<Value> trayRows() {
  std::vector<Value> rows;
  // Ids run from 1 to 50, as the autoincrement key numbers the rows of the select's fresh table.
  for (int id = 1; id <= TRAYS; ++id) rows.push_back(trayRow(id));
  return rows;
}

Value recordsValue(const std::vector<vODataObject>& records) {
  Value list = Value::array();
  // Reserving through the underlying array keeps repeated regrowth out of the time that
  // BM_RecordsToValues measures.
  list.get_ref<Value::array_t&>().reserve(records.size());
  for (const vODataObject& record : records) list.push_back(record.toValue());
  return list;
}

Value answerMessage() {
  const auto records = UnitRowReader::fromRows(trayRows());
  // The name comes first and the record list second; the decoding benchmarks below rely on this
  // order.
  return Value::array({"dataQuery", recordsValue(*records)});
}

// Makes the callback-style execute synchronous by running this thread's loop until the result is
// in. The callback writes to the local `result`, so returning earlier would leave it with a
// dangling reference.
SqlResult run(SqlConnection& connection, const std::string& sql, const Value& parameters) {
  std::optional<SqlResult> result;
  connection.execute(sql, parameters, [&result](const SqlResult& done) { result = done; });
  RunLoop::current().runUntil([&result] { return result.has_value(); });
  return result.value_or(SqlResult{});
}

// The store's select of the trays under a slice, on a table of 50 trays; the rows are
// taken as the store takes them, by reference, and dropped.
void BM_SelectTrayRows(benchmark::State& state) {
  // The process id in the name keeps two benchmark processes running at once from sharing a file.
  const auto path = std::filesystem::temp_directory_path() /
                    ("ossel-bench-select-" + std::to_string(::getpid()) + ".db");
  // A file left under the same name would already hold the table, and the CREATE TABLE below has
  // no "if not exists".
  std::filesystem::remove(path);
  SqlConnection connection;
  bool opened = false;
  connection.open(path.string(), [&opened](bool, const std::string&) { opened = true; });
  RunLoop::current().runUntil([&opened] { return opened; });
  run(connection,
      "CREATE TABLE mainApp (nId INTEGER PRIMARY KEY AUTOINCREMENT, nDomainId INTEGER, nTypeId "
      "INTEGER, sName TEXT, sContent TEXT, nCountId INTEGER, nParentId INTEGER, sTarget TEXT, "
      "sThumbPath TEXT, bEnable INTEGER, nRegionId INTEGER, nPrice REAL, sPixieList TEXT, "
      "sChildTypes TEXT, sUid TEXT, nSubTrayCount INTEGER DEFAULT 0)",
      nullptr);
  // Each row gets domain 3, parent 0 and type 0, the very values the select filters on, so all 50
  // match. The key is left to the database; `:name` is bound once and fills both text columns.
  for (int id = 1; id <= TRAYS; ++id) {
    run(connection,
        "insert into mainApp(nDomainId,nTypeId,sName,sContent,nParentId,sTarget,sThumbPath,bEnable,"
        "nRegionId,nPrice,sPixieList,sChildTypes,sUid) "
        "values(3,0,:name,:name,0,'','',1,0,0,'','',:uid)",
        Value{{":name", "Tray " + std::to_string(id)},
              {":uid", "1700000000000-" + std::to_string(id)}});
  }
  // The table has no index on the three filtered columns, so what is timed is a scan of the whole
  // table, not a lookup.
  const std::string select =
      "select nId, nDomainId, nTypeId, sName, sContent, nParentId, sTarget, bEnable, nRegionId, "
      "nPrice, sPixieList, sChildTypes from mainApp where nDomainId=:pDomainId and "
      "nParentId=:pParentId and nTypeId=:pTypeId order by nId;";
  const Value parameters{{":pDomainId", 3}, {":pParentId", 0}, {":pTypeId", 0}};
  std::size_t rows = 0;
  for (auto _ : state) {
    // A new flag for each pass makes every iteration wait for its own answer; the time therefore
    // includes the way through the run loop as well as the query.
    bool done = false;
    connection.execute(select, parameters, [&](const SqlResult& result) {
      rows = result.rows.size();
      done = true;
    });
    RunLoop::current().runUntil([&done] { return done; });
  }
  // Shows beside the time how many rows the last select returned: 50 when the table was filled as
  // intended.
  state.counters["rows"] = static_cast<double>(rows);
  connection.close();
  // Waits for the answer to one more statement after close() before the file is removed.
  run(connection, "select 1", nullptr);
  std::filesystem::remove(path);
}
BENCHMARK(BM_SelectTrayRows)->Unit(benchmark::kMicrosecond);

void BM_RowsToRecords(benchmark::State& state) {
  // Built ahead of the loop so that only the conversion is timed; the records made in a pass are
  // destroyed within it and count too.
  const std::vector<Value> rows = trayRows();
  for (auto _ : state) benchmark::DoNotOptimize(UnitRowReader::fromRows(rows));
}
BENCHMARK(BM_RowsToRecords)->Unit(benchmark::kMicrosecond);

void BM_RecordsToValues(benchmark::State& state) {
  const auto records = UnitRowReader::fromRows(trayRows());
  for (auto _ : state) benchmark::DoNotOptimize(recordsValue(*records));
}
BENCHMARK(BM_RecordsToValues)->Unit(benchmark::kMicrosecond);

void BM_EncodeAnswer(benchmark::State& state) {
  const Value message = answerMessage();
  for (auto _ : state) benchmark::DoNotOptimize(MessageCodec::encode(message));
  // Encoded once more after the loop, so that taking the size adds nothing to the timings.
  state.counters["bytes"] = static_cast<double>(MessageCodec::encode(message).size());
}
BENCHMARK(BM_EncodeAnswer)->Unit(benchmark::kMicrosecond);

// Decoding, and dropping what was decoded.
void BM_DecodeAnswer(benchmark::State& state) {
  const Bytes bytes = MessageCodec::encode(answerMessage());
  for (auto _ : state) benchmark::DoNotOptimize(MessageCodec::decode(bytes));
}
BENCHMARK(BM_DecodeAnswer)->Unit(benchmark::kMicrosecond);

// The answer taken as the wheel takes it: decoded, then each record read from
// its value, and the value disposed of.
void BM_DecodeAnswerToRecords(benchmark::State& state) {
  const Bytes bytes = MessageCodec::encode(answerMessage());
  for (auto _ : state) {
    auto message = MessageCodec::decode(bytes);
    std::vector<vODataObject> records;
    // Element 0 is the message name, so the records are at 1.
    for (const Value& record : message->at(1)) records.push_back(vODataObject::fromValue(record));
    // Disposal stays inside the loop because it is part of the cost compared with
    // BM_ReadAnswerToRecords, which builds no value tree.
    ValueDisposal::dispose(*message);
    benchmark::DoNotOptimize(records);
  }
}
BENCHMARK(BM_DecodeAnswerToRecords)->Unit(benchmark::kMicrosecond);

// The answer taken as the wheel takes it now: each record read straight from the bytes.
void BM_ReadAnswerToRecords(benchmark::State& state) {
  const Bytes bytes = MessageCodec::encode(answerMessage());
  for (auto _ : state) {
    MessagePackReader reader(bytes);
    std::size_t parts = 0;
    std::string_view name;
    // The array head and the name have to be consumed first: they leave the reader at the record
    // list, which unitsOf reads next.
    if (!reader.arrayHead(parts) || !reader.text(name)) state.SkipWithError("no message");
    auto records = WorkerManager::unitsOf(reader);
    benchmark::DoNotOptimize(records);
  }
}
BENCHMARK(BM_ReadAnswerToRecords)->Unit(benchmark::kMicrosecond);

void BM_CopyAnswer(benchmark::State& state) {
  const Value message = answerMessage();
  for (auto _ : state) {
    // The copy goes out of scope at the end of each pass, so the time covers making it and
    // destroying it.
    Value copy = message;
    benchmark::DoNotOptimize(copy);
  }
}
BENCHMARK(BM_CopyAnswer)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ossel
