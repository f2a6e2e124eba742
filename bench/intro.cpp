// The first run's logo intro: every frame of the start scene at 1080x1920, drawn in
// software, from the intro's start through its slogans, the dismissing tap at 8 s and
// its 2 s fly-out (the animation clock, the scene's frame and the stage drawn; median
// and the 90th percentile and slowest frame).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "BenchFolder.h"
#include "BenchStartScene.h"
#include "BenchStats.h"
#include "mvc/view/FontEmbeds.h"

namespace ossel {
namespace {

constexpr int TAP_FRAME = 8 * 60;
constexpr int LAST_FRAME = TAP_FRAME + 2 * 60 + 6;

void BM_IntroFrames(benchmark::State& state) {
  FontEmbeds::registerFonts();
  const BenchFolder folder("intro");
  BenchStartScene screen(folder, true);

  std::vector<double> frameMs;
  int frame = 0;
  for (auto _ : state) {
    if (frame == TAP_FRAME) {
      screen.stage->injectTouch(0, TouchPhase::Began, 540, 1500);
      screen.stage->injectTouch(0, TouchPhase::Ended, 540, 1500);
    }
    const double seconds = screen.timedFrame();
    state.SetIterationTime(seconds);
    frameMs.push_back(seconds * 1000);
    ++frame;
  }
  if (screen.scene->introAnimation()) state.SkipWithError("the intro did not leave");
  const BenchStats stats(frameMs);
  state.counters["medianFrameMs"] = stats.median();
  state.counters["slowestFrameMs"] = stats.slowest();
  state.counters["p90FrameMs"] = stats.percentile(90);
}
BENCHMARK(BM_IntroFrames)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(LAST_FRAME);

}  // namespace
}  // namespace ossel
