#include "utils/DisplayUtils.h"

#include "platform/BitmapPainter.h"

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

BitmapData DisplayUtils::createThumb(const BitmapData& bitmap, int width, int height, const std::string& align,
                                     bool smoothing) {
  constexpr std::uint32_t OPAQUE_BLACK = 0xFF000000;
  if (width <= 0 || height <= 0) return {};
  const FitTransform fit = fitIntoRect(bitmap.width, bitmap.height, Rectangle{0, 0, static_cast<double>(width),
                                                                              static_cast<double>(height)},
                                       align);
  return BitmapPainter::drawScaled(bitmap, width, height, OPAQUE_BLACK, fit.scale, fit.tx, fit.ty, smoothing);
}

}  // namespace ossel
