// The steps of one "requestTrayList" answer of 50 trays, each alone: rows to records,
// records to values, the message to bytes and back, and the copy a reader may make.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "mvc/model/vODataObject.h"
#include "platform/MessageCodec.h"
#include "platform/Value.h"
#include "workers/UnitRowReader.h"

namespace ossel {
namespace {

constexpr int TRAYS = 50;

// A row as the store reads it: every column of the table, in table order.
Value trayRow(int id) {
  const std::string name = "Tray " + std::to_string(id);
  return Value{{"nId", id},          {"nDomainId", 3},   {"nTypeId", 0},   {"sName", name},
               {"sContent", name},   {"nCountId", nullptr}, {"nParentId", 0}, {"sTarget", ""},
               {"sThumbPath", ""},   {"bEnable", 1},     {"nRegionId", 0}, {"nPrice", 0.0},
               {"sPixieList", ""},   {"sChildTypes", ""}, {"sUid", "1700000000000-" + std::to_string(id)},
               {"nSubTrayCount", 0}};
}

std::vector<Value> trayRows() {
  std::vector<Value> rows;
  for (int id = 1; id <= TRAYS; ++id) rows.push_back(trayRow(id));
  return rows;
}

Value recordsValue(const std::vector<vODataObject>& records) {
  Value list = Value::array();
  list.get_ref<Value::array_t&>().reserve(records.size());
  for (const vODataObject& record : records) list.push_back(record.toValue());
  return list;
}

Value answerMessage() {
  const auto records = UnitRowReader::fromRows(trayRows());
  return Value::array({"dataQuery", recordsValue(*records)});
}

void BM_RowsToRecords(benchmark::State& state) {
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
  state.counters["bytes"] = static_cast<double>(MessageCodec::encode(message).size());
}
BENCHMARK(BM_EncodeAnswer)->Unit(benchmark::kMicrosecond);

// Decoding, and dropping what was decoded.
void BM_DecodeAnswer(benchmark::State& state) {
  const Bytes bytes = MessageCodec::encode(answerMessage());
  for (auto _ : state) benchmark::DoNotOptimize(MessageCodec::decode(bytes));
}
BENCHMARK(BM_DecodeAnswer)->Unit(benchmark::kMicrosecond);

void BM_CopyAnswer(benchmark::State& state) {
  const Value message = answerMessage();
  for (auto _ : state) {
    Value copy = message;
    benchmark::DoNotOptimize(copy);
  }
}
BENCHMARK(BM_CopyAnswer)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ossel

BENCHMARK_MAIN();
