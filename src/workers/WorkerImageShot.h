#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "platform/BitmapPainter.h"
#include "platform/Point.h"
#include "platform/Value.h"

namespace ossel {

// getImageShot: the two pictures of a tutorial overlay, made from a snapshot of the
// stage. The snapshot is scaled to the stage's size and a hole is cut where the
// tutorial points; an opaque black layer gets the same hole. The hole is the
// request's rectangle, a decagon about the wheel (the wheel tutorial) or a triangle
// from just left of the wheel's centre (the slice tutorials). The answer also says
// where the tooltip hangs (toolTipPoint).
class WorkerImageShot {
 public:
  // No stage or snapshot side is longer than this.
  static constexpr int MAX_SIDE = 8192;
  // Nor does either picture hold more pixels than this.
  static constexpr std::size_t MAX_PIXELS = 40'000'000;
  static constexpr double DECAGON_RADIUS_FACTOR = 0.97;
  static constexpr double DECAGON_STROKE = 10;
  static constexpr double TRIANGLE_STROKE = 1;

  // Arguments: the serialised request, the snapshot's width and height in device
  // pixels, and its pixels (4 bytes each: alpha, red, green, blue). The answer is
  // one serialised object, or null when the request cannot be served.
  static Value getImageShot(const Value& arguments);

  struct Shape {
    std::optional<BitmapPainter::Hole> hole;
    Point toolTipPoint;
  };
  // The hole and tooltip anchor for the request's tutorial; null when the request
  // lacks what its shape needs.
  static std::optional<Shape> shapeFor(const Value& request);
};

}  // namespace ossel
