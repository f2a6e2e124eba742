#pragma once

#include <QColor>
#include <QLinearGradient>
#include <QImage>
#include <QPainter>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "platform/FileSystem.h"
#include "platform/Value.h"

namespace ossel::picturetest {

// A picture of w x h, left half red and right half blue, written in the format its
// file name implies (or `format` when given).
inline void writeHalves(const std::filesystem::path& file, int width, int height, const char* format = nullptr) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(QColor(255, 0, 0));
  QPainter painter(&image);
  painter.fillRect(width / 2, 0, width - width / 2, height, QColor(0, 0, 255));
  painter.end();
  ASSERT_TRUE(image.save(QString::fromStdString(file.string()), format, 95)) << file;
}

// A small landscape of w x h (sky, sun and two hills) in a hue of its own, for the
// pictures that screenshots show.
inline void writeScene(const std::filesystem::path& file, int width, int height, int hue) {
  QImage image(width, height, QImage::Format_RGB32);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  QLinearGradient sky(0, 0, 0, height);
  sky.setColorAt(0, QColor::fromHsv(hue, 90, 250));
  sky.setColorAt(1, QColor::fromHsv((hue + 30) % 360, 40, 255));
  painter.fillRect(0, 0, width, height, sky);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(255, 214, 90));
  painter.drawEllipse(QPointF(width * 0.72, height * 0.3), height * 0.12, height * 0.12);
  painter.setBrush(QColor::fromHsv((hue + 120) % 360, 150, 150));
  painter.drawEllipse(QPointF(width * 0.25, height * 1.05), width * 0.55, height * 0.45);
  painter.setBrush(QColor::fromHsv((hue + 140) % 360, 170, 110));
  painter.drawEllipse(QPointF(width * 0.85, height * 1.1), width * 0.5, height * 0.4);
  painter.end();
  ASSERT_TRUE(image.save(QString::fromStdString(file.string()), "PNG")) << file;
}

inline void writeBytes(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary) << bytes;
}

// A BMP whose header claims w x h pixels but that holds none.
inline void writeBmpHeader(const std::filesystem::path& file, std::int32_t width, std::int32_t height) {
  std::string header(54, '\0');
  const auto put32 = [&header](std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) header[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  };
  header[0] = 'B';
  header[1] = 'M';
  put32(2, 54 + 16);
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<std::uint32_t>(width));
  put32(22, static_cast<std::uint32_t>(height));
  header[26] = 1;
  header[28] = 24;
  writeBytes(file, header + std::string(16, '\0'));
}

// Whether the PNG's image data is a zlib stream made of stored (uncompressed) blocks only.
inline bool hasOnlyStoredBlocks(const Bytes& png) {
  Bytes zlib;
  for (std::size_t at = 8; at + 12 <= png.size();) {
    const std::uint32_t length = (std::uint32_t{png[at]} << 24) | (std::uint32_t{png[at + 1]} << 16) |
                                 (std::uint32_t{png[at + 2]} << 8) | png[at + 3];
    const std::string type(png.begin() + static_cast<std::ptrdiff_t>(at + 4),
                           png.begin() + static_cast<std::ptrdiff_t>(at + 8));
    if (type == "IDAT") {
      zlib.insert(zlib.end(), png.begin() + static_cast<std::ptrdiff_t>(at + 8),
                  png.begin() + static_cast<std::ptrdiff_t>(at + 8 + length));
    }
    at += 12 + length;
  }
  if (zlib.size() < 6) return false;
  std::size_t at = 2;  // after the zlib header
  while (at + 5 <= zlib.size()) {
    const std::uint8_t header = zlib[at];
    const bool final = (header & 1) != 0;
    if (((header >> 1) & 3) != 0) return false;  // a compressed block
    const std::uint16_t length = static_cast<std::uint16_t>(zlib[at + 1] | (zlib[at + 2] << 8));
    const std::uint16_t check = static_cast<std::uint16_t>(zlib[at + 3] | (zlib[at + 4] << 8));
    if (static_cast<std::uint16_t>(~length) != check) return false;
    at += 5 + length;
    if (final) return at + 4 == zlib.size();  // the Adler-32 checksum ends it
  }
  return false;
}

inline QImage readImage(const std::filesystem::path& file) {
  return QImage(QString::fromStdString(file.string())).convertToFormat(QImage::Format_ARGB32);
}

inline bool isRed(QRgb pixel) { return qRed(pixel) > 200 && qGreen(pixel) < 70 && qBlue(pixel) < 70; }
inline bool isBlue(QRgb pixel) { return qBlue(pixel) > 200 && qGreen(pixel) < 70 && qRed(pixel) < 70; }
inline bool isWhite(QRgb pixel) { return qRed(pixel) == 255 && qGreen(pixel) == 255 && qBlue(pixel) == 255; }

}  // namespace ossel::picturetest
