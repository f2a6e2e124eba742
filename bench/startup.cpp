// The application's start-up as the user meets it: from the exec of the real program
// to the first paint of its real window that holds the start scene, each start a
// process of its own: first runs on an empty storage folder (seeding the factory
// table) and later runs on the same folder. Medians, with the 90th percentile.
//
// The worker reports its state 500 ms after it changes (the contract of the worker
// handle), and nothing can start before that report: that wait is reported apart
// (stateReport_ms) and the rest of the start-up beside it (beyondReport_ms). A bare
// Qt window's exec to first paint is measured as the floor. With DISPLAY set the
// window is a real one on that display; without, on Qt's offscreen platform.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QPainter>
#include <QRasterWindow>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchChild.h"
#include "BenchProcess.h"
#include "BenchStats.h"
#include "platform/ApplicationDirectory.h"
#include "platform/WorkerThread.h"

namespace ossel {
namespace {

constexpr const char* REPORT_VARIABLE = "OSSEL_STARTUP_REPORT_FD";
constexpr int RUNS = 9;

std::filesystem::path benchFolder(const std::string& name) {
  return std::filesystem::temp_directory_path() / ("ossel-bench-start-" + name + "-" + std::to_string(::getpid()));
}

struct Figures {
  std::vector<double> milliseconds;
  double residentMb = 0;
};

void report(benchmark::State& state, const Figures& figures, bool behindStateReport) {
  const BenchStats stats(figures.milliseconds);
  const double median = stats.nearestRank(0.5);
  state.counters["median_ms"] = median;
  state.counters["p90_ms"] = stats.nearestRank(0.9);
  if (behindStateReport) {
    const double stateReport = static_cast<double>(WorkerThread::stateReportDelay().count());
    state.counters["stateReport_ms"] = stateReport;
    state.counters["beyondReport_ms"] = median - stateReport;
  }
  if (figures.residentMb > 0) state.counters["residentMB"] = figures.residentMb;
}

// One start of `program` with `arguments`, timed from exec to its report.
void timeStart(benchmark::State& state, Figures& figures, const std::filesystem::path& program,
               const std::vector<std::string>& arguments) {
  BenchProcess child(program, arguments, REPORT_VARIABLE);
  const auto seconds = child.waitForReport();
  if (!seconds) {
    state.SkipWithError("the program did not report its first frame");
    return;
  }
  figures.residentMb = child.residentMegabytes();
  child.wait();
  state.SetIterationTime(*seconds);
  figures.milliseconds.push_back(*seconds * 1000);
}

std::filesystem::path application() { return ApplicationDirectory::root() / "ossel"; }

void BM_StartUpFirstRun(benchmark::State& state) {
  const auto folder = benchFolder("first");
  Figures figures;
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove_all(folder);
    state.ResumeTiming();
    timeStart(state, figures, application(), {"--storage", folder.string()});
  }
  report(state, figures, true);
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_StartUpFirstRun)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(RUNS);

void BM_StartUpLaterRun(benchmark::State& state) {
  const auto folder = benchFolder("later");
  std::filesystem::remove_all(folder);
  Figures warmUp;
  timeStart(state, warmUp, application(), {"--storage", folder.string()});  // the first run seeds
  Figures figures;
  for (auto _ : state) timeStart(state, figures, application(), {"--storage", folder.string()});
  report(state, figures, true);
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_StartUpLaterRun)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(RUNS);

// The floor: a bare Qt window that paints one colour.
class BareWindow : public QRasterWindow {
 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(QRect(QPoint(0, 0), size()), Qt::white);
    painter.end();
    if (const char* fd = std::getenv(REPORT_VARIABLE)) {
      constexpr char LINE[] = "painted\n";
      [[maybe_unused]] const auto written = ::write(std::atoi(fd), LINE, sizeof LINE - 1);
      QGuiApplication::quit();
    }
  }
};

int bareWindowMain(int argc, char** argv) {
  QGuiApplication application(argc, argv);
  BareWindow window;
  window.resize(540, 960);
  window.show();
  return QGuiApplication::exec();
}
const BenchChild bareWindow("bare-window", &bareWindowMain);

void BM_BareQtWindow(benchmark::State& state) {
  Figures figures;
  for (auto _ : state) timeStart(state, figures, BenchProcess::self(), {BenchChild::OPTION, "bare-window"});
  report(state, figures, false);
}
BENCHMARK(BM_BareQtWindow)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(RUNS);

}  // namespace
}  // namespace ossel
