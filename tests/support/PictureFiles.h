#pragma once

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QString>

#include <filesystem>

namespace ossel::test {

// A landscape of w x h in a hue of its own (sky, sun and two hills), for the pictures
// that screens show; written in the format its file name names.
inline void writeLandscape(const std::filesystem::path& file, int width, int height, int hue) {
  QImage image(width, height, QImage::Format_RGB32);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  QLinearGradient sky(0, 0, 0, height);
  sky.setColorAt(0, QColor::fromHsv(hue, 110, 240));
  sky.setColorAt(1, QColor::fromHsv((hue + 30) % 360, 40, 255));
  painter.fillRect(0, 0, width, height, sky);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(255, 206, 84));
  painter.drawEllipse(QPointF(width * 0.72, height * 0.28), height * 0.11, height * 0.11);
  painter.setBrush(QColor::fromHsv((hue + 120) % 360, 150, 160));
  painter.drawEllipse(QPointF(width * 0.25, height * 1.05), width * 0.55, height * 0.45);
  painter.setBrush(QColor::fromHsv((hue + 140) % 360, 170, 115));
  painter.drawEllipse(QPointF(width * 0.85, height * 1.1), width * 0.5, height * 0.4);
  painter.end();
  ASSERT_TRUE(image.save(QString::fromStdString(file.string()), nullptr, 90)) << file;
}

}  // namespace ossel::test
