#pragma once

#include <chrono>
#include <cstddef>
#include <vector>

namespace ossel {

// The figures of a run of timings (or any other sample), sorted once: the median, the
// value at a percentile and the slowest. Every figure of an empty run is 0.
class BenchStats {
 public:
  explicit BenchStats(std::vector<double> values);

  [[nodiscard]] bool empty() const { return _sorted.empty(); }
  // The middle value (the upper one of an even count).
  [[nodiscard]] double median() const;
  // The value below which `percent` percent of the run lies, rounded down to a whole
  // value (the 95th of 200 values is the 191st).
  [[nodiscard]] double percentile(int percent) const;
  // The value nearest to the share (0 to 1) of the way from the fastest to the
  // slowest, for short runs of a few starts.
  [[nodiscard]] double nearestRank(double share) const;
  [[nodiscard]] double slowest() const;

  // Milliseconds of wall-clock time since `begin`.
  static double millisecondsSince(std::chrono::steady_clock::time_point begin);
  // Milliseconds of CPU time the process has used, all threads together.
  static double processCpuMilliseconds();

 private:
  [[nodiscard]] double at(std::size_t index) const;

  std::vector<double> _sorted;
};

}  // namespace ossel
