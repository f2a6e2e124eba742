// The Infobase import of a 10,000-unit export through a worker on its own thread:
// from sending dataQuery "importData" until its reply (the slice list) arrives.
#include <benchmark/benchmark.h>

#include "BenchFolder.h"
#include "BenchWorker.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "configurations/EventConfig.h"
#include "manager/SettingsManager.h"
#include "mvc/model/vODataObject.h"
#include "platform/FileSystem.h"
#include "platform/MessageCodec.h"
#include "platform/RunLoop.h"
#include "platform/StorageDirectory.h"
#include "workers/OsselWorker.h"
#include "workers/WorkerManager.h"

namespace ossel {
namespace {

using Clock = std::chrono::steady_clock;

// Sends one command and waits for its reply.
Value request(WorkerManager& worker, const std::string& name, Value arguments) {
  std::optional<Value> reply;
  worker.commandWithArguments(
      name, [](const Value&) {}, [&](const Value& values) { reply = values; }, std::move(arguments));
  if (!RunLoop::current().runUntil([&] { return reply.has_value(); }, std::chrono::seconds(60))) std::abort();
  return *reply;
}

std::int32_t addUnit(WorkerManager& worker, const vODataObject& unit, const char* action) {
  const Value reply = request(worker, OsselWorker::DATA_QUERY,
                              Value::array({action, MessageCodec::toByteArray(unit.toValue())}));
  const auto stored = MessageCodec::fromByteArray(reply[0]);
  if (!stored) std::abort();
  return vODataObject::fromValue(*stored).id;
}

vODataObject unitOf(std::int32_t type, std::int32_t domain, std::int32_t parent, std::int32_t region,
                    const std::string& name) {
  vODataObject unit;
  unit.typeId = type;
  unit.domainId = domain;
  unit.parentId = parent;
  unit.region = region;
  unit.name = name;
  unit.content = name + " & more\nlines";
  unit.isEnabled = true;
  return unit;
}

// Per user slice 100 trays, each with a sub-tray holding three items and six items
// of its own (every fifth a two-picture photo group), and 100 more photo groups in
// the first tray: 10,000 units.
void fillInfobase(WorkerManager& worker, const std::filesystem::path& images) {
  auto pictures = std::make_shared<PixieObject>();
  for (const char* name : {"a", "b"}) {
    pictures->smallThumbnailURL.push_back(FileSystem::pathToUrl(images / (std::string(name) + "_smallThumb.png")));
    pictures->largeThumbnailURL.push_back(FileSystem::pathToUrl(images / (std::string(name) + "_largeThumb.png")));
    pictures->maxPictureURL.push_back("file:///gallery/" + std::string(name) + ".jpg");
  }
  int count = 0;
  const auto item = [&](std::int32_t domain, std::int32_t parent, std::int32_t region) {
    ++count;
    const bool photos = count % 5 == 0;
    vODataObject unit = unitOf(photos ? 3 : 1 + count % 2, domain, parent, region,
                               photos ? "Photos" : "Item \"" + std::to_string(count) + "\" <b>");
    unit.price = count % 7 == 0 ? 12.5 : 0;
    if (photos) unit.pixieObject = pictures;
    addUnit(worker, unit, "addUnit");
  };
  std::int32_t firstTray = 0;
  for (std::int32_t slice = 1; slice <= 10; ++slice) {
    if (slice == 5) continue;
    for (int t = 0; t < 100; ++t) {
      const auto tray = addUnit(worker, unitOf(0, slice, 0, 0, "Tray " + std::to_string(t)), "addTray");
      if (firstTray == 0) firstTray = tray;
      const auto subTray = addUnit(worker, unitOf(0, slice, tray, tray, "Sub " + std::to_string(t)), "addTray");
      for (int i = 0; i < 3; ++i) item(slice, subTray, tray);
      for (int i = 0; i < 6; ++i) item(slice, tray, tray);
    }
  }
  for (int i = 0; i < 100; ++i) item(1, firstTray, firstTray);
}

void BM_ImportInfobase10k(benchmark::State& state) {
  const BenchFolder folder("import", {"ossel/ossel_data", "ossel/images"});
  StorageDirectory::setRoot(folder.path());
  SettingsManager::resetInstance();
  const auto root = folder.path() / "ossel";
  const BenchWorker running(folder.path());
  WorkerManager& worker = running.handle();
  fillInfobase(worker, root / "images");
  request(worker, OsselWorker::EXPORT_FILES, Value::array({false, false}));
  // The companion is written beside the XML without being waited for.
  RunLoop::current().runUntil([&] { return FileSystem::exists(root / "ossel_data" / "Ossel_Current.json"); });
  RunLoop::current().runUntil([] { return false; }, std::chrono::milliseconds(200));

  const Value payload = MessageCodec::toUtfByteArray(FileSystem::pathToUrl(root / "ossel_data" / "Ossel_Current.xml"));
  for (auto _ : state) {
    const auto started = Clock::now();
    const Value reply = request(worker, OsselWorker::DATA_QUERY, Value::array({EventConfig::DATA_IMPORT, payload}));
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - started).count());
    if (reply[0].is_null() || reply[1] != "imported") std::abort();
  }
  state.counters["xmlBytes"] =
      static_cast<double>(FileSystem::size(root / "ossel_data" / "Ossel_Current.xml").value_or(0));
  worker.stop();
  SettingsManager::resetInstance();
}
BENCHMARK(BM_ImportInfobase10k)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

}  // namespace
}  // namespace ossel
