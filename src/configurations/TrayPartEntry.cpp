#include "configurations/TrayPartEntry.h"

#include "mvc/model/RecordFields.h"

namespace ossel {

TrayPartEntry TrayPartEntry::fromValue(const Value& value) {
  TrayPartEntry entry;
  RecordFields::readReals(value, {{"baseWidth", &entry.baseWidth},
                                  {"baseHeight", &entry.baseHeight},
                                  {"ownWidth", &entry.ownWidth},
                                  {"ownHeight", &entry.ownHeight},
                                  {"x", &entry.x},
                                  {"y", &entry.y},
                                  {"width", &entry.width},
                                  {"height", &entry.height}});
  entry.texturename = RecordFields::readText(value, "texturename", "");
  return entry;
}

Rectangle TrayPartEntry::appliedTo(double imageWidth, double imageHeight) const {
  return {x * imageWidth, y * imageHeight, width * imageWidth, height * imageHeight};
}

}  // namespace ossel
