/*
 * Sorts a sample once, at construction, and answers each figure by picking a position in the
 * sorted values. The median and both percentile forms differ only in how they compute the index;
 * at() then clamps it.
 */
#include "BenchStats.h"

#include <algorithm>
#include <ctime>
#include <utility>

namespace ossel {

BenchStats::BenchStats(std::vector<double> values) : _sorted(std::move(values)) {
  std::sort(_sorted.begin(), _sorted.end());
}

double BenchStats::at(std::size_t index) const {
  return _sorted.empty() ? 0 : _sorted[std::min(index, _sorted.size() - 1)];
}

double BenchStats::median() const { return at(_sorted.size() / 2); }

double BenchStats::percentile(int percent) const {
  // Integer division truncates: 20 values at 95 give index 19, the last; at 100 the index is 20
  // and at() clamps it to 19.
  return at(_sorted.size() * static_cast<std::size_t>(percent) / 100);
}

double BenchStats::nearestRank(double share) const {
  // Without this, size() - 1 would wrap around on an empty sample.
  if (_sorted.empty()) return 0;
  // Adding 0.5 before the cast rounds to the nearest index: 5 values at 0.9 give 3.6 + 0.5, so
  // index 4.
  return at(static_cast<std::size_t>(share * static_cast<double>(_sorted.size() - 1) + 0.5));
}

double BenchStats::slowest() const { return _sorted.empty() ? 0 : _sorted.back(); }

double BenchStats::millisecondsSince(std::chrono::steady_clock::time_point begin) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
}

double BenchStats::processCpuMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

}  // namespace ossel
