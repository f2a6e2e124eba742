#include "platform/display/BlurFilter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include <QImage>

namespace ossel {

namespace {

// One box-blur pass along a line of premultiplied pixels (4 channels), radius r.
void boxBlurLine(const std::uint32_t* in, std::uint32_t* out, int length, int stride, int r) {
  if (r <= 0 || length <= 0) {
    for (int i = 0; i < length; ++i) out[i * stride] = in[i * stride];
    return;
  }
  const int window = 2 * r + 1;
  std::uint32_t sum[4] = {0, 0, 0, 0};
  auto add = [&sum](std::uint32_t p, int sign) {
    for (int c = 0; c < 4; ++c) sum[c] += static_cast<std::uint32_t>(sign) * ((p >> (c * 8)) & 0xff);
  };
  auto at = [&](int i) -> std::uint32_t { return (i < 0 || i >= length) ? 0u : in[i * stride]; };
  for (int i = -r; i <= r; ++i) add(at(i), 1);
  for (int i = 0; i < length; ++i) {
    std::uint32_t p = 0;
    for (int c = 0; c < 4; ++c) p |= ((sum[c] / window) & 0xff) << (c * 8);
    out[i * stride] = p;
    add(at(i + r + 1), 1);
    add(at(i - r), -1);
  }
}

}  // namespace

BlurFilter::BlurFilter(double blurX, double blurY) : _blurX(blurX), _blurY(blurY) {}

void BlurFilter::setBlur(double blurX, double blurY) {
  _blurX = blurX;
  _blurY = blurY;
  changed();
}

double BlurFilter::padding() const { return std::ceil(std::max(_blurX, _blurY) * 1.5); }

void BlurFilter::apply(QImage& image, double resolution) const {
  blurImage(image, _blurX * resolution, _blurY * resolution);
}

void BlurFilter::blurImage(QImage& image, double radiusX, double radiusY) {
  if (image.format() != QImage::Format_ARGB32_Premultiplied)
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  const int w = image.width();
  const int h = image.height();
  if (w == 0 || h == 0) return;
  // Three box passes of a third of the radius approximate a Gaussian.
  const int rx = std::max(0, static_cast<int>(std::lround(radiusX / 2)));
  const int ry = std::max(0, static_cast<int>(std::lround(radiusY / 2)));
  const int stride = static_cast<int>(image.bytesPerLine() / 4);
  auto* pixels = reinterpret_cast<std::uint32_t*>(image.bits());
  std::vector<std::uint32_t> scratch(static_cast<std::size_t>(std::max(w, h)));
  for (int pass = 0; pass < 3; ++pass) {
    if (rx > 0) {
      for (int row = 0; row < h; ++row) {
        std::uint32_t* line = pixels + static_cast<std::ptrdiff_t>(row) * stride;
        boxBlurLine(line, scratch.data(), w, 1, rx);
        std::copy(scratch.begin(), scratch.begin() + w, line);
      }
    }
    if (ry > 0) {
      std::vector<std::uint32_t> column(static_cast<std::size_t>(h));
      for (int col = 0; col < w; ++col) {
        for (int row = 0; row < h; ++row) column[row] = pixels[static_cast<std::ptrdiff_t>(row) * stride + col];
        boxBlurLine(column.data(), scratch.data(), h, 1, ry);
        for (int row = 0; row < h; ++row) pixels[static_cast<std::ptrdiff_t>(row) * stride + col] = scratch[row];
      }
    }
  }
}

}  // namespace ossel
