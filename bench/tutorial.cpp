// A tutorial over the start scene at 1080x1920, with the real worker: from the
// "showTutorial" request of the wheel tutorial (decagon spotlight) until the first
// frame that draws the overlay. The counters split the time: the request (stage
// snapshot and send), the worker's answer until the module has built its pictures,
// and that first frame; the blur and the glow follow from background threads. The
// two filters are also timed on their own, on stage-size pictures. The peak memory of
// one tutorial, and of its bare counterpart, is taken in a fresh process per case:
// the resident memory of the built scene before the request, the peak above it until
// the overlay stands with its blur and glow, and what stays resident then.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QThreadPool>

#include <algorithm>
#include <cmath>
#include <optional>
#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "BenchChild.h"
#include "BenchFolder.h"
#include "BenchPictures.h"
#include "BenchProcess.h"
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

TutorialRequest wheelRequest() {
  TutorialRequest request;
  request.id = OsselConfig::TUTORIAL_ID_WHEEL;
  request.radius = 1.15 * OsselConfig::sliceWidth;
  request.rectangle = {0, 0, request.radius, 0};
  return request;
}

// One showing of the wheel tutorial, from the request to its first frame.
struct Showing {
  double requestMs = 0;
  double answerMs = 0;
  double frameMs = 0;
  double totalMs = 0;
  bool shown = false;
};

Showing showWheelTutorial(TutorialScreen& screen, const TutorialRequest& request) {
  SettingsManager::getInstance().saveProperty("wheelTutorial", 0);
  Showing showing;
  const auto started = Clock::now();
  screen.model->broadcastAction(ModelEvents::GLOBAL_SHOW_TUTORIAL, "wheelTutorial", request);
  showing.requestMs = BenchStats::millisecondsSince(started);
  const auto sent = Clock::now();
  RunLoop::current().runUntil([&] { return screen.layer->visible(); }, std::chrono::seconds(5));
  showing.answerMs = BenchStats::millisecondsSince(sent);
  showing.frameMs = 1000 * screen.timedFrame();
  showing.totalMs = BenchStats::millisecondsSince(started);
  showing.shown = screen.module->screenshotImage() && screen.layer->alpha() > 0;
  return showing;
}

// The blur and the glow are made on background threads after the first frame; this
// waits for them and draws the overlay as it then stands.
void letTheOverlaySettle(TutorialScreen& screen) {
  RunLoop::current().runUntil([] { return false; }, std::chrono::milliseconds(300));
  for (int step = 0; step < 30; ++step) screen.frame();
}

