/*
 * Builds a halo by recolouring a copy of the picture through its own alpha, blurring it, and
 * painting it beneath the untouched original. Each setter stores its value and then calls
 * changed().
 */
#include "platform/display/GlowFilter.h"

#include <algorithm>
#include <cmath>

#include <QImage>
#include <QPainter>

#include "platform/display/BlurFilter.h"

namespace ossel {

GlowFilter::GlowFilter(std::uint32_t color, double alpha, double blur, double strength)
    : _color(color), _alpha(alpha), _blur(blur), _strength(strength) {}

void GlowFilter::setColor(std::uint32_t color) { _color = color; changed(); }
void GlowFilter::setAlpha(double alpha) { _alpha = alpha; changed(); }
void GlowFilter::setBlur(double blur) { _blur = blur; changed(); }
void GlowFilter::setStrength(double strength) { _strength = strength; changed(); }

// Not multiplied by the resolution, unlike the blur in apply(); a blur of 6 gives 9.
double GlowFilter::padding() const { return std::ceil(_blur * 1.5); }

void GlowFilter::apply(QImage& image, double resolution) const {
  QImage glow = image.copy();
  {
    QPainter painter(&glow);
    // SourceIn keeps the copy's alpha and replaces its colour, so the fill takes the object's
    // shape instead of covering the whole rectangle.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(glow.rect(), QColor::fromRgb(_color & 0xffffff));
  }
  BlurFilter::blurImage(glow, _blur * resolution, _blur * resolution);
  QImage result(image.size(), QImage::Format_ARGB32_Premultiplied);
  result.fill(Qt::transparent);
  QPainter painter(&result);
  // Strength above 1 draws the halo several times to thicken it.
  const double total = std::max(0.0, _strength) * std::clamp(_alpha, 0.0, 1.0);
  // A total of 2.5 paints at opacity 1, 1 and 0.5; a total of 0 leaves only the original.
  for (double left = total; left > 0; left -= 1) {
    painter.setOpacity(std::min(1.0, left));
    painter.drawImage(0, 0, glow);
  }
  painter.setOpacity(1);
  painter.drawImage(0, 0, image);
  painter.end();
  image = std::move(result);
}

}  // namespace ossel
