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
  // The coverage (0 to 255 a pixel, rows from the top) of a mask that is the
  // width x height rectangle together with the hole's path, filled under the
  // even-odd rule and anti-aliased: 255 where the mask covers, 0 inside the hole.
  // Without a hole, or with a hole of no area, everything is covered.
  static std::vector<std::uint8_t> maskCoverage(int width, int height, const std::optional<Hole>& hole);

  // `source` scaled by `factor` on both axes to the nearest pixel into a width x
  // height bitmap; rows and columns the scaled source does not reach stay
  // transparent.
  static BitmapData scaledNearest(const BitmapData& source, int width, int height, double factor);
};

}  // namespace ossel
