// The search bar over 100,000 units: a keyword typed into the bar, from the moment
// the field loses the focus until "searchResult" is dispatched on the main thread,
// with the real worker and its database (the search, its answer across the threads
// and the hit handed out). "needle" is in 10 names, the first the 7th unit after the
// seeded rows (hitId); "item 99" in 1,111, every one of which crosses the threads.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "BenchFolder.h"
#include "BenchScreen.h"
#include "BenchWorker.h"
#include "configurations/EventConfig.h"
#include "configurations/OsselConfig.h"
#include "lib/AnimationClock.h"
#include "manager/SettingsManager.h"
#include "mvc/model/OsselModel.h"
#include "mvc/view/FontEmbeds.h"
#include "mvc/view/components/OsselSearchComponent.h"
#include "platform/RunLoop.h"
#include "platform/SqlConnection.h"
#include "platform/display/FrameClock.h"
#include "platform/display/ManualFrameClock.h"
#include "platform/display/Stage.h"
#include "platform/ui/TextInput.h"
#include "utils/MyResource.h"

namespace ossel {
namespace {

using Clock = std::chrono::steady_clock;

// Adds 100,000 units beside the seeded rows, through a second connection to the file.
void fillHundredThousand(const BenchFolder& folder) {
  SqlConnection connection;
  bool opened = false;
  connection.open((folder.path() / "ossel" / "Ossel.db").string(), [&opened](bool, const std::string&) { opened = true; });
  RunLoop::current().runUntil([&opened] { return opened; });
  bool filled = false;
  connection.execute(BenchFolder::HUNDRED_THOUSAND_UNITS, Value::object(), [&filled](const SqlResult&) { filled = true; });
  RunLoop::current().runUntil([&filled] { return filled; }, std::chrono::seconds(120));
}

// The bar on an offscreen 1080x1920 stage, shown, over the filled database.
struct SearchScreen {
  SearchScreen() : folder("search-bar", {"ossel", "ossel/ossel_data", "ossel/images"}), worker(folder.path()) {
    FontEmbeds::registerFonts();
    fillHundredThousand(folder);
    SettingsManager::resetInstance();
    FrameClock::setCurrent(frames);
    MyResource::setAssetStore(loadShippedAssets());
    MyResource::setAnimationClock(animation);
    useReferenceScreen();
    OsselConfig::hasTutorial = false;
    model->setWorkerManager(worker.shared());
    model->signal().add([this](const std::string& action, const std::string&, const std::any&) {
      if (action == EventConfig::SEARCH_RESULT) announced = true;
    });
    stage->addChild(bar);
    bar->initialize();
    bar->setY(80);
    bar->activateSearch();
    animation->update(1.1);
    bar->setSearchAllowed(true);
    bar->textInput()->setVisible(true);
  }
  ~SearchScreen() {
    worker.stop();
    stage->removeChildren(0, -1, true);
    MyResource::setAnimationClock(nullptr);
    MyResource::setAssetStore(nullptr);
    FrameClock::setCurrent(nullptr);
  }

  BenchFolder folder;
  BenchWorker worker;
  std::shared_ptr<ManualFrameClock> frames = std::make_shared<ManualFrameClock>();
  std::shared_ptr<AnimationClock> animation = std::make_shared<AnimationClock>();
  std::shared_ptr<Stage> stage = std::make_shared<Stage>(1080, 1920, frames);
  std::shared_ptr<OsselModel> model = std::make_shared<OsselModel>();
  std::shared_ptr<OsselSearchComponent> bar = std::make_shared<OsselSearchComponent>(model);
  bool announced = false;
};

void searchFromFocusOut(benchmark::State& state, const std::string& keyword) {
  static SearchScreen screen;
  TextInput& field = *screen.bar->textInput();
  for (auto _ : state) {
    field.setFocus();
    field.setText(keyword);
    screen.announced = false;
    const auto started = Clock::now();
    field.clearFocus();
    const bool arrived = RunLoop::current().runUntil([&] { return screen.announced; }, std::chrono::seconds(5));
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - started).count());
    if (!arrived) state.SkipWithError("no searchResult");
    OsselConfig::searchMode = false;
  }
  state.counters["hitId"] = OsselConfig::searchObject ? OsselConfig::searchObject->id : -1;
}

void BM_SearchBarFocusOutToResult100kFewHits(benchmark::State& state) { searchFromFocusOut(state, "needle"); }
BENCHMARK(BM_SearchBarFocusOutToResult100kFewHits)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);

void BM_SearchBarFocusOutToResult100kManyHits(benchmark::State& state) { searchFromFocusOut(state, "item 99"); }
BENCHMARK(BM_SearchBarFocusOutToResult100kManyHits)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);

}  // namespace
}  // namespace ossel
