/*
 * Draws a texture's raster under the context's transform, directly when the colour is white and
 * through a freshly tinted copy otherwise. The setters ignore an unchanged value and otherwise
 * invalidate the content. A null texture is allowed: it has empty bounds and draws nothing.
 */
#include "platform/display/Image.h"

#include <QImage>
#include <QPainter>

#include "platform/display/RenderContext.h"

namespace ossel {

namespace {

// The texture's pixels multiplied by a colour (white leaves them as they are).
QImage tinted(const QImage& source, const QRect& region, std::uint32_t color) {
  // Only the region is copied, so the result starts at (0, 0) whatever the region's offset;
  // render() therefore passes the tint's own rectangle as the source.
  QImage result = source.copy(region).convertToFormat(QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&result);
  painter.setCompositionMode(QPainter::CompositionMode_Multiply);
  painter.fillRect(result.rect(), QColor::fromRgb(color & 0xffffff));
  // Multiplying by an opaque colour makes clear pixels opaque too. DestinationIn scales the result
  // by the source's alpha again, so a half-transparent white pixel tinted red ends as
  // half-transparent red.
  painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
  painter.drawImage(0, 0, source.copy(region));
  return result;
}

}  // namespace

Image::Image(std::shared_ptr<Texture> texture) : _texture(std::move(texture)) {}

void Image::setTexture(std::shared_ptr<Texture> texture) {
  if (texture == _texture) return;
  _texture = std::move(texture);
  invalidateContent();
}

void Image::setSmoothing(bool smoothing) {
  if (smoothing == _smoothing) return;
  _smoothing = smoothing;
  invalidateContent();
}

void Image::setColor(std::uint32_t color) {
  if (color == _color) return;
  _color = color;
  invalidateContent();
}

Rectangle Image::localBounds() const {
  if (!_texture) return {};
  return {0, 0, _texture->width(), _texture->height()};
}

void Image::render(const RenderContext& context) {
  if (!_texture || _texture->isDisposed()) return;
  QPainter& painter = *context.painter;
  painter.setOpacity(context.alpha);
  const Texture::Raster raster = _texture->rasterFor(context.deviceScale);
  const QRectF region(raster.region.x, raster.region.y, raster.region.width, raster.region.height);
  // White would change nothing, so the extra copy is skipped; the mask ignores the top byte.
  if ((_color & 0xffffff) == 0xffffff) {
    // Only a picture that is scaled or turned (not copied 1:1) gains from knowing its
    // edges are clear.
    const bool resampled = context.transform.type() > QTransform::TxTranslate;
    const bool clearEdges = resampled && _smoothing && _texture->hasClearEdgesFor(context.deviceScale);
    drawImageMapped(painter, context.transform, *raster.image, region, raster.scale, _smoothing, clearEdges);
    return;
  }
  const QImage tint = tinted(*raster.image, region.toRect(), _color);
  drawImageMapped(painter, context.transform, tint, QRectF(tint.rect()), raster.scale, _smoothing);
}

}  // namespace ossel
