#include "utils/DisplayUtils.h"

namespace ossel {

DisplayUtils::FitTransform DisplayUtils::fitIntoRect(double sourceWidth, double sourceHeight,
                                                     const Rectangle& rect,
                                                     const std::string& align) {
  if (sourceWidth <= 0 || sourceHeight <= 0 || rect.height <= 0) return {1, rect.x, rect.y};
  const bool widerThanRect = sourceWidth / sourceHeight >= rect.width / rect.height;
  const double scale = widerThanRect ? rect.height / sourceHeight : rect.width / sourceWidth;
  const double dx = Alignment::horizontalFactor(align) * (sourceWidth * scale - rect.width);
  const double dy = Alignment::verticalFactor(align) * (sourceHeight * scale - rect.height);
  return {scale, rect.x - dx, rect.y - dy};
}

}  // namespace ossel
