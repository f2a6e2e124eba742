// A keystroke in a jot holding 500 characters, on a 1080 x 1920 stage over the start
// scene: the key goes through the stage to the focused editor, the jot's controller
// checks the limit, and the frame is drawn with the text laid out again. Keys
// alternate between a Backspace in the middle of the note and a letter typed in its
// place, so the note holds 499 and 500 characters; the median of one key and its
// frame is reported. Bare: the same pictures drawn with QPainter and the note's text
// laid out with QTextLayout and drawn into the jot's box.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QTextLayout>

#include "BenchBare.h"
#include "BenchFolder.h"
#include "BenchStartScene.h"
#include "platform/display/AssetManager.h"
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
  const BenchFolder folder("jot-keystroke");
  BenchStartScene scene(folder, false);
  OsselFormats::build();
  OsselConfig::trayConfigObject = *MyResource::assetStore()->getObject("data_trays");
  OsselConfig::hasTutorial = false;

  auto clock = scene.frames;
  auto stage = scene.stage;
  auto model = scene.model;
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
  stage->removeChild(jot.get());
}
BENCHMARK(BM_JotKeystroke)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_JotKeystrokeBare(benchmark::State& state) {
  FontEmbeds::registerFonts();
  const BenchFolder folder("jot-keystroke-bare");
  BenchStartScene scene(folder, false);
  const auto pictures = BenchBare::picturesOf(*scene.stage, 1);
  QImage frame(1080, 1920, QImage::Format_ARGB32_Premultiplied);
  QFont font(QStringLiteral("myradpro_regular"));
  font.setPixelSize(static_cast<int>(OsselFormats::DEFAULT_FONT_SIZE));
  const QRectF box(311, 700, 457, 400);
  QString note = QString::fromStdString(note500());
  std::vector<double> keyMs;
  bool remove = true;
  for (auto _ : state) {
    const auto begin = std::chrono::steady_clock::now();
    if (remove) {
      note.remove(250, 1);
    } else {
      note.insert(250, QLatin1Char('e'));
    }
    remove = !remove;
    QTextLayout layout(note, font);
    layout.beginLayout();
    double y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      line.setLineWidth(box.width());
      line.setPosition(QPointF(0, y));
      y += line.height();
    }
    layout.endLayout();
    BenchBare::draw(frame, pictures);
    QPainter painter(&frame);
    painter.setPen(Qt::black);
    layout.draw(&painter, box.topLeft());
    painter.end();
    benchmark::DoNotOptimize(frame.constBits());
    keyMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count());
  }
  const BenchStats stats(keyMs);
  if (!stats.empty()) state.counters["median_ms"] = stats.median();
}
BENCHMARK(BM_JotKeystrokeBare)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
}  // namespace ossel
