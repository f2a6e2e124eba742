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
#include <QPainterPath>
#include <QThreadPool>

#include <algorithm>
#include <cmath>
#include <optional>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "BenchFolder.h"
#include "BenchPictures.h"
#include "BenchStartScene.h"
#include "BenchStats.h"
#include "BenchWorker.h"
#include "configurations/ModelEvents.h"
#include "configurations/OsselConfig.h"
#include "featuremodule/TutorialModule.h"
#include "featuremodule/TutorialRequest.h"
#include "manager/SettingsManager.h"
#include "mvc/view/FontEmbeds.h"
#include "mvc/view/components/RurarudComponent.h"
#include "platform/RunLoop.h"
#include "platform/display/BlurFilter.h"
#include "platform/display/GlowFilter.h"
#include "platform/display/Sprite.h"

namespace ossel {
namespace {

using Clock = std::chrono::steady_clock;

// The worker, made before the scene that is built over it.
struct TutorialWorker {
  explicit TutorialWorker(const BenchFolder& folder) : worker(folder.path()) {}
  BenchWorker worker;
};

// The start scene with its wheel and, above it, the tutorial layer, as the root
// stacks them; tutorials on.
struct TutorialScreen : TutorialWorker, BenchStartScene {
  explicit TutorialScreen(const BenchFolder& folder)
      : TutorialWorker(folder), BenchStartScene(folder, false, worker.shared()) {
    OsselConfig::sliceHeight = 309;
    OsselConfig::hasTutorial = true;
    stage->addChild(layer);
    module = std::make_unique<TutorialModule>(model, layer);
    module->initialize();
    module->onHide();
    RunLoop::current().runUntil([&] { return scene->wheel()->domainList().size() == 10; });
    for (int settle = 0; settle < 90; ++settle) frame();
  }
  ~TutorialScreen() {
    module.reset();
    worker.stop();
  }

  std::shared_ptr<Sprite> layer = std::make_shared<Sprite>();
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
    requestMs.push_back(BenchStats::millisecondsSince(started));
    const auto sent = Clock::now();
    RunLoop::current().runUntil([&] { return screen.layer->visible(); }, std::chrono::seconds(5));
    answerMs.push_back(BenchStats::millisecondsSince(sent));
    frameMs.push_back(1000 * screen.timedFrame());
    totalMs.push_back(BenchStats::millisecondsSince(started));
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
  state.counters["medianMs"] = BenchStats(totalMs).median();
  std::vector<double> answeredMs;
  for (std::size_t i = 0; i < requestMs.size(); ++i) answeredMs.push_back(requestMs[i] + answerMs[i]);
  state.counters["answeredMedianMs"] = BenchStats(answeredMs).median();
  state.counters["peak_MB"] = peakMegabytes;
}
BENCHMARK(BM_WheelTutorialFromRequestToFirstFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

// Bare: the same snapshot of the same scene handed to a background thread as one
// shared QImage, the decagon cut out of it and of a black layer with QPainter there,
// and both pictures handed back, until the main thread has them.
struct BareCutOut {
  QImage shot;
  QImage layer;
};

BareCutOut cutOutBare(const QImage& snapshot, const QPointF& centre, double radius) {
  QPainterPath decagon;
  for (int i = 0; i < 10; ++i) {
    const double angle = (-18.0 + 36.0 * i) * M_PI / 180.0;
    const QPointF vertex = centre + QPointF(std::cos(angle), std::sin(angle)) * 0.97 * radius;
    if (i == 0) decagon.moveTo(vertex); else decagon.lineTo(vertex);
  }
  decagon.closeSubpath();
  const auto cut = [&](QImage picture) {
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    painter.fillPath(decagon, Qt::transparent);
    return picture;
  };
  QImage black(snapshot.size(), QImage::Format_ARGB32_Premultiplied);
  black.fill(Qt::black);
  return {cut(snapshot.copy()), cut(std::move(black))};
}

void BM_WheelTutorialFromRequestToAnswerBare(benchmark::State& state) {
  FontEmbeds::registerFonts();
  const BenchFolder folder("tutorial-bare", {"ossel/ossel_data", "ossel/images"});
  TutorialScreen screen(folder);
  const QPointF centre(OsselConfig::centerPtRoulette.x, OsselConfig::centerPtRoulette.y);
  const double radius = 1.15 * OsselConfig::sliceWidth;
  const RunLoop::Handle main = RunLoop::current().handle();
  std::vector<double> totalMs;
  for (auto _ : state) {
    const auto started = Clock::now();
    const QImage snapshot = screen.stage->drawToImage(1).copy();
    std::optional<BareCutOut> answer;
    QThreadPool::globalInstance()->start([snapshot, centre, radius, main, &answer] {
      BareCutOut cut = cutOutBare(snapshot, centre, radius);
      main.post([cut = std::move(cut), &answer]() mutable { answer = std::move(cut); });
    });
    RunLoop::current().runUntil([&] { return answer.has_value(); }, std::chrono::seconds(5));
    totalMs.push_back(BenchStats::millisecondsSince(started));
    state.SetIterationTime(totalMs.back() / 1000);
    if (!answer) state.SkipWithError("no answer");
  }
  state.counters["fastestMs"] = *std::min_element(totalMs.begin(), totalMs.end());
  state.counters["medianMs"] = BenchStats(totalMs).median();
}
BENCHMARK(BM_WheelTutorialFromRequestToAnswerBare)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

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
