// The main screen: a frame of the start scene at 1080x1920, drawn in software while
// the wheel flings with its ten labels (median frame time); and a tap on a slice until
// "rurarudSelected" is dispatched, with the real worker and a slice of 50 trays (the
// 0.4 s turn runs on the animation clock, which the benchmark moves at once, so only
// the work is timed).
#include <benchmark/benchmark.h>

#include <QImage>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "BenchFolder.h"
#include "configurations/Config.h"
#include "configurations/ModelEvents.h"
#include "configurations/OsselConfig.h"
#include "lib/AnimationClock.h"
#include "manager/OsselPoolManager.h"
#include "manager/SettingsManager.h"
#include "mvc/controller/RurarudController.h"
#include "mvc/model/OsselModel.h"
#include "mvc/model/RecordAliases.h"
#include "mvc/model/vODataObject.h"
#include "mvc/view/FontEmbeds.h"
#include "mvc/view/components/RurarudComponent.h"
#include "mvc/view/scenes/StartScene.h"
#include "platform/ApplicationDirectory.h"
#include "platform/MessageCodec.h"
#include "platform/RunLoop.h"
#include "platform/StorageDirectory.h"
#include "platform/WorkerThread.h"
#include "platform/display/AssetManager.h"
#include "platform/display/FrameClock.h"
#include "platform/display/ManualFrameClock.h"
#include "platform/display/Stage.h"
#include "utils/MyResource.h"
#include "workers/OsselWorker.h"
#include "workers/WorkerManager.h"

