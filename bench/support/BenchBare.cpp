/*
 * Flattens a display tree into a list of pictures and paints that list with QPainter. picturesOf
 * starts the walk at the root's children, and collect hands transform, opacity and clip down as
 * arguments, so a picture in the list no longer depends on the tree. draw then needs only the
 * list, whose order decides what covers what.
 */
#include "BenchBare.h"

#include <QPainter>

#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/Image.h"
#include "platform/display/Texture.h"

namespace ossel {
namespace {

QTransform toQTransform(const Matrix& matrix) {
  return QTransform(matrix.a, matrix.b, matrix.c, matrix.d, matrix.tx, matrix.ty);
}

void collect(const DisplayObject& object, const QTransform& parentToFrame, double alpha, const QRectF& clip,
             double density, std::vector<BarePicture>& out) {
  if (!object.visible() || object.alpha() <= 0) return;
  // Qt applies the left factor first: the object's own matrix, then its parent's way to the frame.
  const QTransform toFrame = toQTransform(object.transformationMatrix()) * parentToFrame;
  const double opacity = alpha * object.alpha();
  if (const auto* image = dynamic_cast<const Image*>(&object)) {
    const auto& texture = image->texture();
    if (!texture || texture->isDisposed()) return;
    const Texture::Raster raster = texture->rasterFor(density);
    const QRectF source(raster.region.x, raster.region.y, raster.region.width, raster.region.height);
    // Dividing by the raster's scale comes first: 200 pixels at scale 2 span 100 units of the
    // image, which a density of 2 alone turns back into 200 frame pixels.
    const QTransform pixelsToFrame = QTransform::fromScale(1 / raster.scale, 1 / raster.scale) * toFrame;
    const QRectF onFrame = pixelsToFrame.mapRect(QRectF(0, 0, source.width(), source.height()));
    if (!onFrame.intersects(clip)) return;
    out.push_back({*raster.image, source, pixelsToFrame, clip, opacity});
    return;
  }
  const auto* container = dynamic_cast<const DisplayObjectContainer*>(&object);
  if (container == nullptr) return;
  QRectF inner = clip;
  if (const auto& rect = container->clipRect()) {
    // mapRect gives the upright bounding box, so a rotated clip widens to its enclosing rectangle;
    // intersecting keeps nested clips from growing past their ancestors'.
    inner = clip.intersected(toFrame.mapRect(QRectF(rect->x, rect->y, rect->width, rect->height)));
  }
  for (const auto& child : container->children()) collect(*child, toFrame, opacity, inner, density, out);
}

}  // namespace

std::vector<BarePicture> BenchBare::picturesOf(const DisplayObject& root, double density) {
  std::vector<BarePicture> pictures;
  const QTransform rootToFrame = toQTransform(root.getTransformationMatrix(nullptr)) * QTransform::fromScale(density, density);
  const auto* container = dynamic_cast<const DisplayObjectContainer*>(&root);
  const QRectF everything(-1e9, -1e9, 2e9, 2e9);
  if (container == nullptr) return pictures;
  for (const auto& child : container->children()) collect(*child, rootToFrame, root.alpha(), everything, density, pictures);
  return pictures;
}

void BenchBare::draw(QImage& frame, const std::vector<BarePicture>& pictures) {
  QPainter painter(&frame);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  for (const BarePicture& picture : pictures) {
    painter.setClipRect(picture.clip.intersected(QRectF(frame.rect())));
    painter.setOpacity(picture.opacity);
    painter.setTransform(picture.toFrame);
    // The target has the source's own pixel size, since toFrame already holds all the scaling.
    painter.drawImage(QRectF(0, 0, picture.source.width(), picture.source.height()), picture.image, picture.source);
  }
}

}  // namespace ossel
