#pragma once

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QString>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "platform/display/Rectangle.h"

namespace ossel::test {

// The share (0 to 1) of the pixels of `box`, sampled every `step` pixels, for which
// `kind` holds. The box is in stage points, `scale` picture pixels to the point.
inline double shareIn(const QImage& image, const Rectangle& box, double scale, int step,
                      const std::function<bool(const QColor&)>& kind) {
  long matching = 0;
  long all = 0;
  for (int y = static_cast<int>(box.y * scale); y < static_cast<int>((box.y + box.height) * scale); y += step) {
    for (int x = static_cast<int>(box.x * scale); x < static_cast<int>((box.x + box.width) * scale); x += step) {
      ++all;
      if (kind(image.pixelColor(x, y))) ++matching;
    }
  }
  return all == 0 ? 0 : static_cast<double>(matching) / static_cast<double>(all);
}

// The whole picture as a box for shareIn().
inline Rectangle wholeOf(const QImage& image) {
  return {0, 0, static_cast<double>(image.width()), static_cast<double>(image.height())};
}

// The colour differs from `rgb` by less than `distance`, the differences of its three
// channels added up.
inline bool closeTo(const QColor& c, QRgb rgb, int distance) {
  return std::abs(c.red() - qRed(rgb)) + std::abs(c.green() - qGreen(rgb)) + std::abs(c.blue() - qBlue(rgb)) <
         distance;
}

// The share of the pixels of a box (stage points) near a colour.
inline double shareNear(const QImage& image, const Rectangle& box, QRgb color, double scale = 1, int step = 2) {
  return shareIn(image, box, scale, step, [color](const QColor& c) { return closeTo(c, color, 90); });
}

// A screenshot read back from its file.
inline QImage screenshotImage(const std::string& path) {
  EXPECT_FALSE(path.empty()) << "no screenshot was written";
  return QImage(QString::fromStdString(path));
}

// A screenshot read back from its file, with the checks that tell a picture that
// shows something from a blank or broken one: the colour at a point and the share
// of pixels of a kind.
class Picture {
 public:
  explicit Picture(const std::string& path) : _image(QString::fromStdString(path)) {}

  [[nodiscard]] bool loaded() const { return !_image.isNull(); }
  [[nodiscard]] const QImage& image() const { return _image; }

  // The colour at a point given as shares of the width and height.
  [[nodiscard]] QColor at(double xShare, double yShare) const {
    const int x = std::clamp(static_cast<int>(xShare * _image.width()), 0, _image.width() - 1);
    const int y = std::clamp(static_cast<int>(yShare * _image.height()), 0, _image.height() - 1);
    return _image.pixelColor(x, y);
  }

  // The share (0 to 1) of the pixels, sampled every few pixels, for which `kind` holds.
  [[nodiscard]] double share(const std::function<bool(const QColor&)>& kind) const {
    return shareIn(_image, wholeOf(_image), 1, 4, kind);
  }

  static bool white(const QColor& c) { return c.red() > 245 && c.green() > 245 && c.blue() > 245; }
  static bool light(const QColor& c) { return c.value() > 200 && c.hsvSaturation() < 60; }
  static bool vivid(const QColor& c) { return c.hsvSaturation() > 120 && c.value() > 80; }
  // The application's deep blue (logo, plates, buttons).
  static bool deepBlue(const QColor& c) {
    return c.blue() > 90 && c.blue() > c.red() + 60 && c.blue() > c.green() + 20 && c.value() < 200;
  }
  static bool near(const QColor& c, QRgb rgb, int tolerance = 6) {
    const QColor other(rgb);
    return std::abs(c.red() - other.red()) <= tolerance && std::abs(c.green() - other.green()) <= tolerance &&
           std::abs(c.blue() - other.blue()) <= tolerance;
  }

 private:
  QImage _image;
};

// The start scene's background: pale at the top, a bluer grey towards the bottom (a
// blank or black picture has neither).
inline void expectStartSceneBackground(const Picture& shot) {
  ASSERT_TRUE(shot.loaded());
  const QColor top = shot.at(0.3, 0.02);
  const QColor bottom = shot.at(0.7, 0.98);
  EXPECT_TRUE(Picture::light(top)) << top.name().toStdString();
  EXPECT_GT(top.value(), bottom.value() + 8);
  EXPECT_GT(bottom.blue(), bottom.red());
}

}  // namespace ossel::test
