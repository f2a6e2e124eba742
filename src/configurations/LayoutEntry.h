#pragma once

#include <optional>
#include <string>

#include "platform/Value.h"

namespace ossel {

// One screen element of a layout file ("data_aboutus", "data_diririz",
// "data_startscene", "data_startscene2"): the member's value, named after the element.
struct LayoutEntry {
  static constexpr const char* TYPE_IMAGE = "image";
  static constexpr const char* TYPE_TEXT = "text";
  static constexpr const char* TYPE_BUTTON = "button";
  static constexpr const char* TYPE_COMPONENT = "component";
  static constexpr const char* TYPE_GUIDE = "guide";

  std::string type;
  std::string texturename;
  int index = 0;   // stacking order, 0 at the bottom
  double x = 0;    // anchor, fraction of the stage width
  double y = 0;    // anchor, fraction of the stage height
  double width = 0;   // fraction of the stage width
  double height = 0;  // fraction of the stage width too
  double distx = 0;   // anchor offset from the stage centre (x - 0.5)
  double disty = 0;   // (y - 0.5)
  std::optional<std::string> label;

  static LayoutEntry fromValue(const Value& value);
  // The members "adjuster1" and "adjuster2" are spacing factors, not elements.
  static bool isAdjuster(const std::string& memberName);
};

}  // namespace ossel
