#include "BenchPictures.h"

#include <QColor>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <fstream>

namespace ossel {

double statusKilobytes(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field + ":", 0) == 0) return std::stod(line.substr(field.size() + 1));
  }
  return 0;
}

void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

void writePhoto(const std::filesystem::path& file) {
  QImage image(4000, 3000, QImage::Format_RGB32);
  QPainter painter(&image);
  QLinearGradient sky(0, 0, 4000, 3000);
  sky.setColorAt(0, QColor(120, 180, 240));
  sky.setColorAt(1, QColor(250, 220, 160));
  painter.fillRect(image.rect(), sky);
  painter.setBrush(QColor(60, 140, 80));
  for (int i = 0; i < 40; ++i) painter.drawEllipse(QPointF(i * 100.0, 2400 + (i % 7) * 40.0), 300, 200);
  painter.end();
  image.save(QString::fromStdString(file.string()), "JPG", 90);
}

}  // namespace ossel
