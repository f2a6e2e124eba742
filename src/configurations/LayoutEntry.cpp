/*
 * Fills an entry field by field through RecordFields, naming the fallback for the texts and the
 * index.
 */
#include "configurations/LayoutEntry.h"

#include "configurations/RecordFields.h"

namespace ossel {

LayoutEntry LayoutEntry::fromValue(const Value& value) {
  LayoutEntry entry;
  entry.type = RecordFields::readText(value, "type", "");
  entry.texturename = RecordFields::readText(value, "texturename", "");
  entry.index = RecordFields::readInt(value, "index", 0);
  // The reals are written through pointers into the entry, where they start at 0.
  RecordFields::readReals(value, {{"x", &entry.x},
                                  {"y", &entry.y},
                                  {"width", &entry.width},
                                  {"height", &entry.height},
                                  {"distx", &entry.distx},
                                  {"disty", &entry.disty}});
  // Stays optional, so an absent label can be told from an empty one.
  entry.label = RecordFields::readOptionalText(value, "label");
  return entry;
}

// Matches the two names exactly, case included.
bool LayoutEntry::isAdjuster(const std::string& memberName) {
  return memberName == "adjuster1" || memberName == "adjuster2";
}

}  // namespace ossel
