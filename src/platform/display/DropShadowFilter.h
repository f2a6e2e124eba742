#pragma once

#include <cstdint>

#include "platform/display/Filter.h"

namespace ossel {

// A blurred shadow of the object's shape, offset by `distance` points at `angle`
// radians (0 is to the right, pi/2 downwards), drawn beneath the object.
class DropShadowFilter : public Filter {
 public:
  explicit DropShadowFilter(double distance = 4, double angle = 0.785, std::uint32_t color = 0x000000,
                            double alpha = 0.5, double blur = 4);

  [[nodiscard]] double distance() const { return _distance; }
  [[nodiscard]] double angle() const { return _angle; }
  [[nodiscard]] std::uint32_t color() const { return _color; }
  [[nodiscard]] double alpha() const { return _alpha; }
  [[nodiscard]] double blur() const { return _blur; }
  void setDistance(double distance);
  void setAngle(double angle);
  void setColor(std::uint32_t color);
  void setAlpha(double alpha);
  void setBlur(double blur);

  [[nodiscard]] double padding() const override;
  void apply(QImage& image, double resolution) const override;

 private:
  double _distance;
  double _angle;
  std::uint32_t _color;
  double _alpha;
  double _blur;
};

}  // namespace ossel
