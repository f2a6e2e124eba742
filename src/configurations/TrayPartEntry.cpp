#include "configurations/TrayPartEntry.h"

#include "mvc/model/RecordFields.h"

namespace ossel {

TrayPartEntry TrayPartEntry::fromValue(const Value& value) {
  TrayPartEntry entry;
  entry.baseWidth = RecordFields::readReal(value, "baseWidth", 0);
  entry.baseHeight = RecordFields::readReal(value, "baseHeight", 0);
  entry.ownWidth = RecordFields::readReal(value, "ownWidth", 0);
  entry.ownHeight = RecordFields::readReal(value, "ownHeight", 0);
  entry.x = RecordFields::readReal(value, "x", 0);
  entry.y = RecordFields::readReal(value, "y", 0);
  entry.width = RecordFields::readReal(value, "width", 0);
  entry.height = RecordFields::readReal(value, "height", 0);
  entry.texturename = RecordFields::readText(value, "texturename", "");
  return entry;
}

LayoutRect TrayPartEntry::appliedTo(double imageWidth, double imageHeight) const {
  return {x * imageWidth, y * imageHeight, width * imageWidth, height * imageHeight};
}

}  // namespace ossel
