#pragma once

#include <cstdint>

#include "platform/display/DisplayObject.h"

namespace ossel {

// A filled rectangle of one colour.
class Quad : public DisplayObject {
 public:
  Quad(double width, double height, std::uint32_t color = 0xffffff);

  [[nodiscard]] std::uint32_t color() const { return _color; }  // 0xRRGGBB
  void setColor(std::uint32_t color);
  // Resizes the rectangle itself (setWidth/setHeight scale it).
  void setSize(double width, double height);
  [[nodiscard]] double quadWidth() const { return _width; }
  [[nodiscard]] double quadHeight() const { return _height; }

  void render(const RenderContext& context) override;

 protected:
  [[nodiscard]] Rectangle localBounds() const override;

 private:
  double _width;
  double _height;
  std::uint32_t _color;
};

}  // namespace ossel
