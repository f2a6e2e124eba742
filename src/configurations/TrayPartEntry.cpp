/*
 * Takes the placement of a named part from the shared tray layout and scales it to an image.
 * named() finds the layout entry, fromValue() copies its fields, and appliedTo() turns the
 * fractions into a rectangle.
 */
#include "configurations/TrayPartEntry.h"

#include "configurations/OsselConfig.h"
#include "configurations/RecordFields.h"
#include "utils/DebugLog.h"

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

TrayPartEntry TrayPartEntry::named(const std::string& name) {
  const Value& layout = OsselConfig::trayConfigObject;
  // Both tests come before at(), which throws on a missing key or a value that is not an object.
  if (!layout.is_object() || !layout.contains(name)) {
    DebugLog::log("TrayPartEntry: no entry \"" + name + "\" in the tray layout");
    return {};
  }
  return fromValue(layout.at(name));
}

Rectangle TrayPartEntry::appliedTo(double imageWidth, double imageHeight) const {
  // With x 0.25 and width 0.5, an image 200 wide gives a rectangle that starts at 50 and is 100
  // wide.
  return {x * imageWidth, y * imageHeight, width * imageWidth, height * imageHeight};
}

}  // namespace ossel
