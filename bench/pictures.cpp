// The picture commands of the worker, each through the real worker thread from the
// request to its answer: encodeAndSave1 of a 12-megapixel JPEG (4000 x 3000) until
// both thumbnails are written and the group stored, beside the same thumbnails made
// bare (QImageReader at a reduced size, QPainter, QImage::save); the peak memory of
// one add in a fresh process for the photo, a 35-byte GIF with a 10000 x 10000 screen
// and a 12 KB PNG of 10000 x 10000 pixels, beside the process's own resident memory
// before the add; loadPixies of the photo at the stage width; and getImageShot of a
// 1080 x 1920 snapshot with the wheel's decagon, on the worker alone and from the
// request to the answer.

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QPainter>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "BenchChild.h"
#include "BenchFolder.h"
#include "BenchPictures.h"
#include "BenchWorker.h"
#include "configurations/OsselConfig.h"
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

// The same two framed thumbnails with Qt alone: the picture read at a reduced size,
// each square cut, scaled and framed with QPainter, written as uncompressed PNG.
void BM_BareThumbnails12Megapixels(benchmark::State& state) {
  const BenchFolder folder("pictures-bare", {"out"});
  const auto picture = folder.path() / "holiday.jpg";
  writePhoto(picture);
  for (auto _ : state) {
    QImageReader reader(QString::fromStdString(picture.string()));
    reader.setScaledSize(QSize(605, 454));
    const QImage decoded = reader.read();
    for (const auto& [outer, inner] : {std::pair{229, 225}, std::pair{458, 454}}) {
      QImage frame(outer, outer, QImage::Format_RGB32);
      frame.fill(Qt::white);
      QPainter painter(&frame);
      painter.setRenderHint(QPainter::SmoothPixmapTransform);
      const QImage square = decoded.copy((decoded.width() - decoded.height()) / 2, 0, decoded.height(),
                                         decoded.height());
      painter.drawImage(QRect((outer - inner) / 2, (outer - inner) / 2, inner, inner), square);
      painter.end();
      const auto file = folder.path() / "out" / ("holiday_" + std::to_string(outer) + ".png");
      if (!frame.save(QString::fromStdString(file.string()), "PNG", 100)) state.SkipWithError("not written");
    }
  }
}
BENCHMARK(BM_BareThumbnails12Megapixels)->Unit(benchmark::kMillisecond)->Iterations(10);

// A child process: the worker started over a fresh folder, then one add of the case.
int addPeakMain(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
  QGuiApplication application(argc, argv);
  const auto picture = argc > 3 ? caseOfLabel(argv[3]) : std::nullopt;
  if (!picture) return 2;
  const BenchFolder folder("pictures-add-peak", {"ossel/ossel_data", "ossel/images", "Pictures"});
  const auto file = folder.path() / "Pictures" / caseFileName(*picture);
  writeCase(*picture, file);
  BenchWorker worker(folder.path());
  RunLoop::current().runUntil([] { return false; }, std::chrono::milliseconds(300));  // the start's own work ends
  PeakFigures figures;
  const double before = statusKilobytes("VmRSS");
  figures.ownMegabytes = before / 1024;
  resetPeak();
  const auto [seconds, answer] = worker.timed(OsselWorker::ENCODE_AND_SAVE, addRequest(file), false, 1.0);
  figures.peakAboveMegabytes = (statusKilobytes("VmHWM") - before) / 1024;
  figures.refused = !answer.is_array() || answer.empty() || answer[0].is_null();
  reportPeak(figures);
  return 0;
}
const BenchChild addPeak("pictures-add-peak", &addPeakMain);

void BM_AddPeakInAFreshProcess(benchmark::State& state) { measurePeakCase(state, "pictures-add-peak"); }
BENCHMARK(BM_AddPeakInAFreshProcess)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_LoadPixiesLargeAtStageWidth(benchmark::State& state) {
  const BenchFolder folder("pictures-load", {"ossel/ossel_data", "ossel/images", "Pictures"});
  const auto picture = folder.path() / "Pictures" / "holiday.jpg";
  writePhoto(picture);
  BenchWorker worker(folder.path());
  // The viewer shows the pictures of stored groups.
  worker.timed(OsselWorker::ENCODE_AND_SAVE, addRequest(picture), false, 1.0);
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
