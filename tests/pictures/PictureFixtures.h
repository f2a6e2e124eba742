#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// A picture of w x h of coloured noise: its file is large for its size.
inline void writeNoise(const std::filesystem::path& file, int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  std::uint32_t seed = 12345;
  for (int y = 0; y < height; ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < width; ++x) {
      seed = seed * 1664525u + 1013904223u;
      line[x] = 0xFF000000u | (seed >> 8);
    }
  }
  ASSERT_TRUE(image.save(QString::fromStdString(file.string()), nullptr, 95)) << file;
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

// A GIF of 35 bytes whose logical screen is 10000 x 10000 pixels around one pixel.
inline void writeScreenBomb(const std::filesystem::path& file) {
  const unsigned char gif[] = {'G', 'I', 'F', '8', '9', 'a', 0x10, 0x27, 0x10, 0x27, 0x80, 0, 0, 0, 0, 0,
                               0xFF, 0xFF, 0xFF, 0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x44, 0x01, 0, 0x3B};
  writeBytes(file, std::string(reinterpret_cast<const char*>(gif), sizeof gif));
}

// A PNG of about 12 KB holding 10000 x 10000 black pixels (one bit each).
inline void writePixelBomb(const std::filesystem::path& file) {
  QImage image(10000, 10000, QImage::Format_Mono);
  image.fill(0);
  ASSERT_TRUE(image.save(QString::fromStdString(file.string()), "PNG", 0)) << file;
}

// A named pipe: opening it for reading waits until someone writes.
inline void makeFifo(const std::filesystem::path& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0) << file; }
// Lets a reader that waits on the pipe go on (it reads the end at once).
inline void releaseFifo(const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_NONBLOCK);
  if (fd >= 0) ::close(fd);
}

inline unsigned modeOf(const std::filesystem::path& file) {
  struct stat status {};
  return ::lstat(file.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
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
