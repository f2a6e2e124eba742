// A keystroke in a jot holding 500 characters, on a 1080 x 1920 stage behind the
// application's background: the key goes through the stage to the focused editor, the
// jot's controller checks the limit, and the frame is drawn with the text laid out
// again. Keys alternate between a Backspace in the middle of the note and a letter
// typed in its place, so the note holds 499 and 500 characters; the median of one
// key and its frame is reported.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <QImage>

#include "BenchScreen.h"
#include "BenchStats.h"
#include "configurations/OsselConfig.h"
#include "configurations/OsselFormats.h"
#include "mvc/model/OsselModel.h"
#include "mvc/model/vODataObject.h"
#include "mvc/view/FontEmbeds.h"
#include "mvc/view/components/JotComponentOssel.h"
#include "platform/display/FrameClock.h"
#include "platform/display/Image.h"
#include "platform/display/ManualFrameClock.h"
#include "platform/display/Stage.h"
#include "platform/ui/FocusManager.h"
#include "platform/ui/TextArea.h"
#include "utils/MyResource.h"

namespace ossel {
namespace {

constexpr int KEY_BACKSPACE = 0x01000003;

std::string note500() {
  const std::string words = "Pack the tent, two sleeping bags, the little stove and matches for Saturday. ";
  std::string text;
  while (text.size() < 500) text += words;
  return text.substr(0, 500);
}

void BM_JotKeystroke(benchmark::State& state) {
  FontEmbeds::registerFonts();
  MyResource::setAssetStore(loadShippedAssets());
  useReferenceScreen();
  OsselFormats::build();
  OsselConfig::trayConfigObject = *MyResource::assetStore()->getObject("data_trays");
  OsselConfig::hasTutorial = false;

  auto clock = std::make_shared<ManualFrameClock>();
  FrameClock::setCurrent(clock);
  auto stage = std::make_shared<Stage>(1080, 1920, clock);
  stage->addChild(MyResource::getInstance().getImage("background_app"));
  auto model = std::make_shared<OsselModel>();
  auto jot = std::make_shared<JotComponentOssel>(model);
  jot->initialize();
  auto record = std::make_shared<vODataObject>();
  record->id = 7;
  record->typeId = 1;
  record->domainId = 3;
  record->name = record->content = note500();
  jot->setData(record);
  jot->setSaved(true);
  jot->setBgSkin("jot_light_2");
  jot->setPosition(311, 700);
  stage->addChild(jot);
  jot->autoFocus();
  jot->editField()->selectRange(250, 250);
  (void)stage->drawToImage(1);

  std::vector<double> keyMs;
  bool remove = true;
  for (auto _ : state) {
    const auto begin = std::chrono::steady_clock::now();
    if (remove) {
      stage->injectKey(KEY_BACKSPACE);
    } else {
      stage->injectKey('E', "e");
    }
    remove = !remove;
    clock->advance(1.0 / 60.0);
    QImage frame = stage->drawToImage(1);
    benchmark::DoNotOptimize(frame.constBits());
    keyMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count());
  }
  const BenchStats stats(keyMs);
  if (!stats.empty()) state.counters["median_ms"] = stats.median();
  state.counters["characters"] = jot->editField()->textEditor()->characterCount();
  FocusManager::clearFocus();
  MyResource::setAssetStore(nullptr);
}
BENCHMARK(BM_JotKeystroke)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
}  // namespace ossel
