// The main screen: a frame of the start scene at 1080x1920, drawn in software while
// the wheel flings with its ten labels (median frame time); and a tap on a slice
// until the frame that shows its tray layer drawn, with the real worker and a slice
// of 50 trays, in a database of those 50 and in one of 100,000 units (the 0.4 s turn
// runs on the animation clock, which the benchmark moves at once, so only the work
// is timed). The first tap is reported apart: it draws the layer's pictures for the
// first time.
#include <benchmark/benchmark.h>

#include <QImage>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "BenchFolder.h"
#include "BenchInfobase.h"
#include "BenchStartScene.h"
#include "BenchStats.h"
#include "BenchWorker.h"
#include "configurations/ModelEvents.h"
#include "configurations/OsselConfig.h"
#include "mvc/controller/RurarudController.h"
#include "mvc/model/vODataObject.h"
#include "mvc/view/FontEmbeds.h"
#include "mvc/view/components/RurarudComponent.h"
#include "platform/MessageCodec.h"
#include "platform/RunLoop.h"
#include "platform/SqlConnection.h"

namespace ossel {
namespace {

using Clock = std::chrono::steady_clock;
constexpr double PI = std::numbers::pi;

// The wheel's gestures on the start scene.
struct MainScreen : BenchStartScene {
  explicit MainScreen(const BenchFolder& folder, std::shared_ptr<WorkerManager> worker = nullptr)
      : BenchStartScene(folder, false, std::move(worker)) {}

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
    const double seconds = screen.timedFrame();
    state.SetIterationTime(seconds);
    frameMs.push_back(seconds * 1000);
  }
  state.counters["medianFrameMs"] = BenchStats(frameMs).median();
}
BENCHMARK(BM_StartSceneFrameWhileTheWheelFlings)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(300);

// 50 trays in the first slice.
void addFiftyTrays(WorkerManager& worker) {
  const auto ignore = [](const Value&) {};
  int added = 0;
  for (int index = 0; index < 50; ++index) {
    vODataObject tray;
    tray.domainId = 1;
    tray.typeId = 0;
    tray.parentId = 0;
    tray.region = 0;
    tray.name = "Tray " + std::to_string(index + 1);
    worker.command(
        "dataQuery", ignore, [&added](const Value&) { ++added; }, ModelEvents::DATA_REQUEST_ADD_TRAY,
        MessageCodec::toByteArray(tray.toValue()));
  }
  RunLoop::current().runUntil([&added] { return added == 50; });
}

// 100,000 units in slices of 50 trays, written beside the worker's own connection.
void addHundredThousandUnits(const BenchFolder& folder) {
  SqlConnection connection;
  bool done = false;
  connection.open((folder.path() / OsselConfig::DATABASE_FILE).string(), [&done](bool, const std::string&) { done = true; });
  RunLoop::current().runUntil([&done] { return done; });
  if (!BenchInfobase::fill(connection, 100000)) std::abort();
}

void BM_TapOnASliceToItsLayerDrawn(benchmark::State& state) {
  FontEmbeds::registerFonts();
  const bool large = state.range(0) > 0;
  const BenchFolder folder(large ? "mainscreen-tap-100k" : "mainscreen-tap", {"ossel/ossel_data", "ossel/images"});
  const BenchWorker worker(folder.path());
  if (large) {
    addHundredThousandUnits(folder);
  } else {
    addFiftyTrays(worker.handle());
  }
  MainScreen screen(folder, worker.shared());
  RunLoop::current().runUntil([&] { return screen.scene->wheel()->domainList().size() == 10; });
  for (int settle = 0; settle < 30; ++settle) screen.frame();
  (void)screen.stage->drawToImage(1);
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
  std::vector<double> tapMs;
  for (auto _ : state) {
    announced = false;
    const auto started = Clock::now();
    screen.stage->injectTouch(0, TouchPhase::Began, tap.x, tap.y);
    screen.stage->injectTouch(0, TouchPhase::Ended, tap.x, tap.y);
    screen.animation->update(RurarudController::TAP_SECONDS);  // the whole turn at once
    RunLoop::current().runUntil([&announced] { return announced; }, std::chrono::seconds(5));
    screen.frame();
    const QImage drawn = screen.stage->drawToImage(1);
    benchmark::DoNotOptimize(drawn.constBits());
    tapMs.push_back(BenchStats::millisecondsSince(started));
    state.SetIterationTime(tapMs.back() / 1000);
    if (!announced || trays != 50 || screen.scene->activeLayers().empty()) {
      state.SkipWithError("the slice's layer did not open with its 50 trays");
    }
    tap = screen.around(0, distance);
    screen.scene->removeLayers(StartScene::ALL_LAYERS);
  }
  if (!tapMs.empty()) state.counters["firstTapMs"] = tapMs.front();
  state.counters["medianMs"] = BenchStats(tapMs).median();
  worker.stop();
}
BENCHMARK(BM_TapOnASliceToItsLayerDrawn)->Arg(0)->Arg(100000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(100);

}  // namespace
}  // namespace ossel
