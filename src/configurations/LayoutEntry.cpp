#include "configurations/LayoutEntry.h"

#include "mvc/model/RecordFields.h"

namespace ossel {

LayoutEntry LayoutEntry::fromValue(const Value& value) {
  LayoutEntry entry;
  entry.type = RecordFields::readText(value, "type", "");
  entry.texturename = RecordFields::readText(value, "texturename", "");
  entry.index = RecordFields::readInt(value, "index", 0);
  entry.x = RecordFields::readReal(value, "x", 0);
  entry.y = RecordFields::readReal(value, "y", 0);
  entry.width = RecordFields::readReal(value, "width", 0);
  entry.height = RecordFields::readReal(value, "height", 0);
  entry.distx = RecordFields::readReal(value, "distx", 0);
  entry.disty = RecordFields::readReal(value, "disty", 0);
  entry.label = RecordFields::readOptionalText(value, "label");
  return entry;
}

bool LayoutEntry::isAdjuster(const std::string& memberName) {
  return memberName == "adjuster1" || memberName == "adjuster2";
}

}  // namespace ossel