namespace ossel {
namespace {

using Clock = std::chrono::steady_clock;
constexpr double FRAME = 1.0 / 60;
constexpr double PI = std::numbers::pi;

std::shared_ptr<AssetManager> loadAssets() {
  auto store = std::make_shared<AssetManager>(1);
  store->enqueue((ApplicationDirectory::assets() / "textures").string());
  store->enqueue((ApplicationDirectory::assets() / "data").string());
  bool done = false;
  store->loadQueue([](double) {}, {}, [&done] { done = true; });
  RunLoop::current().runUntil([&done] { return done; });
  return store;
}

// The start scene on an offscreen 1080x1920 stage with a manual clock, as the
// application builds it after start-up.
struct MainScreen {
  explicit MainScreen(const BenchFolder& folder, std::shared_ptr<WorkerManager> worker = nullptr) {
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
    OsselConfig::hasTutorial = false;
    model->setWorkerManager(std::move(worker));
    OsselPoolManager::getInstance().setModel(model);
    scene->setName(Config::PAGE_START);
    scene->setModel(model);
    stage->addChild(scene);
    scene->initialize();
    scene->onShow();
  }
  ~MainScreen() {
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
  [[nodiscard]] RurarudController& controller() const { return *scene->wheel()->rurarudController(); }
  [[nodiscard]] Point around(double degrees, double distance) const {
    const Point center = OsselConfig::centerPtRoulette;
    return {center.x + distance * std::cos(degrees * PI / 180), center.y + distance * std::sin(degrees * PI / 180)};
  }
  // A drag round the wheel that leaves with the given speed.
  void fling(int speed) {
    const double distance = 0.78 * scene->wheel()->radius();
    const Point down = around(0, distance);
    const Point out = around(70, distance);
    const Point last = around(70.5 + speed, distance);
    stage->injectTouch(0, TouchPhase::Began, down.x, down.y);
    stage->injectTouch(0, TouchPhase::Moved, out.x, out.y);
    stage->injectTouch(0, TouchPhase::Moved, around(70.5, distance).x, around(70.5, distance).y);
    stage->injectTouch(0, TouchPhase::Moved, last.x, last.y);
    stage->injectTouch(0, TouchPhase::Ended, last.x, last.y);
  }

  std::shared_ptr<ManualFrameClock> frames = std::make_shared<ManualFrameClock>();
  std::shared_ptr<AnimationClock> animation = std::make_shared<AnimationClock>();
  std::shared_ptr<Stage> stage = std::make_shared<Stage>(1080, 1920, frames);
  std::shared_ptr<OsselModel> model = std::make_shared<OsselModel>();
  std::shared_ptr<StartScene> scene = std::make_shared<StartScene>();
};

UnitList seededSlices() {
  UnitList slices;
  for (const auto& seeded : OsselConfig::SEEDED_DOMAINS) {
    auto slice = std::make_shared<vODataObject>();
    slice->id = slice->domainId = seeded.domainId;
    slice->typeId = 4;
    slice->name = seeded.name;
    slices.push_back(std::move(slice));
  }
  return slices;
}

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

void BM_StartSceneFrameWhileTheWheelFlings(benchmark::State& state) {
  FontEmbeds::registerFonts();
  const BenchFolder folder("mainscreen-frame");
  MainScreen screen(folder);
  screen.scene->wheel()->setDomainList(seededSlices());
  for (int settle = 0; settle < 90; ++settle) screen.frame();
  std::vector<double> frameMs;
  for (auto _ : state) {
    // Only fling frames are timed; the align between two flings is not.
    while (screen.controller().speed() == 0) {
      if (screen.controller().selectType() == RurarudController::SelectType::Idle) {
        screen.fling(40);
      } else {
        screen.frame();
        static_cast<void>(screen.stage->drawToImage(1));
      }
    }
    const auto started = Clock::now();
    screen.frame();
    const QImage image = screen.stage->drawToImage(1);
    const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    benchmark::DoNotOptimize(image.constBits());
    state.SetIterationTime(seconds);
    frameMs.push_back(seconds * 1000);
  }
  state.counters["medianFrameMs"] = median(frameMs);
}
BENCHMARK(BM_StartSceneFrameWhileTheWheelFlings)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(300);

// The worker with a fresh database whose first slice holds 50 trays.
std::shared_ptr<WorkerManager> workerWithFiftyTrays(const BenchFolder& folder) {
  RecordAliases::registerAll();
  WorkerThread::setStateReportDelay(std::chrono::milliseconds(0));
  StorageDirectory::setRoot(folder.path());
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
  int added = 0;
  for (int index = 0; index < 50; ++index) {
    vODataObject tray;
    tray.domainId = 1;
    tray.typeId = 0;
    tray.parentId = 0;
    tray.region = 0;
    tray.name = "Tray " + std::to_string(index + 1);
    worker->command(
        "dataQuery", ignore, [&added](const Value&) { ++added; }, ModelEvents::DATA_REQUEST_ADD_TRAY,
        MessageCodec::toByteArray(tray.toValue()));
  }
  RunLoop::current().runUntil([&added] { return added == 50; });
  return worker;
}

void BM_TapOnASliceUntilItIsAnnounced(benchmark::State& state) {
  FontEmbeds::registerFonts();
  const BenchFolder folder("mainscreen-tap", {"ossel/ossel_data", "ossel/images"});
  const auto worker = workerWithFiftyTrays(folder);
  MainScreen screen(folder, worker);
  RunLoop::current().runUntil([&] { return screen.scene->wheel()->domainList().size() == 10; });
  bool announced = false;
  std::size_t trays = 0;
  screen.model->signal().add([&](const std::string& action, const std::string&, const std::any&) {
    if (action != ModelEvents::RURARUD_SELECTED) return;
    announced = true;
    trays = screen.model->conceptList()[0].size();
  });
  // Calendar (slice 0) first turns to the right; every tap after that selects it there.
  const double distance = 0.5 * screen.scene->wheel()->radius();
  Point tap = screen.around(-72, distance);
  for (auto _ : state) {
    announced = false;
    const auto started = Clock::now();
    screen.stage->injectTouch(0, TouchPhase::Began, tap.x, tap.y);
    screen.stage->injectTouch(0, TouchPhase::Ended, tap.x, tap.y);
    screen.animation->update(RurarudController::TAP_SECONDS);  // the whole turn at once
    RunLoop::current().runUntil([&announced] { return announced; }, std::chrono::seconds(5));
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - started).count());
    if (!announced || trays != 50) state.SkipWithError("the slice was not announced with its 50 trays");
    tap = screen.around(0, distance);
    screen.scene->removeLayers(StartScene::ALL_LAYERS);
  }
  worker->stop();
}
BENCHMARK(BM_TapOnASliceUntilItIsAnnounced)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(100);

}  // namespace
}  // namespace ossel
