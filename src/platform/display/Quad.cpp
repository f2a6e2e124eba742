/*
 * Fills a rectangle from the local origin with one opaque colour, leaving transparency to the
 * context's alpha. Setters that change nothing return early, so they do not invalidate the
 * content.
 */
#include "platform/display/Quad.h"

#include <QPainter>

#include "platform/display/RenderContext.h"

namespace ossel {

Quad::Quad(double width, double height, std::uint32_t color) : _width(width), _height(height), _color(color) {}

void Quad::setColor(std::uint32_t color) {
  if (color == _color) return;
  _color = color;
  invalidateContent();
}

void Quad::setSize(double width, double height) {
  if (width == _width && height == _height) return;
  _width = width;
  _height = height;
  invalidateContent();
}

Rectangle Quad::localBounds() const { return {0, 0, _width, _height}; }

void Quad::render(const RenderContext& context) {
  QPainter& painter = *context.painter;
  painter.setTransform(context.transform);
  painter.setOpacity(context.alpha);
  // The size stays in local units because the painter's transform does the scaling; the mask drops
  // the bits above 0xRRGGBB.
  painter.fillRect(QRectF(0, 0, _width, _height), QColor::fromRgb(_color & 0xffffff));
}

}  // namespace ossel
