// A dialog's entrance at 1080 x 1920 drawn in software over the start scene, as the
// application stacks them (the popup layer above the scene): the median time of one
// frame (the clock step that runs the tweens, then the drawing of the whole stage),
// and the time from the popup request to the first frame drawn. Beside the
// wall-clock figures, the process's CPU time per frame (all threads: the painter
// spreads large image draws over a pool), which a busy machine does not inflate. The
// bare frame draws the dialog's own pictures, as each frame shows them, with QPainter.
// The first dialog of a run is timed apart, with its pictures drawn ahead once the
// start scene shows (as the application does) and without.
#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include <QImage>

#include <benchmark/benchmark.h>

#include "BenchBare.h"
#include "BenchFolder.h"
#include "BenchStartScene.h"
#include "BenchStats.h"
#include "configurations/ModelEvents.h"
#include "manager/PopupManagerOsselPortrait.h"
#include "mvc/view/FontEmbeds.h"
#include "mvc/view/popups/PopupRequest.h"
#include "platform/display/RasterPrefetch.h"
#include "platform/display/Sprite.h"

namespace {

using namespace ossel;
using Clock = std::chrono::steady_clock;

constexpr int ENTRANCE_FRAMES = 156;  // 2.6 s: the confirm button has landed

// The start scene with the popup layer above it and the popup manager, as the
// application sets them up.
struct DialogStage : BenchStartScene {
  explicit DialogStage(const BenchFolder& folder) : BenchStartScene(folder, false) {
    stage->addChild(layer);
    manager = std::make_unique<PopupManagerOsselPortrait>(model, layer);
    manager->initialize();
    for (int settle = 0; settle < 30; ++settle) frame();
  }
  ~DialogStage() { manager->forceCloseOnBackPress(); }

  void ask() {
    PopupRequest request;
    request.name = PopupManagerOsselPortrait::POPUPNAME_UNIVERSAL_CONFIRMATION;
    request.textureName = "Messages/message_close";
    request.acceptCallback = [] {};
    model->broadcastAction(ModelEvents::POPUPEVENT_SHOW_POPUP, "Are you sure you\n\nwant to close Ossel?", request);
  }
  QImage drawnFrame() {
    frame();
    manager->onUpdate();
    return stage->drawToImage(1);
  }
  // At the first of every ENTRANCE_FRAMES steps the dialog goes and is asked again,
  // so that the steps between run through its entrance.
  void restartEntranceAt(int step) {
    if (step % ENTRANCE_FRAMES != 0) return;
    manager->forceCloseOnBackPress();
    ask();
  }

  std::shared_ptr<Sprite> layer = std::make_shared<Sprite>();
  std::unique_ptr<PopupManagerOsselPortrait> manager;
};

struct FrameFigures {
  std::vector<double> frameMs;
  std::vector<double> cpuMs;

