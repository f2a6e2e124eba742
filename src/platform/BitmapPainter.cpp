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
  return QImage(reinterpret_cast<const uchar*>(bitmap.pixels.data()), bitmap.width, bitmap.height,
                bitmap.width * 4, QImage::Format_ARGB32);
}

QImage wrapWritable(BitmapData& bitmap) {
  return QImage(reinterpret_cast<uchar*>(bitmap.pixels.data()), bitmap.width, bitmap.height, bitmap.width * 4,
                QImage::Format_ARGB32);
}

std::optional<BitmapData> filled(int width, int height, std::uint32_t colour) {
  if (width <= 0 || height <= 0) return std::nullopt;
  try {
    BitmapData bitmap;
    bitmap.width = width;
    bitmap.height = height;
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
    painter.translate(tx, ty);
    painter.scale(scale, scale);
    painter.drawImage(QPointF(0, 0), wrap(source));
  }
  return std::move(*target);
}

void BitmapPainter::copyPixels(BitmapData& target, const BitmapData& source, int x, int y) {
  if (!target.isValid() || !source.isValid()) return;
  const int fromX = std::max(0, -x);
  const int toX = std::min(source.width, target.width - x);
  if (fromX >= toX) return;
  for (int row = std::max(0, -y); row < source.height && row + y < target.height; ++row) {
    const auto* from = source.pixels.data() + static_cast<std::size_t>(row) * source.width;
    auto* to = target.pixels.data() + static_cast<std::size_t>(row + y) * target.width + x;
    std::copy(from + fromX, from + toX, to + fromX);
  }
}

BitmapData BitmapPainter::cutHole(const BitmapData& source, const std::optional<Hole>& hole) {
  if (!source.isValid()) return {};
  // The mask: black where covered, drawn anti-aliased into a transparent bitmap.
  auto mask = filled(source.width, source.height, 0x00000000);
  if (!mask) return {};
  {
    QImage canvas = wrapWritable(*mask);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath shape;
    shape.setFillRule(Qt::OddEvenFill);
    shape.addRect(0, 0, source.width, source.height);
    QPainterPath outline;
    if (hole && hole->points.size() >= 2) {
      outline.moveTo(hole->points.front().x, hole->points.front().y);
      for (std::size_t i = 1; i < hole->points.size(); ++i) outline.lineTo(hole->points[i].x, hole->points[i].y);
      if (hole->closed) outline.closeSubpath();
      QPainterPath holePath = outline;
      holePath.closeSubpath();
      shape.addPath(holePath);
    }
    painter.fillPath(shape, Qt::black);
    if (hole && hole->strokeWidth > 0 && !outline.isEmpty()) {
      painter.strokePath(outline, QPen(Qt::black, hole->strokeWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    }
  }
  // The source's colours under the mask's coverage.
  BitmapData result = std::move(*mask);
  for (std::size_t i = 0; i < result.pixels.size(); ++i) {
    result.pixels[i] = (result.pixels[i] & 0xFF000000u) | (source.pixels[i] & 0x00FFFFFFu);
  }
  return result;
}

}  // namespace ossel
