// The tray layer on an offscreen 1080 x 1920 stage with the shipped pictures:
// - a slice of 50 to 3,000 trays: the worker's answer (the message bytes as they arrive) to
//   the layer filled and laid out;
// - a tray of 1,000 snippets: its children answer to the items hung and the layer
//   laid out, with the item views already pooled (every opening after the first)
//   and with an empty pool (the first);
// - a frame while that layer's list scrolls: the scroll step and the stage drawn.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <QImage>

#include "BenchBare.h"
#include "BenchFolder.h"
#include "BenchScreen.h"
#include "BenchStartScene.h"
#include "BenchStats.h"
#include "configurations/OsselConfig.h"
#include "configurations/OsselFormats.h"
#include "manager/OsselPoolManager.h"
#include "mvc/controller/LayerComponentOsselController.h"
#include "mvc/model/OsselModel.h"
#include "mvc/model/vODataObject.h"
#include "mvc/view/FontEmbeds.h"
#include "mvc/view/components/LayerComponentOssel.h"
#include "mvc/view/components/TrayComponent.h"
#include "platform/MessageCodec.h"
#include "platform/display/FrameClock.h"
#include "platform/display/Image.h"
#include "platform/display/ManualFrameClock.h"
#include "platform/display/Stage.h"
#include "platform/ui/ScrollContainer.h"
#include "utils/MyResource.h"

namespace ossel {
namespace {

using Clock = std::chrono::steady_clock;

// The start scene with the pictures, the tray geometry and the pools, as the start-up
// leaves them; layers open above it.
struct Screen {
  BenchFolder folder{"tray-layer"};
  BenchStartScene startScene{folder, false};
  std::shared_ptr<ManualFrameClock> clock = startScene.frames;
  std::shared_ptr<Stage> stage = startScene.stage;
  std::shared_ptr<OsselModel> model = startScene.model;

  Screen() {
    FontEmbeds::registerFonts();
    const auto store = MyResource::assetStore();
    OsselFormats::build();
    OsselConfig::hasTutorial = false;
    OsselConfig::maxLayerHeight = 1920 - 221;
    const Value* trays = store->getObject("data_trays");
    auto plate = MyResource::getInstance().getImage(TrayComponent::DEFAULT_SKIN);
    OsselConfig::setTrayAreas(trays != nullptr ? *trays : Value(), plate->width(), plate->height());
    OsselPoolManager::getInstance().setModel(model);
  }

