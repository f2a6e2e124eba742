/*
 * Copies a bitmap into a Qt image and has Qt write it as PNG into memory, at once or on Qt's
 * global thread pool. The asynchronous form runs the same encoder on a pool thread, then posts the
 * result back through a handle to the caller's loop.
 */
#include "platform/PngEncoder.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <QThreadPool>

#include <algorithm>
#include <memory>
#include <utility>

#include "platform/RunLoop.h"

namespace ossel {

namespace {

// zlib level 0: every block of the image data is a stored block.
constexpr int STORED_COMPRESSION = 0;

// An opaque bitmap is written without an alpha channel.
QImage toImage(const BitmapData& bitmap) {
  // One pixel decides: 0xFF102030 >> 24 is 0xFF and counts as opaque, but a single 0x80102030
  // keeps the alpha channel for the whole image.
  const bool opaque = std::all_of(bitmap.pixels.begin(), bitmap.pixels.end(),
                                  [](std::uint32_t pixel) { return (pixel >> 24) == 0xFF; });
  QImage image(bitmap.width, bitmap.height, opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32);
  for (int y = 0; y < bitmap.height; ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    const auto* source = bitmap.pixels.data() + static_cast<std::size_t>(y) * bitmap.width;
    std::copy(source, source + bitmap.width, line);
  }
  return image;
}

}  // namespace

std::optional<Bytes> PngEncoder::encodeUncompressed(const BitmapData& bitmap) {
  if (!bitmap.isValid()) return std::nullopt;
  QByteArray encoded;
  QBuffer buffer(&encoded);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "png");
  writer.setCompression(STORED_COMPRESSION);
  if (!writer.write(toImage(bitmap))) return std::nullopt;
  return Bytes(encoded.begin(), encoded.end());
}

void PngEncoder::encodeAsync(BitmapData bitmap, Callback done) {
  // Taken before the job starts, because current() on the pool thread would give that thread's own
  // loop.
  const RunLoop::Handle caller = RunLoop::current().handle();
  auto shared = std::make_shared<BitmapData>(std::move(bitmap));
  QThreadPool::globalInstance()->start([caller, shared, done = std::move(done)]() mutable {
    auto bytes = encodeUncompressed(*shared);
    caller.post([done = std::move(done), bytes = std::move(bytes)]() mutable { done(std::move(bytes)); });
  });
}

}  // namespace ossel
