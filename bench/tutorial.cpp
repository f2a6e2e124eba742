// A tutorial over the start scene at 1080x1920, with the real worker: from the
// "showTutorial" request of the wheel tutorial (decagon spotlight) until the first
// frame that draws the overlay. The counters split the time: the request (stage
// snapshot and send), the worker's answer until the module has built its pictures,
// and that first frame; the blur and the glow follow from background threads. The
// two filters are also timed on their own, on stage-size pictures. peak_MB is the
// process's resident peak above its level before the request.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "BenchFolder.h"
#include "BenchPictures.h"
#include "configurations/Config.h"
#include "configurations/ModelEvents.h"
#include "configurations/OsselConfig.h"
#include "featuremodule/TutorialModule.h"
#include "featuremodule/TutorialRequest.h"
#include "lib/AnimationClock.h"
#include "manager/OsselPoolManager.h"
#include "manager/SettingsManager.h"
#include "mvc/model/OsselModel.h"
#include "mvc/model/RecordAliases.h"
#include "mvc/view/FontEmbeds.h"
#include "mvc/view/components/RurarudComponent.h"
#include "mvc/view/scenes/StartScene.h"
#include "platform/ApplicationDirectory.h"
#include "platform/RunLoop.h"
#include "platform/StorageDirectory.h"
#include "platform/WorkerThread.h"
#include "platform/display/AssetManager.h"
#include "platform/display/BlurFilter.h"
#include "platform/display/GlowFilter.h"
#include "platform/display/FrameClock.h"
#include "platform/display/ManualFrameClock.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"
#include "utils/MyResource.h"
#include "workers/OsselWorker.h"
#include "workers/WorkerManager.h"

namespace ossel {
namespace {

using Clock = std::chrono::steady_clock;
constexpr double FRAME = 1.0 / 60;

double millisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

std::shared_ptr<AssetManager> loadAssets() {
  auto store = std::make_shared<AssetManager>(1);
  store->enqueue((ApplicationDirectory::assets() / "textures").string());
  store->enqueue((ApplicationDirectory::assets() / "data").string());
  bool done = false;
  store->loadQueue([](double) {}, {}, [&done] { done = true; });
  RunLoop::current().runUntil([&done] { return done; });
  return store;
}

std::shared_ptr<WorkerManager> startedWorker(const BenchFolder& folder) {
  RecordAliases::registerAll();
  WorkerThread::setStateReportDelay(std::chrono::milliseconds(0));
  auto worker = std::make_shared<WorkerManager>();
  worker->start();
  RunLoop::current().runUntil([&] { return worker->isRunning(); });
  const auto ignore = [](const Value&) {};
  const auto root = folder.path();
  bool ready = false;
  worker->command(OsselWorker::START_UP_USER_DATABASE, ignore, ignore);
  worker->commandWithArguments(
      OsselWorker::START_UP_DATABASE, ignore, [&ready](const Value&) { ready = true; },
      Value::array({BenchFolder::schemaStatements(), (root / "ossel" / "Ossel.db").string(),
                    (root / "ossel" / "ossel_data").string(), "Ossel_Master_01012025000000",
                    (root / "ossel" / "images").string()}));
  RunLoop::current().runUntil([&ready] { return ready; });
  return worker;
}

// The start scene with its wheel and, above it, the tutorial layer, as the root
// stacks them.
struct TutorialScreen {
  explicit TutorialScreen(const BenchFolder& folder) {
    StorageDirectory::setRoot(folder.path());
    SettingsManager::resetInstance();
    SettingsManager::getInstance().saveProperty(SettingsManager::KEY_AS_FIRST_MENU_RUN, false);
    FrameClock::setCurrent(frames);
    MyResource::setAssetStore(loadAssets());
    MyResource::setAnimationClock(animation);
    Config::appBounds = {0, 0, 1080, 1920};
    Config::scaleWidth = 1;
    OsselConfig::centerPtRoulette = {540, 1093};
    OsselConfig::standardFontSize = 50;
    OsselConfig::sliceWidth = 476;
    OsselConfig::sliceHeight = 309;
    OsselConfig::hasTutorial = true;
    worker = startedWorker(folder);
    model->setWorkerManager(worker);
    OsselPoolManager::getInstance().setModel(model);
    scene->setName(Config::PAGE_START);
    scene->setModel(model);
    stage->addChild(scene);
    scene->initialize();
    scene->onShow();
    stage->addChild(layer);
    module = std::make_unique<TutorialModule>(model, layer);
    module->initialize();
    module->onHide();
    RunLoop::current().runUntil([&] { return scene->wheel()->domainList().size() == 10; });
    for (int settle = 0; settle < 90; ++settle) frame();
  }
  ~TutorialScreen() {
    module.reset();
    worker->stop();
    stage->removeChildren(0, -1, true);
    OsselPoolManager::getInstance().setModel(nullptr);
    MyResource::setAnimationClock(nullptr);
    MyResource::setAssetStore(nullptr);
    FrameClock::setCurrent(nullptr);
  }

