#pragma once

#include <cstdint>

#include "platform/Signal.h"

class QImage;

namespace ossel {

// An effect drawn over an object's rendered pixels. The object is drawn into an
// offscreen image with padding() points of room on each side, apply() changes that
// image, and the result is cached until the object or a descendant changes.
class Filter {
 public:
  virtual ~Filter() = default;
  // Room needed around the content, in points.
  [[nodiscard]] virtual double padding() const = 0;
  // `image` is premultiplied ARGB32 at `resolution` pixels per point.
  virtual void apply(QImage& image, double resolution) const = 0;
  // Whether the cached image is sampled smoothly when it is drawn turned or scaled.
  [[nodiscard]] virtual bool smoothsCachedImage() const { return true; }
  // Bumped by every setter so cached results are redrawn.
  [[nodiscard]] std::uint64_t version() const { return _version; }
  // Dispatched by every setter; the objects using the filter redraw.
  Signal<> onChange;

 protected:
  void changed() {
    ++_version;
    onChange.dispatch();
  }

 private:
  std::uint64_t _version = 0;
};

}  // namespace ossel
