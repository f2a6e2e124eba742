/*
 * Builds a shadow from the image's own alpha: the shape is drawn shifted, recoloured, blurred and
 * laid beneath the original. Each setter reports a change, even for an equal value, so that cached
 * results are redrawn.
 */
#include "platform/display/DropShadowFilter.h"

#include <cmath>

#include <QImage>
#include <QPainter>

#include "platform/display/BlurFilter.h"

namespace ossel {

DropShadowFilter::DropShadowFilter(double distance, double angle, std::uint32_t color, double alpha, double blur)
    : _distance(distance), _angle(angle), _color(color), _alpha(alpha), _blur(blur) {}

void DropShadowFilter::setDistance(double distance) { _distance = distance; changed(); }
void DropShadowFilter::setAngle(double angle) { _angle = angle; changed(); }
void DropShadowFilter::setColor(std::uint32_t color) { _color = color; changed(); }
void DropShadowFilter::setAlpha(double alpha) { _alpha = alpha; changed(); }
void DropShadowFilter::setBlur(double blur) { _blur = blur; changed(); }

// The full distance is reserved on each side, whatever the angle. With a distance of 4 and a blur
// of 4 this gives 4 + 6 = 10 points.
double DropShadowFilter::padding() const { return std::ceil(std::abs(_distance) + _blur * 1.5); }

void DropShadowFilter::apply(QImage& image, double resolution) const {
  QImage shadow(image.size(), QImage::Format_ARGB32_Premultiplied);
  shadow.fill(Qt::transparent);
  {
    QPainter painter(&shadow);
    painter.drawImage(QPointF(std::cos(_angle) * _distance * resolution, std::sin(_angle) * _distance * resolution),
                      image);
    // SourceIn keeps the alpha already drawn and replaces only the colour. The block ends the
    // painter before the blur works on the pixels.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(shadow.rect(), QColor::fromRgb(_color & 0xffffff));
  }
  BlurFilter::blurImage(shadow, _blur * resolution, _blur * resolution);
  QImage result(image.size(), QImage::Format_ARGB32_Premultiplied);
  result.fill(Qt::transparent);
  QPainter painter(&result);
  painter.setOpacity(std::clamp(_alpha, 0.0, 1.0));
  painter.drawImage(0, 0, shadow);
  painter.setOpacity(1);
  painter.drawImage(0, 0, image);
  // The painter must let go of the image before it is moved out.
  painter.end();
  image = std::move(result);
}

}  // namespace ossel
