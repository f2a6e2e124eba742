#pragma once

#include <cmath>

#include <QImage>
#include <QPainter>
#include <QTransform>

namespace ossel {

class Occlusion;

// What a display object needs to draw itself: the painter, its full transform from
// its own space to the device, the accumulated alpha, and the frame's density (device
// pixels per stage point), for which textures are rasterised.
struct RenderContext {
  QPainter* painter = nullptr;
  QTransform transform;
  double alpha = 1;
  double deviceScale = 1;
  // What the frame leaves out beneath a picture that hides the whole stage; null
  // when everything is drawn (and in offscreen pictures of filters).
  Occlusion* occlusion = nullptr;
};

// Draws `image` (or a part of it) with its pixels at `pixelScale` image pixels per
// unit of `transform`. An image that lands unscaled and unrotated is copied straight
// at the nearest whole pixel (the raster engine's fast path); anything else is
// sampled smoothly, or at the nearest pixel without antialiased edges when `smooth`
// is false. A picture whose outermost pixels are all clear (`clearEdges`) has no edge
// to antialias, so it takes the raster engine's fast path for scaled and turned
// images also when it is sampled smoothly.
inline void drawImageMapped(QPainter& painter, const QTransform& transform, const QImage& image,
                            const QRectF& source, double pixelScale, bool smooth = true, bool clearEdges = false) {
  const QTransform toDevice = QTransform::fromScale(1 / pixelScale, 1 / pixelScale) * transform;
  const bool aligned = std::abs(toDevice.m11() - 1) < 1e-6 && std::abs(toDevice.m22() - 1) < 1e-6 &&
                       toDevice.m12() == 0 && toDevice.m21() == 0 && toDevice.type() <= QTransform::TxScale;
  if (aligned) {
    painter.setTransform(QTransform());
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(QPointF(std::round(toDevice.dx()), std::round(toDevice.dy())), image, source);
    return;
  }
  painter.setTransform(toDevice);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
  if (smooth && !clearEdges) {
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