void BM_WheelTutorialFromRequestToFirstFrame(benchmark::State& state) {
  FontEmbeds::registerFonts();
  const BenchFolder folder("tutorial", {"ossel/ossel_data", "ossel/images"});
  TutorialScreen screen(folder);
  const TutorialRequest request = wheelRequest();
  std::vector<double> requestMs, answerMs, frameMs, totalMs;
  for (auto _ : state) {
    const Showing showing = showWheelTutorial(screen, request);
    requestMs.push_back(showing.requestMs);
    answerMs.push_back(showing.answerMs);
    frameMs.push_back(showing.frameMs);
    totalMs.push_back(showing.totalMs);
    state.SetIterationTime(totalMs.back() / 1000);
    if (!showing.shown) state.SkipWithError("no overlay shown");
    // Away again before the next request, once the blur and the glow are done.
    letTheOverlaySettle(screen);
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

std::optional<BareCutOut> cutOutOnAThread(TutorialScreen& screen) {
  const QPointF centre(OsselConfig::centerPtRoulette.x, OsselConfig::centerPtRoulette.y);
  const double radius = 1.15 * OsselConfig::sliceWidth;
  const RunLoop::Handle main = RunLoop::current().handle();
  const QImage snapshot = screen.stage->drawToImage(1).copy();
  std::optional<BareCutOut> answer;
  QThreadPool::globalInstance()->start([snapshot, centre, radius, main, &answer] {
    BareCutOut cut = cutOutBare(snapshot, centre, radius);
    main.post([cut = std::move(cut), &answer]() mutable { answer = std::move(cut); });
  });
  RunLoop::current().runUntil([&] { return answer.has_value(); }, std::chrono::seconds(5));
  return answer;
}

void BM_WheelTutorialFromRequestToAnswerBare(benchmark::State& state) {
  FontEmbeds::registerFonts();
  const BenchFolder folder("tutorial-bare", {"ossel/ossel_data", "ossel/images"});
  TutorialScreen screen(folder);
  std::vector<double> totalMs;
  for (auto _ : state) {
    const auto started = Clock::now();
    const auto answer = cutOutOnAThread(screen);
    totalMs.push_back(BenchStats::millisecondsSince(started));
    state.SetIterationTime(totalMs.back() / 1000);
    if (!answer) state.SkipWithError("no answer");
  }
  state.counters["fastestMs"] = *std::min_element(totalMs.begin(), totalMs.end());
  state.counters["medianMs"] = BenchStats(totalMs).median();
}
BENCHMARK(BM_WheelTutorialFromRequestToAnswerBare)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

// ---- peaks, each in a process of its own ----

constexpr const char* PEAK_VARIABLE = "OSSEL_BENCH_TUTORIAL_PEAK_FD";

// What one case left in its process, in megabytes: resident before the request (the
// built scene), the peak above that, and resident once the overlay stands.
struct TutorialPeak {
  double ownMegabytes = 0;
  double peakAboveMegabytes = 0;
  double afterMegabytes = 0;
};

// A child process: the scene built over a fresh folder, then one tutorial ("app") or
// its bare cut-out ("bare").
int tutorialPeakMain(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
  QGuiApplication application(argc, argv);
  if (argc < 4) return 2;
  const bool bare = std::string(argv[3]) == "bare";
  FontEmbeds::registerFonts();
  const BenchFolder folder(bare ? "tutorial-peak-bare" : "tutorial-peak", {"ossel/ossel_data", "ossel/images"});
  TutorialScreen screen(folder);
  RunLoop::current().runUntil([] { return false; }, std::chrono::milliseconds(300));  // the start's own work ends
  TutorialPeak peak;
  const double before = statusKilobytes("VmRSS");
  peak.ownMegabytes = before / 1024;
  resetPeak();
  bool done = false;
  if (bare) {
    done = cutOutOnAThread(screen).has_value();
  } else {
    done = showWheelTutorial(screen, wheelRequest()).shown;
    letTheOverlaySettle(screen);
  }
  peak.peakAboveMegabytes = (statusKilobytes("VmHWM") - before) / 1024;
  peak.afterMegabytes = statusKilobytes("VmRSS") / 1024;
  std::ostringstream line;
  line << peak.ownMegabytes << ' ' << peak.peakAboveMegabytes << ' ' << peak.afterMegabytes << ' ' << (done ? 1 : 0);
  BenchChild::report(PEAK_VARIABLE, line.str());
  return 0;
}
const BenchChild tutorialPeak("tutorial-peak", &tutorialPeakMain);

void peakOf(benchmark::State& state, const char* kind) {
  std::optional<TutorialPeak> peak;
  for (auto _ : state) {
    BenchProcess child(BenchProcess::self(), {BenchChild::OPTION, "tutorial-peak", kind}, PEAK_VARIABLE);
    const auto line = child.readReportLine();
    child.wait();
    std::istringstream fields(line.value_or(""));
    TutorialPeak read;
    int done = 0;
    if (!(fields >> read.ownMegabytes >> read.peakAboveMegabytes >> read.afterMegabytes >> done) || done == 0) {
      return state.SkipWithError("the child showed nothing");
    }
    peak = read;
  }
  state.counters["own_MB"] = peak->ownMegabytes;
  state.counters["peak_above_MB"] = peak->peakAboveMegabytes;
  state.counters["peak_MB"] = peak->ownMegabytes + peak->peakAboveMegabytes;
  state.counters["after_MB"] = peak->afterMegabytes;
}

void BM_WheelTutorialPeakInAFreshProcess(benchmark::State& state) { peakOf(state, "app"); }
void BM_WheelTutorialPeakInAFreshProcessBare(benchmark::State& state) { peakOf(state, "bare"); }
BENCHMARK(BM_WheelTutorialPeakInAFreshProcess)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_WheelTutorialPeakInAFreshProcessBare)->Unit(benchmark::kMillisecond)->Iterations(1);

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
