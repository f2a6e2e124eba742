#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/BitmapData.h"
#include "platform/Point.h"

namespace ossel {

// Drawing on plain ARGB bitmaps (0xAARRGGBB, not premultiplied): scaled copies and
// masks cut out of a picture. Safe on any thread.
class BitmapPainter {
 public:
  // A new width x height bitmap filled with `background`, with `source` drawn on it
  // scaled uniformly by `scale` and moved by (tx, ty); what falls outside is cut off.
  // Empty when the sizes are not positive or the memory cannot be had.
  static BitmapData drawScaled(const BitmapData& source, int width, int height, std::uint32_t background,
                               double scale, double tx, double ty, bool smoothing);

  // Copies `source` into `target` at (x, y), replacing the pixels there (no blending);
  // the part outside the target is left out.
  static void copyPixels(BitmapData& target, const BitmapData& source, int x, int y);

  // One sub-path cut out of a mask that covers the whole bitmap.
  struct Hole {
    std::vector<Point> points;  // in the bitmap's pixels
    bool closed = true;         // false: the fill closes it, the stroke does not
    double strokeWidth = 0;     // a stroke along the path that stays covered
  };
  // The source's colours under an alpha that is opaque where the mask covers and
  // transparent inside the hole; anti-aliased along its edges. The mask is the
  // bitmap's whole rectangle together with the hole's path, filled under the
  // even-odd rule. Without a hole, or with a hole of no area, the whole bitmap stays
  // opaque.
  static BitmapData cutHole(const BitmapData& source, const std::optional<Hole>& hole);
};

}  // namespace ossel
