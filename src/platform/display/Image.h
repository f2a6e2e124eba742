#pragma once

#include <memory>

#include "platform/display/DisplayObject.h"
#include "platform/display/Texture.h"

namespace ossel {

// Draws a texture at its size in points (scale the image to change that).
class Image : public DisplayObject {
 public:
  explicit Image(std::shared_ptr<Texture> texture = nullptr);

  [[nodiscard]] const std::shared_ptr<Texture>& texture() const { return _texture; }
  // Takes the new texture's size.
  void setTexture(std::shared_ptr<Texture> texture);
  // Smooth (bilinear) sampling when scaled; on by default.
  [[nodiscard]] bool smoothing() const { return _smoothing; }
  void setSmoothing(bool smoothing);
  // A multiplying tint 0xRRGGBB; white (the default) draws the texture as it is.
  [[nodiscard]] std::uint32_t color() const { return _color; }
  void setColor(std::uint32_t color);

  void render(const RenderContext& context) override;

 protected:
  [[nodiscard]] Rectangle localBounds() const override;

 private:
  std::shared_ptr<Texture> _texture;
  bool _smoothing = true;
  std::uint32_t _color = 0xffffff;
};

}  // namespace ossel