  template <typename Draw>
  void time(Draw&& draw) {
    const auto begin = Clock::now();
    const double cpuBegin = BenchStats::processCpuMilliseconds();
    draw();
    cpuMs.push_back(BenchStats::processCpuMilliseconds() - cpuBegin);
    frameMs.push_back(BenchStats::millisecondsSince(begin));
  }
  void report(benchmark::State& state) const {
    const BenchStats frames(frameMs);
    state.counters["median_ms"] = frames.median();
    state.counters["median_cpu_ms"] = BenchStats(cpuMs).median();
    if (!frames.empty()) state.counters["p95_ms"] = frames.percentile(95);
  }
};

void BM_DialogEntranceFrame(benchmark::State& state) {
  FontEmbeds::registerFonts();
  const BenchFolder folder("popups-entrance");
  DialogStage scene(folder);
  scene.ask();
  (void)scene.drawnFrame();  // draws the dialog's pictures for the first time
  FrameFigures figures;
  int frame = 0;
  for (auto _ : state) {
    scene.restartEntranceAt(frame++);
    figures.time([&] {
      QImage image = scene.drawnFrame();
      benchmark::DoNotOptimize(image.constBits());
    });
  }
  figures.report(state);
}
BENCHMARK(BM_DialogEntranceFrame)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// Bare: the dialog's pictures as each frame of the entrance shows them (placed,
// turned and faded as they are then), drawn with QPainter alone.
void BM_DialogEntranceFrameBare(benchmark::State& state) {
  FontEmbeds::registerFonts();
  const BenchFolder folder("popups-bare");
  DialogStage scene(folder);
  scene.ask();
  (void)scene.drawnFrame();
  QImage frame(1080, 1920, QImage::Format_ARGB32_Premultiplied);
  FrameFigures figures;
  int step = 0;
  std::size_t pictures = 0;
  for (auto _ : state) {
    state.PauseTiming();
    scene.restartEntranceAt(step++);
    scene.frame();
    scene.manager->onUpdate();
    const auto shown = BenchBare::picturesOf(*scene.layer, 1);
    pictures = std::max(pictures, shown.size());
    state.ResumeTiming();
    figures.time([&] {
      BenchBare::draw(frame, shown);
      benchmark::DoNotOptimize(frame.constBits());
    });
  }
  figures.report(state);
  state.counters["pictures"] = static_cast<double>(pictures);
}
BENCHMARK(BM_DialogEntranceFrameBare)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The two side by side on the same frames: each step of the entrance is drawn by the
// application (its clock step and its whole stage), then its pictures bare, so both
// meet the same load of the machine; the median of the per-frame ratios is the
// steadier figure on a busy machine.
void BM_DialogEntranceFramePaired(benchmark::State& state) {
  FontEmbeds::registerFonts();
  const BenchFolder folder("popups-paired");
  DialogStage scene(folder);
  scene.ask();
  (void)scene.drawnFrame();
  QImage bare(1080, 1920, QImage::Format_ARGB32_Premultiplied);
  FrameFigures ours;
  FrameFigures bareFigures;
  std::vector<double> ratios;
  int frame = 0;
  for (auto _ : state) {
    scene.restartEntranceAt(frame++);
    ours.time([&] {
      QImage image = scene.drawnFrame();
      benchmark::DoNotOptimize(image.constBits());
    });
    const auto shown = BenchBare::picturesOf(*scene.layer, 1);
    bareFigures.time([&] {
      BenchBare::draw(bare, shown);
      benchmark::DoNotOptimize(bare.constBits());
    });
    ratios.push_back(ours.frameMs.back() / std::max(bareFigures.frameMs.back(), 1e-6));
  }
  ours.report(state);
  state.counters["bare_median_ms"] = BenchStats(bareFigures.frameMs).median();
  state.counters["median_ratio"] = BenchStats(ratios).median();
}
BENCHMARK(BM_DialogEntranceFramePaired)->Unit(benchmark::kMillisecond)->MinTime(6.0);

void BM_RequestToFirstFrame(benchmark::State& state) {
  FontEmbeds::registerFonts();
  const BenchFolder folder("popups-request");
  DialogStage scene(folder);
  FrameFigures figures;
  for (auto _ : state) {
    state.PauseTiming();
    scene.manager->forceCloseOnBackPress();
    (void)scene.drawnFrame();
    state.ResumeTiming();
    figures.time([&] {
      scene.ask();
      QImage image = scene.drawnFrame();
      benchmark::DoNotOptimize(image.constBits());
    });
  }
  state.counters["median_ms"] = BenchStats(figures.frameMs).median();
  state.counters["median_cpu_ms"] = BenchStats(figures.cpuMs).median();
  // The first showing draws the dialog's pictures for the first time.
  if (!figures.frameMs.empty()) state.counters["first_ms"] = figures.frameMs.front();
}
BENCHMARK(BM_RequestToFirstFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The first dialog of a run, as the application has it: the window's density is
// known, and once the start scene shows the dialogs' first pictures are drawn in the
// background; the user asks a moment later. Each run is a fresh start scene with its
// own pictures.
void BM_FirstDialogAfterTheStartScene(benchmark::State& state) {
  constexpr auto USER_MOMENT = std::chrono::milliseconds(300);
  FontEmbeds::registerFonts();
  RasterPrefetch::instance().setDisplayDensity(1);
  FrameFigures figures;
  for (auto _ : state) {
    state.PauseTiming();
    {
      const BenchFolder folder("popups-first");
      DialogStage scene(folder);
      (void)scene.drawnFrame();
      scene.manager->drawDialogPicturesAhead(RasterPrefetch::instance().displayDensity());
      std::this_thread::sleep_for(USER_MOMENT);
      state.ResumeTiming();
      figures.time([&] {
        scene.ask();
        QImage image = scene.drawnFrame();
        benchmark::DoNotOptimize(image.constBits());
      });
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
  RasterPrefetch::instance().setDisplayDensity(0);
  state.counters["median_ms"] = BenchStats(figures.frameMs).median();
  state.counters["median_cpu_ms"] = BenchStats(figures.cpuMs).median();
}
BENCHMARK(BM_FirstDialogAfterTheStartScene)->Unit(benchmark::kMillisecond)->Iterations(7);

// The same first dialog without the pictures drawn ahead (a dialog asked for before
// they are, or with the density unknown): they are drawn at its first frame.
void BM_FirstDialogDrawnWhenShown(benchmark::State& state) {
  FontEmbeds::registerFonts();
  FrameFigures figures;
  for (auto _ : state) {
    state.PauseTiming();
    {
      const BenchFolder folder("popups-first-unprepared");
      DialogStage scene(folder);
      (void)scene.drawnFrame();
      state.ResumeTiming();
      figures.time([&] {
        scene.ask();
        QImage image = scene.drawnFrame();
        benchmark::DoNotOptimize(image.constBits());
      });
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
  state.counters["median_ms"] = BenchStats(figures.frameMs).median();
  state.counters["median_cpu_ms"] = BenchStats(figures.cpuMs).median();
}
BENCHMARK(BM_FirstDialogDrawnWhenShown)->Unit(benchmark::kMillisecond)->Iterations(7);

}  // namespace
