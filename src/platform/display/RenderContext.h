#pragma once

#include <cmath>

#include <QImage>
#include <QPainter>
#include <QTransform>

namespace ossel {

// What a display object needs to draw itself: the painter, its full transform from
// its own space to the device, and the accumulated alpha.
struct RenderContext {
  QPainter* painter = nullptr;
  QTransform transform;
  double alpha = 1;
};

// Draws `image` (or a part of it) with its pixels at `pixelScale` image pixels per
// unit of `transform`. An unscaled, unrotated image at whole-pixel offsets is copied
// straight (the raster engine's fast path); anything else is sampled smoothly, or at
// the nearest pixel without antialiased edges when `smooth` is false.
inline void drawImageMapped(QPainter& painter, const QTransform& transform, const QImage& image,
                            const QRectF& source, double pixelScale, bool smooth = true) {
  const QTransform toDevice = QTransform::fromScale(1 / pixelScale, 1 / pixelScale) * transform;
  const bool aligned = toDevice.type() <= QTransform::TxTranslate &&
                       std::abs(toDevice.dx() - std::round(toDevice.dx())) < 1e-3 &&
                       std::abs(toDevice.dy() - std::round(toDevice.dy())) < 1e-3;
  if (aligned) {
    painter.setTransform(QTransform());
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(QPointF(std::round(toDevice.dx()), std::round(toDevice.dy())), image, source);
    return;
  }
  painter.setTransform(toDevice);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
  if (smooth) {
    painter.drawImage(QRectF(0, 0, source.width(), source.height()), image, source);
    return;
  }
  // Unsmoothed, the edges need no antialiasing either, which lets the raster engine
  // use its fast path for turned images.
  const bool antialiased = painter.testRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.drawImage(QRectF(0, 0, source.width(), source.height()), image, source);
  painter.setRenderHint(QPainter::Antialiasing, antialiased);
}

}  // namespace ossel
