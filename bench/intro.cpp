// The first run's logo intro: every frame of the start scene at 1080x1920, drawn in
// software, from the intro's start through its slogans, the dismissing tap at 8 s and
// its 2 s fly-out (the animation clock, the scene's frame and the stage drawn; median
// and the 90th percentile and slowest frame).
#include <benchmark/benchmark.h>

#include <QImage>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "BenchFolder.h"
#include "BenchScreen.h"
#include "configurations/Config.h"
#include "configurations/OsselConfig.h"
#include "lib/AnimationClock.h"
#include "manager/OsselPoolManager.h"
#include "manager/SettingsManager.h"
#include "mvc/model/OsselModel.h"
#include "mvc/view/FontEmbeds.h"
#include "mvc/view/scenes/StartScene.h"
#include "platform/StorageDirectory.h"
#include "platform/display/FrameClock.h"
#include "platform/display/ManualFrameClock.h"
#include "platform/display/Stage.h"
#include "utils/MyResource.h"

namespace ossel {
namespace {

using Clock = std::chrono::steady_clock;
constexpr double FRAME = 1.0 / 60;
constexpr int TAP_FRAME = 8 * 60;
constexpr int LAST_FRAME = TAP_FRAME + 2 * 60 + 6;

void BM_IntroFrames(benchmark::State& state) {
  FontEmbeds::registerFonts();
  const BenchFolder folder("intro");
  StorageDirectory::setRoot(folder.path());
  SettingsManager::resetInstance();
  SettingsManager::getInstance().saveProperty(SettingsManager::KEY_AS_FIRST_MENU_RUN, true);
  auto frames = std::make_shared<ManualFrameClock>();
  auto animation = std::make_shared<AnimationClock>();
  FrameClock::setCurrent(frames);
  MyResource::setAssetStore(loadShippedAssets());
  MyResource::setAnimationClock(animation);
  Config::appBounds = {0, 0, 1080, 1920};
  Config::scaleWidth = 1;
  OsselConfig::centerPtRoulette = {540, 1093};
  OsselConfig::standardFontSize = 50;
  OsselConfig::sliceWidth = 476;
  OsselConfig::hasTutorial = false;
  auto stage = std::make_shared<Stage>(1080, 1920, frames);
  auto model = std::make_shared<OsselModel>();
  OsselPoolManager::getInstance().setModel(model);
  auto scene = std::make_shared<StartScene>();
  scene->setName(Config::PAGE_START);
  scene->setModel(model);
  stage->addChild(scene);
  scene->initialize();
  scene->onShow();

  std::vector<double> frameMs;
  int frame = 0;
  for (auto _ : state) {
    if (frame == TAP_FRAME) {
      stage->injectTouch(0, TouchPhase::Began, 540, 1500);
      stage->injectTouch(0, TouchPhase::Ended, 540, 1500);
    }
    const auto started = Clock::now();
    frames->advanceFrames(1, FRAME);
    animation->update(FRAME);
    scene->onUpdate();
    const QImage image = stage->drawToImage(1);
    const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    benchmark::DoNotOptimize(image.constBits());
    state.SetIterationTime(seconds);
    frameMs.push_back(seconds * 1000);
    ++frame;
  }
  if (scene->introAnimation()) state.SkipWithError("the intro did not leave");
  std::sort(frameMs.begin(), frameMs.end());
  state.counters["medianFrameMs"] = frameMs[frameMs.size() / 2];
  state.counters["slowestFrameMs"] = frameMs.back();
  state.counters["p90FrameMs"] = frameMs[frameMs.size() * 9 / 10];
  stage->removeChildren(0, -1, true);
  OsselPoolManager::getInstance().setModel(nullptr);
  MyResource::setAnimationClock(nullptr);
  MyResource::setAssetStore(nullptr);
  FrameClock::setCurrent(nullptr);
}
BENCHMARK(BM_IntroFrames)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(LAST_FRAME);

}  // namespace
}  // namespace ossel
