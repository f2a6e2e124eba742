#pragma once

#include "platform/display/Filter.h"

namespace ossel {

// A filter that changes nothing: the object is drawn once into an offscreen image and
// that image is reused, moved, turned and scaled with the object, until the object or
// a descendant changes. Cheap for a group that only moves (a turning wheel of labels).
// Drawn turned, the picture is sampled at the nearest pixel, the raster engine's fast
// path, which suits a picture in motion; keep it for the time of the motion.
class BitmapCacheFilter : public Filter {
 public:
  [[nodiscard]] double padding() const override { return 1; }
  void apply(QImage& /*image*/, double /*resolution*/) const override {}
  [[nodiscard]] bool smoothsCachedImage() const override { return false; }
};

}  // namespace ossel
