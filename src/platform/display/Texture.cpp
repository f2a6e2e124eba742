#include "platform/display/Texture.h"

#include <algorithm>
#include <cmath>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

namespace ossel {

namespace {

constexpr QImage::Format kFormat = QImage::Format_ARGB32_Premultiplied;

std::shared_ptr<Texture> fromSvgRenderer(QSvgRenderer& renderer, double scale) {
  if (!renderer.isValid()) return nullptr;
  // defaultSize() cuts sizes to whole pixels; the view box keeps sizes such as 70.5
  // when it is the picture's own size.
  const QSizeF rounded = renderer.defaultSize();
  const QSizeF exact = renderer.viewBoxF().size();
  const bool exactMatches = std::abs(exact.width() - rounded.width()) < 1 &&
                            std::abs(exact.height() - rounded.height()) < 1;
  const QSizeF size = exactMatches ? exact : QSizeF(rounded);
  const int w = std::max(1, static_cast<int>(std::ceil(size.width() * scale)));
  const int h = std::max(1, static_cast<int>(std::ceil(size.height() * scale)));
  QImage image(w, h, kFormat);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  const QRectF frame(0, 0, size.width() * scale, size.height() * scale);
  renderer.render(&painter, frame);
  painter.end();
  return std::make_shared<Texture>(std::make_shared<const QImage>(std::move(image)), scale,
                                   Rectangle{0, 0, frame.width(), frame.height()});
}

}  // namespace

Texture::Texture(std::shared_ptr<const QImage> image, double scale, Rectangle region)
    : _image(std::move(image)), _scale(scale > 0 ? scale : 1), _region(region) {
  if (_image && _region.isEmpty()) _region = {0, 0, double(_image->width()), double(_image->height())};
}

Texture::~Texture() = default;

std::shared_ptr<Texture> Texture::fromImage(const QImage& image, double scale) {
  if (image.isNull()) return nullptr;
  return std::make_shared<Texture>(std::make_shared<const QImage>(image.convertToFormat(kFormat)), scale);
}

std::shared_ptr<Texture> Texture::fromSvg(const std::string& path, double scale) {
  QSvgRenderer renderer(QString::fromStdString(path));
  return fromSvgRenderer(renderer, scale);
}

std::shared_ptr<Texture> Texture::fromSvgData(const std::string& svg, double scale) {
  QSvgRenderer renderer(QByteArray::fromStdString(svg));
  return fromSvgRenderer(renderer, scale);
}

std::shared_ptr<Texture> Texture::fromPng(const std::string& path, double scale) {
  QImage image(QString::fromStdString(path));
  return fromImage(image, scale);
}

std::shared_ptr<Texture> Texture::fromPngData(const Bytes& data, double scale) {
  QImage image;
  if (!image.loadFromData(data.data(), static_cast<int>(data.size()))) return nullptr;
  return fromImage(image, scale);
}

std::shared_ptr<Texture> Texture::fromArgbPixels(int width, int height, const Bytes& argb, double scale) {
  if (width <= 0 || height <= 0) return nullptr;
  if (argb.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) return nullptr;
  QImage image(width, height, QImage::Format_ARGB32);
  const std::uint8_t* source = argb.data();
  for (int row = 0; row < height; ++row) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(row));
    for (int column = 0; column < width; ++column, source += 4)
      line[column] = qRgba(source[1], source[2], source[3], source[0]);
  }
  // Kept unpremultiplied so the pixels read back exactly as given.
  return std::make_shared<Texture>(std::make_shared<const QImage>(std::move(image)), scale);
}

std::shared_ptr<Texture> Texture::fromColor(double width, double height, std::uint32_t argb, double scale) {
  const int w = std::max(1, static_cast<int>(std::lround(width * scale)));
  const int h = std::max(1, static_cast<int>(std::lround(height * scale)));
  QImage image(w, h, QImage::Format_ARGB32);
  image.fill(QColor::fromRgba(argb));
  return fromImage(image, scale);
}

std::shared_ptr<Texture> Texture::fromTexture(const std::shared_ptr<Texture>& parent, const Rectangle& regionInPoints) {
  if (!parent || parent->isDisposed()) return nullptr;
  const Rectangle& base = parent->_region;
  const double s = parent->_scale;
  Rectangle region{base.x + regionInPoints.x * s, base.y + regionInPoints.y * s, regionInPoints.width * s,
                   regionInPoints.height * s};
  // Keep the region inside the parent's.
  region.x = std::clamp(region.x, base.x, base.right());
  region.y = std::clamp(region.y, base.y, base.bottom());
  region.width = std::clamp(region.width, 0.0, base.right() - region.x);
  region.height = std::clamp(region.height, 0.0, base.bottom() - region.y);
  if (region.isEmpty()) return nullptr;
  return std::make_shared<Texture>(parent->_image, s, region);
}

double Texture::width() const { return _image ? _region.width / _scale : 0; }
double Texture::height() const { return _image ? _region.height / _scale : 0; }
int Texture::nativeWidth() const { return _image ? static_cast<int>(std::lround(_region.width)) : 0; }
int Texture::nativeHeight() const { return _image ? static_cast<int>(std::lround(_region.height)) : 0; }

const QImage& Texture::image() const {
  static const QImage empty;
  return _image ? *_image : empty;
}

QImage Texture::toImage() const {
  if (!_image) return {};
  return _image->copy(static_cast<int>(_region.x), static_cast<int>(_region.y), nativeWidth(), nativeHeight());
}

Bytes Texture::toArgbPixels() const {
  const QImage image = toImage().convertToFormat(QImage::Format_ARGB32);
  Bytes bytes(static_cast<std::size_t>(image.width()) * static_cast<std::size_t>(image.height()) * 4);
  std::uint8_t* out = bytes.data();
  for (int row = 0; row < image.height(); ++row) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(row));
    for (int column = 0; column < image.width(); ++column, out += 4) {
      const QRgb pixel = line[column];
      out[0] = static_cast<std::uint8_t>(qAlpha(pixel));
      out[1] = static_cast<std::uint8_t>(qRed(pixel));
      out[2] = static_cast<std::uint8_t>(qGreen(pixel));
      out[3] = static_cast<std::uint8_t>(qBlue(pixel));
    }
  }
  return bytes;
}

Bytes Texture::toPng(int compression) const {
  QByteArray data;
  QBuffer buffer(&data);
  buffer.open(QIODevice::WriteOnly);
  const int quality = 100 - std::clamp(compression, 0, 9) * 100 / 9;
  toImage().save(&buffer, "PNG", quality);
  return Bytes(data.begin(), data.end());
}

void Texture::dispose() { _image.reset(); }

}  // namespace ossel
