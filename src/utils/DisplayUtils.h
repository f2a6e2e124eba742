#pragma once

#include <string>

#include "platform/BitmapData.h"
#include "platform/display/Rectangle.h"
#include "utils/Alignment.h"

namespace ossel {

// Picture-layout helpers shared by the thumbnail pipeline and the views.
class DisplayUtils {
 public:
  // A uniform scale, then a move.
  struct FitTransform {
    double scale = 1;
    double tx = 0;
    double ty = 0;
    bool operator==(const FitTransform&) const = default;
  };

  // Lays a source of w by h over the rectangle so that it covers it, anchored by an
  // alignment code; what falls outside the rectangle is cut off.
  static FitTransform fitIntoRect(double sourceWidth, double sourceHeight, const Rectangle& rect,
                                  const std::string& align = Alignment::MIDDLE);

  // A new opaque width x height bitmap, black where nothing is drawn, covered by the
  // bitmap scaled uniformly and placed by the alignment code (fitIntoRect). Empty
  // when a size is not positive.
  static BitmapData createThumb(const BitmapData& bitmap, int width, int height,
                                const std::string& align = Alignment::MIDDLE, bool smoothing = true);
};

}  // namespace ossel
