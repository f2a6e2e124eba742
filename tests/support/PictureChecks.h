#pragma once

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QString>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

namespace ossel::test {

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
    constexpr int STEP = 4;
    long total = 0;
    long matching = 0;
    for (int y = 0; y < _image.height(); y += STEP) {
      for (int x = 0; x < _image.width(); x += STEP) {
        ++total;
        if (kind(_image.pixelColor(x, y))) ++matching;
      }
    }
    return total == 0 ? 0 : static_cast<double>(matching) / static_cast<double>(total);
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
