// A dialog's entrance at 1080 x 1920 drawn in software: the median time of one frame
// (the clock step that runs the tweens, then the drawing of the whole stage), and the
// time from the popup request to the first frame drawn. Beside the wall-clock figures,
// the process's CPU time per frame (all threads: the painter spreads large image
// draws over a pool), which a busy machine does not inflate.
#include <algorithm>
#include <chrono>
#include <ctime>
#include <memory>
#include <vector>

#include <QImage>

#include <benchmark/benchmark.h>

#include "configurations/Config.h"
#include "configurations/ModelEvents.h"
#include "configurations/OsselConfig.h"
#include "lib/AnimationClock.h"
#include "manager/PopupManagerOsselPortrait.h"
#include "mvc/model/OsselModel.h"
#include "mvc/view/popups/PopupRequest.h"
#include "platform/ApplicationDirectory.h"
#include "platform/RunLoop.h"
#include "platform/display/AssetManager.h"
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

double msSince(Clock::time_point begin) {
  return std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
}

double processCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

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
    auto assets = std::make_shared<AssetManager>(1);
    assets->enqueue((ApplicationDirectory::assets() / "textures").string());
    assets->enqueue((ApplicationDirectory::assets() / "data").string());
    bool loaded = false;
    assets->loadQueue([](double) {}, {}, [&loaded] { loaded = true; });
    RunLoop::current().runUntil([&loaded] { return loaded; });
    MyResource::setAssetStore(assets);
    MyResource::setAnimationClock(animation);
    stage->addEventListener(Event::ENTER_FRAME, [clock = animation](Event& event) {
      if (auto* frame = dynamic_cast<EnterFrameEvent*>(&event)) clock->update(frame->passedTime());
    });
    Config::appBounds = {0, 0, 1080, 1920};
    Config::scaleWidth = 1;
    OsselConfig::centerPtRoulette = {540, 0.5692708333333333 * 1920};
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
    const double cpuBegin = processCpuMs();
    QImage image = scene.frame();
    benchmark::DoNotOptimize(image.constBits());
    cpuMs.push_back(processCpuMs() - cpuBegin);
    frameMs.push_back(msSince(begin));
  }
  state.counters["median_ms"] = median(frameMs);
  state.counters["median_cpu_ms"] = median(cpuMs);
  std::sort(frameMs.begin(), frameMs.end());
  if (!frameMs.empty()) state.counters["p95_ms"] = frameMs[frameMs.size() * 95 / 100];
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
    const double cpuBegin = processCpuMs();
    scene.ask();
    QImage image = scene.frame();
    benchmark::DoNotOptimize(image.constBits());
    cpuMs.push_back(processCpuMs() - cpuBegin);
    latencyMs.push_back(msSince(begin));
  }
  state.counters["median_ms"] = median(latencyMs);
  state.counters["median_cpu_ms"] = median(cpuMs);
}
BENCHMARK(BM_RequestToFirstFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
