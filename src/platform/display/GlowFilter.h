#pragma once

#include <cstdint>

#include "platform/display/Filter.h"

namespace ossel {

// A blurred halo of one colour around the object's shape, drawn beneath it.
// `strength` multiplies the halo's opacity.
class GlowFilter : public Filter {
 public:
  explicit GlowFilter(std::uint32_t color = 0xffff00, double alpha = 1, double blur = 6,
                      double strength = 1);

  [[nodiscard]] std::uint32_t color() const { return _color; }
  [[nodiscard]] double alpha() const { return _alpha; }
  [[nodiscard]] double blur() const { return _blur; }
  [[nodiscard]] double strength() const { return _strength; }
  void setColor(std::uint32_t color);
  void setAlpha(double alpha);
  void setBlur(double blur);
  void setStrength(double strength);

  [[nodiscard]] double padding() const override;
  void apply(QImage& image, double resolution) const override;

 private:
  std::uint32_t _color;
  double _alpha;
  double _blur;
  double _strength;
};

}  // namespace ossel
