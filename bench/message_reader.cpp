// Reading messages: a record list as the worker sends it, a map of many distinct keys
// (its repeated-key search must stay linear) and nesting at the reader's limit.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/MessagePackReader.h"
#include "platform/MessagePackWriter.h"

namespace ossel {
namespace {

Bytes recordList(int records) {
  Value list = Value::array();
  for (int i = 0; i < records; ++i) {
    list.push_back({{"$alias", "voDataObject"}, {"id", i}, {"domainId", 3}, {"typeId", 2}, {"name", "Snippet"},
                    {"content", "Content of the snippet"}, {"parentId", 41}, {"path", ""}, {"isEnabled", true},
                    {"region", 41}, {"price", 12.5}, {"isSelected", false}, {"childTypes", Value::array()},
                    {"pixieObject", nullptr}});
  }
  return MessagePackWriter::write(list);
}

// About 500 KB of distinct keys in one map.
Bytes wideMap(int keys) {
  Value map = Value::object();
  for (int i = 0; i < keys; ++i) map["key-" + std::to_string(i)] = i;
  return MessagePackWriter::write(map);
}

Bytes nestedArrays(std::size_t levels) {
  Bytes bytes(levels, 0x91);
  bytes.push_back(0xc0);
  return bytes;
}

void readBytes(benchmark::State& state, const Bytes& bytes) {
  for (auto _ : state) benchmark::DoNotOptimize(MessagePackReader::read(bytes));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes.size()));
}

void BM_ReadRecordList(benchmark::State& state) { readBytes(state, recordList(static_cast<int>(state.range(0)))); }
BENCHMARK(BM_ReadRecordList)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_ReadWideMap(benchmark::State& state) { readBytes(state, wideMap(static_cast<int>(state.range(0)))); }
BENCHMARK(BM_ReadWideMap)->Arg(1000)->Arg(40000)->Unit(benchmark::kMillisecond);

void BM_ReadNestingAtTheLimit(benchmark::State& state) {
  readBytes(state, nestedArrays(MessagePackReader::MAX_DEPTH));
}
BENCHMARK(BM_ReadNestingAtTheLimit)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ossel
