#include "platform/display/BlurFilter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include <QImage>

namespace ossel {

namespace {

// floor(sum / window) for every sum a box of 8-bit channels can reach.
std::vector<std::uint8_t> quotients(int window) {
  std::vector<std::uint8_t> table(static_cast<std::size_t>(255 * window + 1));
  for (std::size_t sum = 0; sum < table.size(); ++sum) table[sum] = static_cast<std::uint8_t>(sum / window);
  return table;
}

inline std::uint32_t packed(const std::uint32_t* sum, const std::uint8_t* quotient) {
  return static_cast<std::uint32_t>(quotient[sum[0]]) | static_cast<std::uint32_t>(quotient[sum[1]]) << 8 |
         static_cast<std::uint32_t>(quotient[sum[2]]) << 16 | static_cast<std::uint32_t>(quotient[sum[3]]) << 24;
}

inline void add(std::uint32_t* sum, std::uint32_t p) {
  sum[0] += p & 0xff;
  sum[1] += (p >> 8) & 0xff;
  sum[2] += (p >> 16) & 0xff;
  sum[3] += p >> 24;
}

inline void subtract(std::uint32_t* sum, std::uint32_t p) {
  sum[0] -= p & 0xff;
  sum[1] -= (p >> 8) & 0xff;
  sum[2] -= (p >> 16) & 0xff;
  sum[3] -= p >> 24;
}

// One box pass of radius r along a row of premultiplied pixels (4 channels, each
// the floor of its window's mean, nothing beyond the ends); `out` must not be `in`.
void boxBlurRow(const std::uint32_t* in, std::uint32_t* out, int length, int r, const std::uint8_t* quotient) {
  std::uint32_t sum[4] = {0, 0, 0, 0};
  for (int i = 0; i <= r && i < length; ++i) add(sum, in[i]);
  for (int i = 0; i < length; ++i) {
    out[i] = packed(sum, quotient);
    if (i + r + 1 < length) add(sum, in[i + r + 1]);
    if (i - r >= 0) subtract(sum, in[i - r]);
  }
}

// The same pass down every column at once, row after row, so that the pixels are
// read in the order they lie in memory. `rows` is a copy of the image's rows.
void boxBlurColumns(const std::vector<std::uint32_t>& rows, std::uint32_t* pixels, int stride, int width, int height,
                    int r, const std::uint8_t* quotient, std::vector<std::uint32_t>& sums) {
  sums.assign(static_cast<std::size_t>(width) * 4, 0);
  const auto row = [&](int index) { return rows.data() + static_cast<std::ptrdiff_t>(index) * width; };
  for (int i = 0; i <= r && i < height; ++i) {
    const std::uint32_t* line = row(i);
    for (int x = 0; x < width; ++x) add(&sums[4 * x], line[x]);
  }
  for (int i = 0; i < height; ++i) {
    std::uint32_t* out = pixels + static_cast<std::ptrdiff_t>(i) * stride;
    for (int x = 0; x < width; ++x) out[x] = packed(&sums[4 * x], quotient);
    if (i + r + 1 < height) {
      const std::uint32_t* entering = row(i + r + 1);
      for (int x = 0; x < width; ++x) add(&sums[4 * x], entering[x]);
    }
    if (i - r >= 0) {
      const std::uint32_t* leaving = row(i - r);
      for (int x = 0; x < width; ++x) subtract(&sums[4 * x], leaving[x]);
    }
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
  const std::vector<std::uint8_t> quotientX = quotients(2 * rx + 1);
  const std::vector<std::uint8_t> quotientY = quotients(2 * ry + 1);
  std::vector<std::uint32_t> scratch(static_cast<std::size_t>(w));
  std::vector<std::uint32_t> rows;
  std::vector<std::uint32_t> sums;
  for (int pass = 0; pass < 3; ++pass) {
    if (rx > 0) {
      for (int row = 0; row < h; ++row) {
        std::uint32_t* line = pixels + static_cast<std::ptrdiff_t>(row) * stride;
        boxBlurRow(line, scratch.data(), w, rx, quotientX.data());
        std::copy(scratch.begin(), scratch.end(), line);
      }
    }
    if (ry > 0) {
      rows.resize(static_cast<std::size_t>(w) * h);
      for (int row = 0; row < h; ++row) {
        const std::uint32_t* line = pixels + static_cast<std::ptrdiff_t>(row) * stride;
        std::copy(line, line + w, rows.data() + static_cast<std::ptrdiff_t>(row) * w);
      }
      boxBlurColumns(rows, pixels, stride, w, h, ry, quotientY.data(), sums);
    }
  }
}

}  // namespace ossel
