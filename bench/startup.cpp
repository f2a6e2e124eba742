// The application's start-up as the user meets it: from the exec of the real program
// to the first paint of its real window that shows the start scene's wheel with the
// slices' names, each start a process of its own: first runs on
// an empty storage folder (seeding the factory table), and later runs on a folder
// whose first start ended normally (its intro played out, so none shows), with the
// seeded 100 units and with a large Infobase of 100,000. Medians, with the 90th
// percentile, and the resident memory of the process at that frame.
//
// The worker reports its state 500 ms after it changes (the contract of the worker
// handle), and nothing can start before that report: that wait is reported apart
// (stateReport_ms) and the rest of the start-up beside it (beyondReport_ms). The start
// scene shows above the animated preloader, which stays behind it for its 3 seconds
// and does not delay the names. A bare Qt window's exec to first paint (and its
// memory) is the floor. With DISPLAY set the window is a real one on that display;
// without, on Qt's offscreen platform.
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
#include "BenchInfobase.h"
#include "BenchProcess.h"
#include "BenchStats.h"
#include "configurations/OsselConfig.h"
#include "platform/ApplicationDirectory.h"
#include "platform/RunLoop.h"
#include "platform/SqlConnection.h"
#include "platform/WorkerThread.h"

namespace ossel {
namespace {

constexpr const char* REPORT_VARIABLE = "OSSEL_STARTUP_REPORT_FD";
constexpr const char* AFTER_INTRO_VARIABLE = "OSSEL_STARTUP_AFTER_INTRO";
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

// A first start on `folder` that ends normally: it runs until the intro has played out.
bool firstStartEndingNormally(const std::filesystem::path& folder) {
  ::setenv(AFTER_INTRO_VARIABLE, "1", 1);
  BenchProcess child(application(), {"--storage", folder.string()}, REPORT_VARIABLE);
  ::unsetenv(AFTER_INTRO_VARIABLE);
  const bool ended = child.waitForReport(std::chrono::seconds(60)).has_value();
  child.wait();
  return ended;
}

// Adds units to the database of a folder the application has seeded.
bool addUnits(const std::filesystem::path& folder, int units) {
  SqlConnection connection;
  bool opened = false;
  bool done = false;
  connection.open((folder / OsselConfig::DATABASE_FILE).string(), [&](bool ok, const std::string&) {
    opened = ok;
    done = true;
  });
  RunLoop::current().runUntil([&done] { return done; });
  return opened && BenchInfobase::fill(connection, units);
}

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

// Later starts on a folder with the seeded units (range 0 = 0) or 100,000.
void BM_StartUpLaterRun(benchmark::State& state) {
  const int units = static_cast<int>(state.range(0));
  const auto folder = benchFolder("later-" + std::to_string(units));
  std::filesystem::remove_all(folder);
  if (!firstStartEndingNormally(folder) || (units > 0 && !addUnits(folder, units))) {
    state.SkipWithError("the first start did not end normally");
    return;
  }
  Figures figures;
  for (auto _ : state) timeStart(state, figures, application(), {"--storage", folder.string()});
  report(state, figures, true);
  state.counters["units"] = units > 0 ? units : 100;
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_StartUpLaterRun)->Arg(0)->Arg(100000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(RUNS);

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
