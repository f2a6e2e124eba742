// The blur reads and writes its pixels in memory order; it must give exactly what a
// plain box blur gives: three passes of a box of half the radius across and down,
// each channel the floor of its window's mean, nothing beyond the picture's edges.
#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "platform/RunLoop.h"
#include "platform/display/BlurFilter.h"
#include "platform/display/FilteredTexture.h"
#include "platform/display/Texture.h"

namespace ossel {
namespace {

// Takes the mean per packed 8-bit channel, floored by integer division. The divisor stays the full
// window width even where the window hangs over an end, so places outside the line count as zero
// and edges darken: a line holding one pixel of channel value 200 gives 200 / 3 = 66 at r = 1.
std::uint32_t boxMean(const std::vector<std::uint32_t>& line, int at, int r) {
  std::uint32_t result = 0;
  for (int channel = 0; channel < 4; ++channel) {
    std::uint32_t sum = 0;
    for (int i = at - r; i <= at + r; ++i) {
      if (i >= 0 && i < static_cast<int>(line.size())) sum += (line[i] >> (8 * channel)) & 0xff;
    }
    result |= (sum / (2 * r + 1)) << (8 * channel);
  }
  return result;
}

// The reference: the box blur written the obvious way.
QImage referenceBlur(QImage image, double radiusX, double radiusY) {
  // The box reaches half the radius to either side, and lround takes halves away from zero: radius
  // 3 gives 2, 2.5 gives 1, 9 gives 5. A result of 0 leaves that axis untouched.
  const int rx = static_cast<int>(std::lround(radiusX / 2));
  const int ry = static_cast<int>(std::lround(radiusY / 2));
  const int w = image.width();
  const int h = image.height();
  // scanLine on a non-const QImage detaches it from shared data, so writing through this reference
  // changes the by-value parameter and not the caller's picture.
  const auto pixel = [&](int x, int y) -> std::uint32_t& {
    return reinterpret_cast<std::uint32_t*>(image.scanLine(y))[x];
  };
  for (int pass = 0; pass < 3; ++pass) {
    if (rx > 0) {
      for (int y = 0; y < h; ++y) {
        // The line is copied out first because the results go back into the same pixels; reading
        // them in place would mix already blurred neighbours into later means.
        std::vector<std::uint32_t> line(w);
        for (int x = 0; x < w; ++x) line[x] = pixel(x, y);
        for (int x = 0; x < w; ++x) pixel(x, y) = boxMean(line, x, rx);
      }
    }
    if (ry > 0) {
      for (int x = 0; x < w; ++x) {
        std::vector<std::uint32_t> line(h);
        for (int y = 0; y < h; ++y) line[y] = pixel(x, y);
        for (int y = 0; y < h; ++y) pixel(x, y) = boxMean(line, y, ry);
      }
    }
  }
  return image;
}

// Fills a premultiplied picture, where no colour channel may exceed its alpha; hence the modulus
// alpha + 1, which is also never zero. A fixed seed makes a failing case repeatable.
QImage noise(int width, int height, unsigned seed) {
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  std::mt19937 random(seed);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const int alpha = static_cast<int>(random() % 256);
      const auto channel = [&] { return static_cast<int>(random() % (alpha + 1)); };
      image.setPixel(x, y, qRgba(channel(), channel(), channel(), alpha));
    }
  }
  return image;
}

TEST(BlurFilterTest, GivesExactlyThePlainBoxBlur) {
  struct Case {
    int width;
    int height;
    double radiusX;
    double radiusY;
  };
  // Besides ordinary sizes, the cases cover a zero radius on either axis and windows wider than
  // the picture: at 3x2 with radius 20 the window is 21 pixels.
  const Case cases[] = {{37, 23, 3, 3}, {40, 31, 6, 10}, {5, 60, 12, 0}, {60, 4, 0, 9},
                        {1, 1, 4, 4},   {3, 2, 20, 20},  {64, 48, 1, 1}, {17, 9, 15, 2.5}};
  unsigned seed = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    const QImage picture = noise(c.width, c.height, seed++);
    QImage blurred = picture;
    BlurFilter::blurImage(blurred, c.radiusX, c.radiusY);
    EXPECT_EQ(blurred, referenceBlur(picture, c.radiusX, c.radiusY));
  }
}

TEST(FilteredTextureTest, AppliesTheFilterOnceAtTheTexturesScaleHereOrInTheBackground) {
  const QImage picture = noise(30, 20, 7);
  const auto texture = std::make_shared<Texture>(std::make_shared<const QImage>(picture), 2);
  const auto blur = std::make_shared<BlurFilter>(3, 3);
  QImage expected = picture;
  // The expected pixels come from one direct application at scale 2, the texture's scale, so a
  // second application or another scale would show as a difference.
  blur->apply(expected, 2);

  const auto now = FilteredTexture::make(*texture, *blur);
  ASSERT_TRUE(now);
  EXPECT_EQ(now->toImage(), expected);
  EXPECT_DOUBLE_EQ(now->scale(), 2);

  std::shared_ptr<Texture> later;
  bool done = false;
  FilteredTexture::makeInBackground(*texture, blur, [&](std::shared_ptr<Texture> result) {
    later = std::move(result);
    done = true;
  });
  texture->dispose();  // the work has its own hold on the pixels
  EXPECT_FALSE(done) << "never called back from inside the call";
  // The callback arrives through this thread's run loop, so the loop has to turn before the result
  // can be checked; ten seconds bounds the wait.
  ASSERT_TRUE(RunLoop::current().runUntil([&] { return done; }, std::chrono::seconds(10)));
  ASSERT_TRUE(later);
  EXPECT_EQ(later->toImage(), expected);

  done = false;
  FilteredTexture::makeInBackground(*texture, blur, [&](std::shared_ptr<Texture> result) {
    done = true;
    EXPECT_FALSE(result) << "a disposed texture has nothing to filter";
  });
  EXPECT_FALSE(done);
  EXPECT_TRUE(RunLoop::current().runUntil([&] { return done; }, std::chrono::seconds(10)));
}

}  // namespace
}  // namespace ossel