  void frame() {
    frames->advanceFrames(1, FRAME);
    animation->update(FRAME);
    scene->onUpdate();
  }

  std::shared_ptr<ManualFrameClock> frames = std::make_shared<ManualFrameClock>();
  std::shared_ptr<AnimationClock> animation = std::make_shared<AnimationClock>();
  std::shared_ptr<Stage> stage = std::make_shared<Stage>(1080, 1920, frames);
  std::shared_ptr<OsselModel> model = std::make_shared<OsselModel>();
  std::shared_ptr<StartScene> scene = std::make_shared<StartScene>();
  std::shared_ptr<Sprite> layer = std::make_shared<Sprite>();
  std::shared_ptr<WorkerManager> worker;
  std::unique_ptr<TutorialModule> module;
};

void BM_WheelTutorialFromRequestToFirstFrame(benchmark::State& state) {
  FontEmbeds::registerFonts();
  const BenchFolder folder("tutorial", {"ossel/ossel_data", "ossel/images"});
  TutorialScreen screen(folder);
  TutorialRequest request;
  request.id = OsselConfig::TUTORIAL_ID_WHEEL;
  request.radius = 1.15 * OsselConfig::sliceWidth;
  request.rectangle = {0, 0, request.radius, 0};
  std::vector<double> requestMs, answerMs, frameMs, totalMs;
  double peakMegabytes = 0;
  for (auto _ : state) {
    SettingsManager::getInstance().saveProperty("wheelTutorial", 0);
    const double before = statusKilobytes("VmRSS");
    resetPeak();
    const auto started = Clock::now();
    screen.model->broadcastAction(ModelEvents::GLOBAL_SHOW_TUTORIAL, "wheelTutorial", request);
    requestMs.push_back(millisecondsSince(started));
    const auto sent = Clock::now();
    RunLoop::current().runUntil([&] { return screen.layer->visible(); }, std::chrono::seconds(5));
    answerMs.push_back(millisecondsSince(sent));
    const auto answered = Clock::now();
    screen.frame();
    const QImage image = screen.stage->drawToImage(1);
    benchmark::DoNotOptimize(image.constBits());
    frameMs.push_back(millisecondsSince(answered));
    totalMs.push_back(millisecondsSince(started));
    peakMegabytes = std::max(peakMegabytes, (statusKilobytes("VmHWM") - before) / 1024);
    state.SetIterationTime(totalMs.back() / 1000);
    if (!screen.module->screenshotImage() || screen.layer->alpha() <= 0) state.SkipWithError("no overlay shown");
    // Away again before the next request, once the blur and the glow made meanwhile
    // on the background threads are done.
    RunLoop::current().runUntil([] { return false; }, std::chrono::milliseconds(300));
    screen.module->onHide();
    for (int step = 0; step < 30; ++step) screen.frame();
  }
  const auto mean = [](const std::vector<double>& values) {
    double sum = 0;
    for (double value : values) sum += value;
    return values.empty() ? 0 : sum / static_cast<double>(values.size());
  };
  // The machine's other work shows in the means; the fastest run shows the cost itself.
  state.counters["requestMs"] = mean(requestMs);
  state.counters["answerMs"] = mean(answerMs);
  state.counters["firstFrameMs"] = mean(frameMs);
  state.counters["fastestMs"] = *std::min_element(totalMs.begin(), totalMs.end());
  state.counters["peak_MB"] = peakMegabytes;
}
BENCHMARK(BM_WheelTutorialFromRequestToFirstFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

// The two filters of the overlay on their own, on pictures of the stage's size with
// their padding, as the first frame draws them.
QImage stageSizedPicture(bool withHole) {
  QImage picture(1080 + 16, 1920 + 16, QImage::Format_ARGB32_Premultiplied);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.fillRect(8, 8, 1080, 1920, withHole ? QColor(Qt::black) : QColor(0x33, 0x66, 0x99));
  painter.setCompositionMode(QPainter::CompositionMode_Clear);
  if (withHole) painter.drawEllipse(QPointF(548, 1101), 520, 520);
  return picture;
}

void BM_BlurOfTheStill(benchmark::State& state) {
  const QImage source = stageSizedPicture(false);
  const BlurFilter blur(TutorialModule::SHOT_BLUR, TutorialModule::SHOT_BLUR);
  for (auto _ : state) {
    QImage picture = source.copy();
    blur.apply(picture, 1);
    benchmark::DoNotOptimize(picture.constBits());
  }
}
BENCHMARK(BM_BlurOfTheStill)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_GlowOfTheBlackLayer(benchmark::State& state) {
  const QImage source = stageSizedPicture(true);
  const GlowFilter glow(0x000000, 1, TutorialModule::GLOW_BLUR, TutorialModule::GLOW_STRENGTH);
  for (auto _ : state) {
    QImage picture = source.copy();
    glow.apply(picture, 1);
    benchmark::DoNotOptimize(picture.constBits());
  }
}
BENCHMARK(BM_GlowOfTheBlackLayer)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
}  // namespace ossel
