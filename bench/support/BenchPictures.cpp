#include "BenchPictures.h"

#include <QColor>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <fstream>

#include "BenchFolder.h"
#include "platform/StorageDirectory.h"
#include "platform/WorkerThread.h"
#include "workers/OsselWorker.h"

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

RunningWorker::RunningWorker(const std::filesystem::path& root) {
  WorkerThread::setStateReportDelay(std::chrono::milliseconds(1));
  StorageDirectory::setRoot(root);
  _handle.start();
  RunLoop::current().runUntil([&] { return _handle.isRunning(); });
  const auto ignore = [](const Value&) {};
  _handle.command(OsselWorker::START_UP_USER_DATABASE, ignore, ignore);
  bool ready = false;
  _handle.commandWithArguments(
      OsselWorker::START_UP_DATABASE, ignore, [&](const Value&) { ready = true; },
      Value::array({BenchFolder::schemaStatements(), (root / "ossel" / "Ossel.db").string(),
                    (root / "ossel" / "ossel_data").string(), "Ossel_Master_01012025000000",
                    (root / "ossel" / "images").string()}));
  RunLoop::current().runUntil([&] { return ready; });
}

RunningWorker::~RunningWorker() { _handle.stop(); }

}  // namespace ossel
