/*
 * Writes the test pictures and measures how much memory handling one of them takes.
 * measurePeakCase() picks a case by index, and peakInFreshProcess() starts this same program again
 * with the child's name and the case label. The child sends its figures back through reportPeak()
 * as one line of three fields, which the parent parses in the same order. A new process per
 * measurement keeps memory left over from earlier cases out of the figures.
 */
#include "BenchPictures.h"

#include <QColor>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <fstream>
#include <sstream>

#include "BenchChild.h"
#include "BenchProcess.h"

namespace ossel {

// The colon makes the whole field name match. std::stod skips the blanks and stops at the unit, so
// "VmRSS:   5120 kB" gives 5120; a missing field gives 0.
double statusKilobytes(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field + ":", 0) == 0) return std::stod(line.substr(field.size() + 1));
  }
  return 0;
}

// Writing 5 to this file makes the kernel set VmHWM back to the present resident size.
void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

void writePhoto(const std::filesystem::path& file) {
  // At four bytes a pixel the decoded picture takes 4000 x 3000 x 4 = 48 million bytes, far more
  // than the JPEG file.
  QImage image(4000, 3000, QImage::Format_RGB32);
  QPainter painter(&image);
  QLinearGradient sky(0, 0, 4000, 3000);
  sky.setColorAt(0, QColor(120, 180, 240));
  sky.setColorAt(1, QColor(250, 220, 160));
  painter.fillRect(image.rect(), sky);
  painter.setBrush(QColor(60, 140, 80));
  for (int i = 0; i < 40; ++i) painter.drawEllipse(QPointF(i * 100.0, 2400 + (i % 7) * 40.0), 300, 200);
  // Painting has to be finished before the image is saved.
  painter.end();
  image.save(QString::fromStdString(file.string()), "JPG", 90);
}

const char* caseLabel(PictureCase picture) {
  switch (picture) {
    case PictureCase::Photo12Megapixels: return "photo12mp";
    case PictureCase::ScreenBomb: return "gif35bytes";
    case PictureCase::PixelBomb: return "png12kb";
  }
  return "";
}

std::optional<PictureCase> caseOfLabel(const std::string& label) {
  // A new case must be added to PICTURE_CASES too, or its label is not found here.
  for (const PictureCase picture : PICTURE_CASES) {
    if (label == caseLabel(picture)) return picture;
  }
  return std::nullopt;
}

const char* caseFileName(PictureCase picture) {
  switch (picture) {
    case PictureCase::Photo12Megapixels: return "holiday.jpg";
    case PictureCase::ScreenBomb: return "screen.gif";
    case PictureCase::PixelBomb: return "pixels.png";
  }
  return "";
}

void writeCase(PictureCase picture, const std::filesystem::path& file) {
  switch (picture) {
    case PictureCase::Photo12Megapixels:
      writePhoto(file);
      return;
    case PictureCase::ScreenBomb: {
      const unsigned char gif[] = {'G', 'I', 'F', '8', '9', 'a', 0x10, 0x27, 0x10, 0x27, 0x80, 0, 0, 0, 0, 0,
                                   0xFF, 0xFF, 0xFF, 0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x44, 0x01, 0, 0x3B};
      std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(gif), sizeof gif);
      return;
    }
    case PictureCase::PixelBomb: {
      // At one bit a pixel this takes 12.5 million bytes here, but 400 million once expanded to
      // four bytes a pixel. The uniform content and quality 0, the strongest PNG compression in
      // Qt, keep the file small.
      QImage image(10000, 10000, QImage::Format_Mono);
      image.fill(0);
      image.save(QString::fromStdString(file.string()), "PNG", 0);
      return;
    }
  }
}

std::optional<PeakFigures> peakInFreshProcess(const char* child, PictureCase picture) {
  BenchProcess process(BenchProcess::self(), {BenchChild::OPTION, child, caseLabel(picture)}, PEAK_REPORT_VARIABLE);
  const auto line = process.readReportLine();
  // The report is read before this wait, so the child's work falls under the 60 seconds of
  // readReportLine() and not the 10 of wait().
  process.wait();
  if (!line) return std::nullopt;
  std::istringstream fields(*line);
  PeakFigures figures;
  int refused = 0;
  // A line with fewer than three numbers counts as no report. The order must match reportPeak().
  if (!(fields >> figures.ownMegabytes >> figures.peakAboveMegabytes >> refused)) return std::nullopt;
  figures.refused = refused != 0;
  return figures;
}

void reportPeak(const PeakFigures& figures) {
  std::ostringstream line;
  line << figures.ownMegabytes << ' ' << figures.peakAboveMegabytes << ' ' << (figures.refused ? 1 : 0);
  BenchChild::report(PEAK_REPORT_VARIABLE, line.str());
}

void measurePeakCase(benchmark::State& state, const char* child) {
  // The benchmark's argument is an index into PICTURE_CASES and must lie in 0 to 2.
  const PictureCase picture = PICTURE_CASES[state.range(0)];
  state.SetLabel(caseLabel(picture));
  std::optional<PeakFigures> figures;
  // Each pass replaces the figures, so the counters show the last run and a failed last run is
  // reported as an error.
  for (auto _ : state) figures = peakInFreshProcess(child, picture);
  if (!figures) return state.SkipWithError("the child reported nothing");
  state.counters["own_MB"] = figures->ownMegabytes;
  state.counters["peak_above_MB"] = figures->peakAboveMegabytes;
  state.counters["refused"] = figures->refused ? 1 : 0;
}

}  // namespace ossel
