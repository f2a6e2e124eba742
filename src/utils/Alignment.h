#pragma once

#include <string>

namespace ossel {

// Alignment codes of the thumbnail operations and the anchors they stand for. Any
// other code anchors at the centre on both axes.
class Alignment {
 public:
  static constexpr const char* TOP_LEFT = "TL";
  static constexpr const char* TOP = "T";
  static constexpr const char* TOP_RIGHT = "TR";
  static constexpr const char* LEFT = "L";
  static constexpr const char* MIDDLE = "C";
  static constexpr const char* RIGHT = "R";
  static constexpr const char* BOTTOM_LEFT = "BL";
  static constexpr const char* BOTTOM = "B";
  static constexpr const char* BOTTOM_RIGHT = "BR";

  // The share of an overflow that lies before the anchor: 0 left/top, 0.5 centre,
  // 1 right/bottom.
  static double horizontalFactor(const std::string& code);
  static double verticalFactor(const std::string& code);
};

}  // namespace ossel
