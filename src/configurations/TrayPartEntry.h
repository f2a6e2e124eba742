#pragma once

#include <string>

#include "platform/Value.h"
#include "platform/display/Rectangle.h"

namespace ossel {

// One part of the tray, snippet or jot view in "data_trays", as fractions of its
// parent's design size.
struct TrayPartEntry {
  double baseWidth = 0;
  double baseHeight = 0;
  double ownWidth = 0;
  double ownHeight = 0;
  double x = 0;       // top-left corner, fraction of baseWidth
  double y = 0;       // fraction of baseHeight
  double width = 0;   // ownWidth / baseWidth
  double height = 0;  // ownHeight / baseHeight
  std::string texturename;

  static TrayPartEntry fromValue(const Value& value);
  // The entry of that name in OsselConfig::trayConfigObject; all zeros when absent.
  static TrayPartEntry named(const std::string& name);
  // The part laid over an image of w by h (already scaled): (x*w, y*h, width*w, height*h).
  [[nodiscard]] Rectangle appliedTo(double imageWidth, double imageHeight) const;
};

}  // namespace ossel