  std::shared_ptr<LayerComponentOssel> takeLayer() {
    auto layer = OsselPoolManager::getInstance().getLayer();
    layer->setMaxContainerHeight(1920 - 220);
    layer->setLayerIndex(0);
    layer->setAsSubLayer(false);
    layer->setData(slice());
    layer->setPosition(292.5, 220);
    stage->addChild(layer);
    return layer;
  }
  void giveBack(const std::shared_ptr<LayerComponentOssel>& layer) {
    layer->removeFromParent();
    layer->reset();
    OsselPoolManager::getInstance().returnLayer(layer);
  }
  static std::shared_ptr<vODataObject> slice() {
    auto record = std::make_shared<vODataObject>();
    record->id = 3;
    record->domainId = 3;
    record->typeId = 4;
    record->parentId = 0;
    record->region = 0;
    return record;
  }
};

Screen& screen() {
  static Screen instance;
  return instance;
}

vODataObject unit(int id, int type, int parent, const std::string& name, double price = 0) {
  vODataObject record;
  record.id = id;
  record.typeId = type;
  record.domainId = 3;
  record.parentId = parent;
  record.region = parent;
  record.name = name;
  record.content = name;
  record.price = price;
  record.isEnabled = true;
  return record;
}

// The "requestTrayList" reply message as the worker sends it: a plain array of records.
Value trayListMessage(int trays) {
  Value list = Value::array();
  for (int id = 1; id <= trays; ++id) list.push_back(unit(100 + id, 0, 0, "Tray " + std::to_string(id)).toValue());
  return MessageCodec::toByteArray(Value::array({"dataQuery", list}));
}

// The "childrenSubTrays" reply for tray 1 with 1,000 snippets.
Value childrenReply() {
  Value items = Value::array();
  for (int id = 1; id <= 1000; ++id) {
    items.push_back(unit(1000 + id, 2, 1, "Snippet " + std::to_string(id), id % 7).toValue());
  }
  return Value::array({MessageCodec::toByteArray(Value{{"subTabs", Value::array()}, {"childOfTab", items}})});
}

UnitList recordsOf(const Value& list) {
  UnitList records;
  records.reserve(list.size());
  for (const Value& entry : list) records.push_back(std::make_shared<vODataObject>(vODataObject::fromValue(entry)));
  return records;
}

void BM_SliceOfTraysAnswerToLayout(benchmark::State& state) {
  auto& s = screen();
  const Value bytes = trayListMessage(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    const auto message = MessageCodec::fromByteArray(bytes);
    const UnitList trays = recordsOf((*message)[1]);
    auto layer = s.takeLayer();
    layer->setTrayDataList(trays);
    benchmark::DoNotOptimize(layer->height());
    state.PauseTiming();
    s.giveBack(layer);
    state.ResumeTiming();
  }
}
// 50 trays as most slices hold, and long slices: the time grows with the trays, no faster.
BENCHMARK(BM_SliceOfTraysAnswerToLayout)->Arg(50)->Arg(500)->Arg(1000)->Arg(3000)->Unit(benchmark::kMillisecond);

// A layer with the tray of 1,000 snippets open.
std::shared_ptr<LayerComponentOssel> openBigTray(Screen& s, const Value& reply) {
  auto layer = s.takeLayer();
  layer->setTrayDataList({std::make_shared<vODataObject>(unit(1, 0, 0, "Big")),
                          std::make_shared<vODataObject>(unit(2, 0, 0, "Small"))});
  const auto tray = layer->trayDisplayList().front();
  tray->setSelected(true);
  layer->layerController()->showChildren(tray, reply);
  return layer;
}

void openingFrom(benchmark::State& state, bool warmPool) {
  auto& s = screen();
  const Value reply = childrenReply();
  if (warmPool) s.giveBack(openBigTray(s, reply));  // the pool now holds 1,000 snippets
  for (auto _ : state) {
    if (!warmPool) {
      state.PauseTiming();
      while (!OsselPoolManager::getInstance().snippetPool().empty()) OsselPoolManager::getInstance().getSnippet();
      state.ResumeTiming();
    }
    auto layer = openBigTray(s, reply);
    benchmark::DoNotOptimize(layer->height());
    state.PauseTiming();
    state.counters["items"] = static_cast<double>(layer->trayDisplayList().front()->items().size());
    s.giveBack(layer);
    state.ResumeTiming();
  }
}

void BM_OpenTrayOf1000Snippets(benchmark::State& state) { openingFrom(state, true); }
BENCHMARK(BM_OpenTrayOf1000Snippets)->Unit(benchmark::kMillisecond);

void BM_OpenTrayOf1000SnippetsFirstTime(benchmark::State& state) { openingFrom(state, false); }
BENCHMARK(BM_OpenTrayOf1000SnippetsFirstTime)->Unit(benchmark::kMillisecond)->Iterations(5);

// A frame while the open tray's list scrolls over the start scene: the scroll step,
// the scene's frame step and the stage drawn; bare, the pictures that frame shows
// drawn with QPainter.
void scrollFrames(benchmark::State& state, bool bare) {
  auto& s = screen();
  auto layer = openBigTray(s, childrenReply());
  auto& list = *layer->scrollContainer();
  (void)s.stage->drawToImage(1);
  QImage frame(1080, 1920, QImage::Format_ARGB32_Premultiplied);
  std::vector<double> frameMs;
  double position = 0;
  for (auto _ : state) {
    const auto begin = Clock::now();
    position = position + 23 > list.maxVerticalScrollPosition() ? 0 : position + 23;
    list.setVerticalScrollPosition(position);
    s.startScene.frame();
    if (bare) {
      state.PauseTiming();
      const auto pictures = BenchBare::picturesOf(*s.stage, 1);
      state.ResumeTiming();
      const auto drawn = Clock::now();
      BenchBare::draw(frame, pictures);
      benchmark::DoNotOptimize(frame.constBits());
      frameMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - drawn).count());
      continue;
    }
    QImage image = s.stage->drawToImage(1);
    benchmark::DoNotOptimize(image.constBits());
    frameMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - begin).count());
  }
  const BenchStats stats(frameMs);
  if (!stats.empty()) {
    state.counters["median_ms"] = stats.median();
    state.counters["p95_ms"] = stats.percentile(95);
  }
  s.giveBack(layer);
}

void BM_FrameWhileTheLayerScrolls(benchmark::State& state) { scrollFrames(state, false); }
BENCHMARK(BM_FrameWhileTheLayerScrolls)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_FrameWhileTheLayerScrollsBare(benchmark::State& state) { scrollFrames(state, true); }
BENCHMARK(BM_FrameWhileTheLayerScrollsBare)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
}  // namespace ossel
