#include "platform/PictureDecoder.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QImageIOHandler>
#include <QImageReader>

#include <algorithm>
#include <cmath>

namespace ossel {
namespace {

// Large enough for any picture that passes the header check.
constexpr int ALLOCATION_LIMIT_MB = 1024;

bool swapsSides(QImageIOHandler::Transformations transformation) {
  return transformation.testFlag(QImageIOHandler::TransformationRotate90);
}

BitmapData toBitmap(const QImage& decoded) {
  const QImage image = decoded.convertToFormat(QImage::Format_ARGB32);
  BitmapData bitmap;
  bitmap.width = image.width();
  bitmap.height = image.height();
  bitmap.pixels.resize(static_cast<std::size_t>(bitmap.width) * static_cast<std::size_t>(bitmap.height));
  for (int y = 0; y < bitmap.height; ++y) {
    const auto* line = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
    std::copy(line, line + bitmap.width, bitmap.pixels.begin() + static_cast<std::ptrdiff_t>(y) * bitmap.width);
  }
  return bitmap;
}

PictureDecoder::Result decodeWith(QImageReader& reader, const PictureDecoder::Options& options) {
  PictureDecoder::Result result;
  reader.setAutoTransform(true);
  reader.setAllocationLimit(ALLOCATION_LIMIT_MB);
  const QSize stored = reader.size();
  if (!reader.canRead() || !stored.isValid() || stored.isEmpty()) {
    result.failure = PictureDecoder::Failure::NotAPicture;
    return result;
  }
  const auto pixels = static_cast<std::uint64_t>(stored.width()) * static_cast<std::uint64_t>(stored.height());
  if (pixels > options.maxPixels) {
    result.failure = PictureDecoder::Failure::TooLarge;
    return result;
  }
  const bool swapped = swapsSides(reader.transformation());
  result.sourceWidth = swapped ? stored.height() : stored.width();
  result.sourceHeight = swapped ? stored.width() : stored.height();
  const auto target = PictureDecoder::targetSize(result.sourceWidth, result.sourceHeight, options);
  if (target.width != result.sourceWidth || target.height != result.sourceHeight) {
    // The reader scales the picture as stored, before turning it upright.
    reader.setScaledSize(swapped ? QSize(target.height, target.width) : QSize(target.width, target.height));
  }
  const QImage image = reader.read();
  if (image.isNull()) {
    result.failure = PictureDecoder::Failure::NotAPicture;
    return result;
  }
  result.bitmap = toBitmap(image);
  return result;
}

}  // namespace

PictureDecoder::Size PictureDecoder::targetSize(int width, int height, const Options& options) {
  double factor = 1;
  if (options.minShortSide > 0) {
    factor = std::min(factor, static_cast<double>(options.minShortSide) / std::min(width, height));
  }
  if (options.maxWidth > 0) factor = std::min(factor, static_cast<double>(options.maxWidth) / width);
  if (factor >= 1) return {width, height};
  Size size{std::max(1, static_cast<int>(std::floor(width * factor + 1e-9))),
            std::max(1, static_cast<int>(std::floor(height * factor + 1e-9)))};
  // Rounding must not take the shorter side below the length asked for.
  int& shorter = width <= height ? size.width : size.height;
  if (options.minShortSide > 0 && shorter < options.minShortSide) shorter = options.minShortSide;
  return size;
}

PictureDecoder::Result PictureDecoder::decodeFile(const std::filesystem::path& path, const Options& options) {
  QFile file(QString::fromStdString(path.string()));
  if (!file.open(QIODevice::ReadOnly)) {
    Result result;
    result.failure = Failure::Unreadable;
    return result;
  }
  QImageReader reader(&file);
  return decodeWith(reader, options);
}

PictureDecoder::Result PictureDecoder::decodeBytes(const Bytes& data, const Options& options) {
  QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data.data()),
                                             static_cast<qsizetype>(data.size()));
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  return decodeWith(reader, options);
}

}  // namespace ossel
