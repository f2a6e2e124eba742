// The application's start-up, from making the document class to the start scene
// shown, on the real frame clock with the real worker thread: a first run on an empty
// storage folder (seeding the factory table) and a later run on the same folder; and
// the resident memory once the start scene shows. The 3-second preloader hold comes
// after the start scene is shown and is not counted; the worker's state report delay
// (500 ms, a fixed wait of the platform) is set to 0 and not counted either.
#include <benchmark/benchmark.h>
#include <unistd.h>


#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "manager/SettingsManager.h"
#include "mvc/view/Ossel.h"
#include "mvc/view/OsselApplication.h"
#include "platform/RunLoop.h"
#include "platform/StorageDirectory.h"
#include "platform/WorkerThread.h"
#include "platform/display/AppLifecycle.h"
#include "platform/display/FrameClock.h"
#include "platform/display/RealFrameClock.h"
#include "platform/display/Stage.h"
#include "workers/WorkerManager.h"

namespace ossel {
namespace {

using Clock = std::chrono::steady_clock;

// Resident memory of this process in megabytes (VmRSS of /proc/self/status).
double residentMegabytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  }
  return 0;
}

std::filesystem::path benchFolder(const std::string& name) {
  return std::filesystem::temp_directory_path() / ("ossel-bench-app-" + name + "-" + std::to_string(::getpid()));
}

struct StartUp {
  double seconds = 0;
  double residentMb = 0;
};

// One start-up of the whole application on `storage`; aborts if the start scene does
// not show within 20 seconds.
StartUp startOnce(const std::filesystem::path& storage) {
  StorageDirectory::setRoot(storage);
  SettingsManager::resetInstance();
  auto clock = std::make_shared<RealFrameClock>();
  FrameClock::setCurrent(clock);
  auto stage = std::make_shared<Stage>(1080, 1920, clock);
  AppLifecycle::instance().setExitHandler([](int) { std::abort(); });

  const auto started = Clock::now();
  auto document = std::make_shared<Ossel>();
  stage->addChild(document);
  const bool shown = RunLoop::current().runUntil(
      [&] { return document->mainApp() != nullptr && document->mainApp()->hasStarted(); }, std::chrono::seconds(20));
  StartUp result{std::chrono::duration<double>(Clock::now() - started).count(), residentMegabytes()};
  if (!shown) std::abort();

  document->worker()->stop();
  stage->removeChildren(0, -1, true);
  AppLifecycle::instance().reset();
  RunLoop::current().runPending();
  return result;
}

void BM_StartUpFirstRun(benchmark::State& state) {
  // The worker reports its state 500 ms after a change; the figure leaves that wait out.
  WorkerThread::setStateReportDelay(std::chrono::milliseconds(0));
  const auto folder = benchFolder("first");
  double resident = 0;
  for (auto _ : state) {
    std::filesystem::remove_all(folder);
    const StartUp run = startOnce(folder);
    state.SetIterationTime(run.seconds);
    resident = run.residentMb;
  }
  state.counters["residentMB"] = resident;
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_StartUpFirstRun)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void BM_StartUpLaterRun(benchmark::State& state) {
  // The worker reports its state 500 ms after a change; the figure leaves that wait out.
  WorkerThread::setStateReportDelay(std::chrono::milliseconds(0));
  const auto folder = benchFolder("later");
  std::filesystem::remove_all(folder);
  startOnce(folder);
  double resident = 0;
  for (auto _ : state) {
    const StartUp run = startOnce(folder);
    state.SetIterationTime(run.seconds);
    resident = run.residentMb;
  }
  state.counters["residentMB"] = resident;
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_StartUpLaterRun)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace
}  // namespace ossel
