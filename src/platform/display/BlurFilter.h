#pragma once

#include "platform/display/Filter.h"

class QImage;

namespace ossel {

// A Gaussian-like blur (three box passes) with radii in points.
class BlurFilter : public Filter {
 public:
  explicit BlurFilter(double blurX = 4, double blurY = 4);

  [[nodiscard]] double blurX() const { return _blurX; }
  [[nodiscard]] double blurY() const { return _blurY; }
  void setBlur(double blurX, double blurY);

  [[nodiscard]] double padding() const override;
  void apply(QImage& image, double resolution) const override;

  // Blurs a premultiplied ARGB32 image in place, radii in pixels.
  static void blurImage(QImage& image, double radiusX, double radiusY);

 private:
  double _blurX;
  double _blurY;
};

}  // namespace ossel
