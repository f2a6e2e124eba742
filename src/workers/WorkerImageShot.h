#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "platform/BitmapPainter.h"
#include "platform/Point.h"
#include "platform/SharedPixels.h"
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

  // The answer: one serialised object (the pictures' sizes and the request's data
  // with the tooltip's anchor) and the two pictures, which go back as shared pixels
  // (straight alpha).
  struct Answer {
    Value description;
    SharedPixels shot;
    SharedPixels layer;
  };

  // Arguments: the serialised request, the snapshot's width and height in device
  // pixels, and the snapshot itself as shared pixels, taken while the message is
  // delivered. Nothing when the request cannot be served.
  static std::optional<Answer> getImageShot(const Value& arguments);
  // The cut-out of a snapshot for a request (the request's object, read).
  static std::optional<Answer> cutOut(const Value& request, const SharedPixels& snapshot);

  struct Shape {
    std::optional<BitmapPainter::Hole> hole;
    Point toolTipPoint;
  };
  // The hole and tooltip anchor for the request's tutorial; null when the request
  // lacks what its shape needs.
  static std::optional<Shape> shapeFor(const Value& request);
};

}  // namespace ossel
