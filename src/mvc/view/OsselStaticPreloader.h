#pragma once

#include <memory>

#include "mvc/view/NativePreloader.h"

namespace ossel {

class Image;

// The static splash: the background stretched over the whole stage and the centre
// picture, at most 90 % of the background's width, centred horizontally with its
// top at 45 % of the height left free below it.
class OsselStaticPreloader : public NativePreloader {
 public:
  static constexpr const char* BACKGROUND_NAME = "background";
  static constexpr const char* CONTENT_NAME = "contentBmp";
  static constexpr double MAX_CONTENT_WIDTH_SHARE = 0.9;
  static constexpr double CONTENT_TOP_SHARE = 0.45;

  void initialize() override;
  // Frees both pictures' pixels, removes every child and takes the splash off its parent.
  void destroy() override;

  [[nodiscard]] const std::shared_ptr<Image>& background() const { return _background; }
  [[nodiscard]] const std::shared_ptr<Image>& contentBmp() const { return _contentBmp; }

 private:
  // Rasterised for the screen's pixel density, read from the configuration.
  [[nodiscard]] static double pictureScale();

  std::shared_ptr<Image> _background;
  std::shared_ptr<Image> _contentBmp;
};

}  // namespace ossel
