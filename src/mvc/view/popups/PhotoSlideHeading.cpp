/*
 * Builds a heading of one or two captions, each a plate picture with a text field on it, under one
 * shared drop shadow. The constructor makes both captions without text; update then gives each its
 * texture and text, places the second beside the first and centres the result near the top of the
 * screen. The layout reads the plates' widths, so it is worked out after both captions are
 * dressed.
 */
#include "mvc/view/popups/PhotoSlideHeading.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "configurations/Config.h"
#include "configurations/OsselConfig.h"
#include "configurations/OsselFormats.h"
#include "platform/display/DropShadowFilter.h"
#include "platform/display/Image.h"
#include "platform/display/TextField.h"
#include "utils/MyResource.h"

namespace ossel {
namespace {

constexpr int DOMAIN_COUNT = 10;
constexpr double SHADOW_DISTANCE = 6;
constexpr double SHADOW_ALPHA = 0.45;
// The tray plate's text area at UI scale 1, for a start-up that has not measured it.
constexpr Rectangle DEFAULT_TEXT_AREA{12, 8.25, 455.35, 55};

// Domain ids count from 1 and hues from 0: id 3 with the prefix "tray_" gives "tray_2". Ids
// outside 1 to 10 are clamped, so 0 gives hue 0 and 12 gives hue 9.
std::string plateName(const char* prefix, int domainId) {
  const int hue = std::clamp(domainId - 1, 0, DOMAIN_COUNT - 1);
  return prefix + std::to_string(hue);
}

Rectangle textArea() {
  // A measured area is returned as it is; only the default is multiplied by the UI scale.
  if (OsselConfig::trayTextAreaRegular) return *OsselConfig::trayTextAreaRegular;
  const double s = Config::scaleWidth;
  return {DEFAULT_TEXT_AREA.x * s, DEFAULT_TEXT_AREA.y * s, DEFAULT_TEXT_AREA.width * s,
          DEFAULT_TEXT_AREA.height * s};
}

}  // namespace

PhotoSlideHeading::PhotoSlideHeading() {
  setName("photoSlideHeading");
  _left = makeCaption("photoSlideTrayCaption", 0xFFFFFF);
  _right = makeCaption("photoSlideSubTrayCaption", 0x000000);
  addChild(_left.root);
  addChild(_right.root);
  setFilter(std::make_shared<DropShadowFilter>(SHADOW_DISTANCE, std::numbers::pi / 4, 0x000000, SHADOW_ALPHA));
}

PhotoSlideHeading::Caption PhotoSlideHeading::makeCaption(const std::string& name, std::uint32_t textColor) {
  Caption caption;
  caption.root = std::make_shared<Sprite>();
  caption.root->setName(name);
  caption.picture = std::make_shared<Image>();
  caption.picture->setScale(Config::scaleWidth);
  caption.root->addChild(caption.picture);
  const Rectangle area = textArea();
  caption.text = std::make_shared<TextField>(
      area.width, area.height, "", OsselFormats::trayFormat(textColor, TextAlign::Left, OsselConfig::standardFontSize));
  caption.text->setWordWrap(false);
  caption.text->setPosition(area.x, 0);
  caption.root->addChild(caption.text);
  return caption;
}

// The text's box is the plate, inset by the text area's left edge: a line of the
// standard size, descenders included, fits the plate's height but not the text area's.
void PhotoSlideHeading::fitTextToPlate(Caption& caption) {
  const double inset = textArea().x;
  // A plate narrower than the inset gives a text width of 0, not a negative one.
  caption.text->setSize(std::max(0.0, caption.picture->width() - inset), caption.picture->height());
}

void PhotoSlideHeading::dress(Caption& caption, const std::string& textureName, const std::string& text) {
  caption.textureName = textureName;
  // Texture and scale come before fitTextToPlate, which reads the picture's resulting size.
  caption.picture->setTexture(MyResource::getInstance().getImage(textureName)->texture());
  caption.picture->setScale(Config::scaleWidth);
  fitTextToPlate(caption);
  caption.text->setText(text);
}

void PhotoSlideHeading::update(const std::vector<std::string>& parts, int domainId) {
  const bool twoParts = parts.size() > 1;
  dress(_left, plateName(TRAY_TEXTURE_PREFIX, domainId), parts.empty() ? "" : parts[0]);
  // With a single name the second caption is still dressed, with empty text, and hidden below.
  dress(_right, plateName(SELECTED_TRAY_TEXTURE_PREFIX, domainId), twoParts ? parts[1] : "");
  const double step = OsselConfig::actualTrayArea ? OsselConfig::actualTrayArea->width : _left.picture->width();
  _right.root->setPosition(step, 0);
  _right.root->setVisible(twoParts);
  const double width = twoParts ? step + _right.picture->width() : _left.picture->width();
  // Only visible plates count: a step of 400 and a right plate of 400 on a screen 1080 wide give x
  // = (1080 - 800) / 2 = 140.
  setPosition(std::round((Config::appBounds.width - width) / 2), TOP_SHARE * Config::appBounds.height);
}

}  // namespace ossel
