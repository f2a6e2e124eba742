#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/display/Sprite.h"

namespace ossel {

class Image;
class TextField;

// The photo viewer's heading: the name of the tray that owns the group on the
// domain's tray plate and, for a group in a sub-tray, the sub-tray's name on the
// domain's selected-tray plate beside it, centred at the top of the screen under a
// soft shadow.
class PhotoSlideHeading : public Sprite {
 public:
  static constexpr double TOP_SHARE = 50.0 / 1920.0;
  static constexpr const char* TRAY_TEXTURE_PREFIX = "tray_";
  static constexpr const char* SELECTED_TRAY_TEXTURE_PREFIX = "tray_light_";

  PhotoSlideHeading();

  // `parts`: the tray's name and, when there is one, the sub-tray's; `domainId`
  // chooses the plates' hue.
  void update(const std::vector<std::string>& parts, int domainId);

  [[nodiscard]] const std::shared_ptr<Sprite>& leftCaption() const { return _left.root; }
  [[nodiscard]] const std::shared_ptr<Sprite>& rightCaption() const { return _right.root; }
  [[nodiscard]] const std::shared_ptr<Image>& leftPicture() const { return _left.picture; }
  [[nodiscard]] const std::shared_ptr<Image>& rightPicture() const { return _right.picture; }
  [[nodiscard]] const std::shared_ptr<TextField>& leftText() const { return _left.text; }
  [[nodiscard]] const std::shared_ptr<TextField>& rightText() const { return _right.text; }
  // The plates' texture names as last chosen.
  [[nodiscard]] const std::string& leftTextureName() const { return _left.textureName; }
  [[nodiscard]] const std::string& rightTextureName() const { return _right.textureName; }

 private:
  struct Caption {
    std::shared_ptr<Sprite> root;
    std::shared_ptr<Image> picture;
    std::shared_ptr<TextField> text;
    std::string textureName;
  };

  static Caption makeCaption(const std::string& name, std::uint32_t textColor);
  static void dress(Caption& caption, const std::string& textureName, const std::string& text);
  static void fitTextToPlate(Caption& caption);

  Caption _left;
  Caption _right;
};

}  // namespace ossel
