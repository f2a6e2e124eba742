/*
 * Each drawing function allocates its result, wraps pixel memory in a QImage where Qt has to draw,
 * and returns plain pixels again. Size checks come first, and a failed allocation of the result
 * gives an empty one instead of an exception. The two plain copies, copyPixels and scaledNearest,
 * work on the vectors directly and need no painter.
 */
#include "platform/BitmapPainter.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <algorithm>
#include <new>

namespace ossel {
namespace {

// A bitmap's pixels seen as an image without copying them: the two share the layout
// 0xAARRGGBB per 32-bit pixel.
QImage wrap(const BitmapData& bitmap) {
  // The image only borrows the pixels, so the bitmap must outlive it and keep its vector
  // unresized. The row length is given in bytes, 4 a pixel.
  return QImage(reinterpret_cast<const uchar*>(bitmap.pixels.data()), bitmap.width, bitmap.height,
                bitmap.width * 4, QImage::Format_ARGB32);
}

QImage wrapWritable(BitmapData& bitmap) {
  // The non-const pointer matters: Qt then draws straight into the bitmap, whereas an image over
  // const data would copy itself on the first write.
  return QImage(reinterpret_cast<uchar*>(bitmap.pixels.data()), bitmap.width, bitmap.height, bitmap.width * 4,
                QImage::Format_ARGB32);
}

std::optional<BitmapData> filled(int width, int height, std::uint32_t colour) {
  if (width <= 0 || height <= 0) return std::nullopt;
  try {
    BitmapData bitmap;
    bitmap.width = width;
    bitmap.height = height;
    // Widened before multiplying, because the product of two ints could overflow.
    bitmap.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), colour);
    return bitmap;
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

}  // namespace

BitmapData BitmapPainter::drawScaled(const BitmapData& source, int width, int height, std::uint32_t background,
                                     double scale, double tx, double ty, bool smoothing) {
  auto target = filled(width, height, background);
  if (!target) return {};
  if (!source.isValid()) return std::move(*target);
  QImage canvas = wrapWritable(*target);
  {
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, smoothing);
    // Moved first and scaled second, so tx and ty count in target pixels: with scale 2 and tx 10,
    // source x 5 lands at 20.
    painter.translate(tx, ty);
    painter.scale(scale, scale);
    painter.drawImage(QPointF(0, 0), wrap(source));
  }
  return std::move(*target);
}

void BitmapPainter::copyPixels(BitmapData& target, const BitmapData& source, int x, int y) {
  if (!target.isValid() || !source.isValid()) return;
  // The source columns that fall inside the target. With x = -3, a source 10 wide and a target 5
  // wide, columns 3 to 7 are copied to 0 to 4.
  const int fromX = std::max(0, -x);
  const int toX = std::min(source.width, target.width - x);
  if (fromX >= toX) return;
  for (int row = std::max(0, -y); row < source.height && row + y < target.height; ++row) {
    const auto* from = source.pixels.data() + static_cast<std::size_t>(row) * source.width;
    auto* to = target.pixels.data() + static_cast<std::size_t>(row + y) * target.width + x;
    std::copy(from + fromX, from + toX, to + fromX);
  }
}

std::vector<std::uint8_t> BitmapPainter::maskCoverage(int width, int height, const std::optional<Hole>& hole) {
  if (width <= 0 || height <= 0) return {};
  std::vector<std::uint8_t> coverage;
  try {
    coverage.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
  } catch (const std::bad_alloc&) {
    return {};
  }
  QImage canvas(width, height, QImage::Format_Alpha8);
  canvas.fill(0);
  {
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath shape;
    // A point inside the hole lies in both the rectangle and the hole's path, an even count, and
    // so stays unfilled.
    shape.setFillRule(Qt::OddEvenFill);
    shape.addRect(0, 0, width, height);
    QPainterPath outline;
    if (hole && hole->points.size() >= 2) {
      outline.moveTo(hole->points.front().x, hole->points.front().y);
      for (std::size_t i = 1; i < hole->points.size(); ++i) outline.lineTo(hole->points[i].x, hole->points[i].y);
      if (hole->closed) outline.closeSubpath();
      // Only this copy is closed, so that an open outline is stroked without its last edge.
      QPainterPath holePath = outline;
      holePath.closeSubpath();
      shape.addPath(holePath);
    }
    painter.fillPath(shape, Qt::black);
    // Drawn after the fill, so the inner half of the stroke covers the hole's rim again.
    if (hole && hole->strokeWidth > 0 && !outline.isEmpty()) {
      painter.strokePath(outline, QPen(Qt::black, hole->strokeWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    }
  }
  // Copied row by row because QImage pads its rows to 4 bytes: a width of 5 takes 8.
  for (int y = 0; y < height; ++y) {
    const uchar* line = canvas.constScanLine(y);
    std::copy(line, line + width, coverage.begin() + static_cast<std::ptrdiff_t>(y) * width);
  }
  return coverage;
}

BitmapData BitmapPainter::scaledNearest(const BitmapData& source, int width, int height, double factor) {
  auto target = filled(width, height, 0x00000000);
  if (!target) return {};
  // Written as a negation so that a NaN factor is turned away too.
  if (!source.isValid() || !(factor > 0)) return std::move(*target);
  std::vector<int> columns(static_cast<std::size_t>(width));
  // The source column for each target column, worked out once for all rows: with factor 2, x = 5
  // reads column 2. The values never fall, so the copy below can stop at the first one past the
  // source.
  for (int x = 0; x < width; ++x) columns[x] = static_cast<int>(x / factor);
  for (int y = 0; y < height; ++y) {
    const int sourceRow = static_cast<int>(y / factor);
    if (sourceRow >= source.height) break;
    const std::uint32_t* from = source.pixels.data() + static_cast<std::size_t>(sourceRow) * source.width;
    std::uint32_t* to = target->pixels.data() + static_cast<std::size_t>(y) * width;
    for (int x = 0; x < width && columns[x] < source.width; ++x) to[x] = from[columns[x]];
  }
  return std::move(*target);
}

}  // namespace ossel
