// A dialog's entrance at 1080 x 1920 drawn in software: the median time of one frame
// (the clock step that runs the tweens, then the drawing of the whole stage), and the
// time from the popup request to the first frame drawn. Beside the wall-clock figures,
// the process's CPU time per frame (all threads: the painter spreads large image
// draws over a pool), which a busy machine does not inflate.
#include <chrono>
#include <memory>
#include <vector>

#include <QImage>

#include <benchmark/benchmark.h>

#include "BenchScreen.h"
#include "BenchStats.h"
#include "configurations/ModelEvents.h"
#include "lib/AnimationClock.h"
#include "manager/PopupManagerOsselPortrait.h"
#include "mvc/model/OsselModel.h"
#include "mvc/view/popups/PopupRequest.h"
#include "platform/display/Event.h"
#include "platform/display/ManualFrameClock.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"
#include "utils/MyResource.h"

namespace {

using namespace ossel;
using Clock = std::chrono::steady_clock;

constexpr double FRAME = 1.0 / 60.0;
constexpr int ENTRANCE_FRAMES = 156;  // 2.6 s: the confirm button has landed

// The stage, the project's textures and layouts, the animation clock on the stage's
// frames and the popup manager, as the application sets them up.
struct DialogStage {
  std::shared_ptr<ManualFrameClock> clock = std::make_shared<ManualFrameClock>();
  std::shared_ptr<Stage> stage = std::make_shared<Stage>(1080, 1920, clock);
  std::shared_ptr<AnimationClock> animation = std::make_shared<AnimationClock>();
  std::shared_ptr<OsselModel> model = std::make_shared<OsselModel>();
  std::shared_ptr<Sprite> layer = std::make_shared<Sprite>();
  std::unique_ptr<PopupManagerOsselPortrait> manager;

  DialogStage() {
    FrameClock::setCurrent(clock);
    MyResource::setAssetStore(loadShippedAssets());
    MyResource::setAnimationClock(animation);
    stage->addEventListener(Event::ENTER_FRAME, [clock = animation](Event& event) {
      if (auto* frame = dynamic_cast<EnterFrameEvent*>(&event)) clock->update(frame->passedTime());
    });
    useReferenceScreen();
    stage->addChild(layer);
    manager = std::make_unique<PopupManagerOsselPortrait>(model, layer);
    manager->initialize();
  }
  ~DialogStage() {
    manager->forceCloseOnBackPress();
    stage->removeChildren(0, -1, true);
    MyResource::setAnimationClock(nullptr);
    FrameClock::setCurrent(nullptr);
  }

  void ask() {
    PopupRequest request;
    request.name = PopupManagerOsselPortrait::POPUPNAME_UNIVERSAL_CONFIRMATION;
    request.textureName = "Messages/message_close";
    request.acceptCallback = [] {};
    model->broadcastAction(ModelEvents::POPUPEVENT_SHOW_POPUP, "Are you sure you\n\nwant to close Ossel?", request);
  }
  QImage frame() {
    clock->advance(FRAME);
    return stage->drawToImage(1);
  }
};

void BM_DialogEntranceFrame(benchmark::State& state) {
  DialogStage scene;
  scene.ask();
  (void)scene.frame();  // rasterises the dialog's textures once
  std::vector<double> frameMs;
  std::vector<double> cpuMs;
  int frame = 0;
  for (auto _ : state) {
    if (frame++ % ENTRANCE_FRAMES == 0) {
      scene.manager->forceCloseOnBackPress();
      scene.ask();
    }
    const auto begin = Clock::now();
    const double cpuBegin = BenchStats::processCpuMilliseconds();
    QImage image = scene.frame();
    benchmark::DoNotOptimize(image.constBits());
    cpuMs.push_back(BenchStats::processCpuMilliseconds() - cpuBegin);
    frameMs.push_back(BenchStats::millisecondsSince(begin));
  }
  const BenchStats frames(frameMs);
  state.counters["median_ms"] = frames.median();
  state.counters["median_cpu_ms"] = BenchStats(cpuMs).median();
  if (!frames.empty()) state.counters["p95_ms"] = frames.percentile(95);
}
BENCHMARK(BM_DialogEntranceFrame)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_RequestToFirstFrame(benchmark::State& state) {
  DialogStage scene;
  std::vector<double> latencyMs;
  std::vector<double> cpuMs;
  for (auto _ : state) {
    state.PauseTiming();
    scene.manager->forceCloseOnBackPress();
    (void)scene.frame();
    state.ResumeTiming();
    const auto begin = Clock::now();
    const double cpuBegin = BenchStats::processCpuMilliseconds();
    scene.ask();
    QImage image = scene.frame();
    benchmark::DoNotOptimize(image.constBits());
    cpuMs.push_back(BenchStats::processCpuMilliseconds() - cpuBegin);
    latencyMs.push_back(BenchStats::millisecondsSince(begin));
  }
  state.counters["median_ms"] = BenchStats(latencyMs).median();
  state.counters["median_cpu_ms"] = BenchStats(cpuMs).median();
}
BENCHMARK(BM_RequestToFirstFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
