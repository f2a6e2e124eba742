#pragma once

#include <vector>

#include <QImage>
#include <QRectF>
#include <QTransform>

namespace ossel {

class DisplayObject;

// The bare counterpart of a frame: the same pictures drawn straight with QPainter,
// without the display list (no tree walk, no filters, no text).
struct BarePicture {
  QImage image;        // the pixels the frame copies (the texture's raster)
  QRectF source;       // the part of them shown
  QTransform toFrame;  // from the source's pixels to the frame's
  QRectF clip;         // in frame pixels; what a scrolling view cuts away is not drawn
  double opacity = 1;
};

class BenchBare {
 public:
  // The pictures under `root` that a frame drawn at `density` (frame pixels per stage
  // point) shows, in drawing order: visible, not faded out, and inside their views.
  static std::vector<BarePicture> picturesOf(const DisplayObject& root, double density);
  // Draws them smoothly into `frame` (the first of a frame is its opaque background).
  static void draw(QImage& frame, const std::vector<BarePicture>& pictures);
};

}  // namespace ossel
