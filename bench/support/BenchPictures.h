#pragma once

#include <benchmark/benchmark.h>

#include <filesystem>
#include <optional>
#include <string>

namespace ossel {

// Kilobytes of a line of /proc/self/status ("VmRSS", "VmHWM").
double statusKilobytes(const std::string& field);
// Starts a new peak at the current resident size.
void resetPeak();
// A 12-megapixel JPEG (4000 x 3000) of a landscape.
void writePhoto(const std::filesystem::path& file);

// The pictures whose peaks are measured: a camera's photo and two small files that
// claim huge pictures.
enum class PictureCase { Photo12Megapixels, ScreenBomb, PixelBomb };
inline constexpr PictureCase PICTURE_CASES[] = {PictureCase::Photo12Megapixels, PictureCase::ScreenBomb,
                                                PictureCase::PixelBomb};
// "photo12mp", "gif35bytes", "png12kb": the case's label and its child argument.
const char* caseLabel(PictureCase picture);
std::optional<PictureCase> caseOfLabel(const std::string& label);
// "holiday.jpg", "screen.gif", "pixels.png".
const char* caseFileName(PictureCase picture);
// The photo; a GIF of 35 bytes whose screen is 10000 x 10000; a PNG of about 12 KB
// holding 10000 x 10000 one-bit pixels.
void writeCase(PictureCase picture, const std::filesystem::path& file);

// One case measured in a process of its own: the resident memory before the work
// (the process's own), the peak above it while the work ran, and whether the
// picture was refused.
struct PeakFigures {
  double ownMegabytes = 0;
  double peakAboveMegabytes = 0;
  bool refused = false;
};
inline constexpr const char* PEAK_REPORT_VARIABLE = "OSSEL_BENCH_PEAK_FD";
// Parent: runs "<this program> --bench-child <child> <case label>" and reads its figures.
std::optional<PeakFigures> peakInFreshProcess(const char* child, PictureCase picture);
// Child: the figures for the parent.
void reportPeak(const PeakFigures& figures);
// A benchmark of the case `state.range(0)` names: runs `child` in a fresh process and
// reports its figures as the benchmark's counters.
void measurePeakCase(benchmark::State& state, const char* child);

}  // namespace ossel
