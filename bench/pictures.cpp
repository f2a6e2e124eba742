// The picture commands of the worker, each through the real worker thread from the
// request to its answer: encodeAndSave1 of a 12-megapixel JPEG (4000 x 3000) until
// both thumbnails are written and the group stored, with the process's peak memory
// above its level before the add; loadPixies of that picture at the stage width;
// and getImageShot of a 1080 x 1920 snapshot with the wheel's decagon, on the
// worker alone and from the request to the answer.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "BenchFolder.h"
#include "BenchPictures.h"
#include "BenchWorker.h"
#include "mvc/model/CameraObject.h"
#include "platform/FileSystem.h"
#include "platform/MessageCodec.h"
#include "platform/SharedPixels.h"
#include "workers/OsselWorker.h"
#include "workers/WorkerImageShot.h"
#include "workers/WorkerManager.h"

namespace ossel {
namespace {

Value addRequest(const std::filesystem::path& picture) {
  CameraObject request;
  request.filename = picture.filename().string();
  request.url = FileSystem::pathToUrl(picture);
  request.trayId = 7;
  request.requestType = CameraObject::REQUEST_TRAY;
  vODataObject group;
  group.typeId = 3;
  group.domainId = 2;
  group.parentId = 7;
  group.region = 7;
  group.name = "Holiday";
  group.isEnabled = true;
  request.pixieVOData = group;
  return MessageCodec::toByteArray(request.toValue());
}

void BM_EncodeAndSave12Megapixels(benchmark::State& state) {
  const BenchFolder folder("pictures-add", {"ossel/ossel_data", "ossel/images", "Pictures"});
  const auto picture = folder.path() / "Pictures" / "holiday.jpg";
  writePhoto(picture);
  BenchWorker worker(folder.path());
  double peakMegabytes = 0;
  for (auto _ : state) {
    const double before = statusKilobytes("VmRSS");
    resetPeak();
    auto [seconds, answer] = worker.timed(OsselWorker::ENCODE_AND_SAVE, addRequest(picture), false, 1.0);
    if (!answer.is_array() || answer.empty() || answer[0].is_null()) state.SkipWithError("the add failed");
    peakMegabytes = std::max(peakMegabytes, (statusKilobytes("VmHWM") - before) / 1024);
    state.SetIterationTime(seconds);
  }
  state.counters["peak_MB"] = peakMegabytes;
}
BENCHMARK(BM_EncodeAndSave12Megapixels)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

void BM_LoadPixiesLargeAtStageWidth(benchmark::State& state) {
  const BenchFolder folder("pictures-load", {"ossel/ossel_data", "ossel/images", "Pictures"});
  const auto picture = folder.path() / "Pictures" / "holiday.jpg";
  writePhoto(picture);
  BenchWorker worker(folder.path());
  const std::string url = FileSystem::pathToUrl(picture);
  for (auto _ : state) {
    auto [seconds, answer] = worker.timed(OsselWorker::LOAD_PIXIES, url, false, 1.0, 0, 0, "page-1");
    if (!answer.is_array() || answer.size() < 2 || answer[1] != 1080) state.SkipWithError("the load failed");
    state.SetIterationTime(seconds);
  }
}
BENCHMARK(BM_LoadPixiesLargeAtStageWidth)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

Value decagonRequest() {
  return Value{{"appWidth", 1080},   {"appHeight", 1920}, {"centerPt", {{"x", 540}, {"y", 1093}}},
               {"sliceWidth", 476},  {"sliceHeight", 200},
               {"data", {{"source", "wheelTutorial"}, {"id", 0}, {"radius", 547}}}};
}

// A stage-size snapshot, shared as the stage hands it over.
SharedPixels decagonSnapshot() {
  return *SharedPixels::of(1080, 1920, SharedPixels::Alpha::Premultiplied,
                           std::vector<std::uint32_t>(static_cast<std::size_t>(1080) * 1920, 0xFFFFFFFF));
}

void BM_GetImageShotDecagonOnTheWorker(benchmark::State& state) {
  const Value request = decagonRequest();
  const SharedPixels snapshot = decagonSnapshot();
  for (auto _ : state) {
    auto answer = WorkerImageShot::cutOut(request, snapshot);
    if (!answer) state.SkipWithError("no cut-out");
    benchmark::DoNotOptimize(answer);
  }
}
BENCHMARK(BM_GetImageShotDecagonOnTheWorker)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_GetImageShotDecagonRoundTrip(benchmark::State& state) {
  const BenchFolder folder("pictures-shot", {"ossel/ossel_data", "ossel/images"});
  BenchWorker worker(folder.path());
  const Value request = MessageCodec::toByteArray(decagonRequest());
  const SharedPixels snapshot = decagonSnapshot();
  for (auto _ : state) {
    auto [seconds, answer] = worker.timed(OsselWorker::GET_IMAGE_SHOT, request, 1080, 1920, snapshot.toMessageValue());
    if (!answer.is_array() || answer.size() < 3 || answer[0].is_null()) state.SkipWithError("no cut-out");
    state.SetIterationTime(seconds);
  }
}
BENCHMARK(BM_GetImageShotDecagonRoundTrip)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

}  // namespace
}  // namespace ossel
