/*
 * Runs a filter once over a copy of a texture's pixels and wraps the outcome in a new texture,
 * either at once or on a background thread. Both ways end in the same helper, so they share its
 * format and scale handling.
 */
#include "platform/display/FilteredTexture.h"

#include <QImage>

#include "platform/BackgroundWork.h"
#include "platform/RunLoop.h"
#include "platform/display/Filter.h"
#include "platform/display/Texture.h"

namespace ossel {

namespace {

std::shared_ptr<Texture> filtered(const QImage& region, double scale, const Filter& filter) {
  // Filters expect premultiplied ARGB32. No padding is added here, so the size stays that of the
  // region.
  QImage image = region.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  filter.apply(image, scale);
  return std::make_shared<Texture>(std::make_shared<const QImage>(std::move(image)), scale);
}

}  // namespace

std::shared_ptr<Texture> FilteredTexture::make(const Texture& texture, const Filter& filter) {
  if (texture.isDisposed()) return nullptr;
  return filtered(texture.toImage(), texture.scale(), filter);
}

void FilteredTexture::makeInBackground(const Texture& texture, std::shared_ptr<const Filter> filter, Done done) {
  if (texture.isDisposed() || !filter) {
    // Posting keeps the promise that `done` never runs inside this call, even when there is no
    // work.
    RunLoop::current().post([done = std::move(done)] { done(nullptr); });
    return;
  }
  // A shared handle to the pixels (QImage copies are shared and never written here).
  const QImage pixels = texture.image();
  const QRect region(static_cast<int>(texture.region().x), static_cast<int>(texture.region().y),
                     texture.nativeWidth(), texture.nativeHeight());
  const double scale = texture.scale();
  // The task captures values and a shared filter but not the texture, which may be gone by the
  // time it runs. Cropping happens inside the task, which spares the calling thread that copy.
  BackgroundWork::run<std::shared_ptr<Texture>>(
      [pixels, region, scale, filter] { return filtered(pixels.copy(region), scale, *filter); }, std::move(done));
}

}  // namespace ossel
