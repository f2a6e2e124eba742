#pragma once

#include <string>

#include "platform/Value.h"

namespace ossel {

// One row of the import screen's file list: a folder, an Infobase file, or the
// placeholder that stands alone in a folder with nothing to show. Rows carry it as
// a plain value so that the kit's list can hold it.
struct ImportInfobaseNavigationEntry {
  static constexpr const char* NO_DATA = "No data available.";

  bool isDirectory = false;
  std::string url;       // the entry's file URL; empty for the placeholder
  std::string filename;  // the name with its extension, as the row shows it
  bool isStopper = false;

  [[nodiscard]] static ImportInfobaseNavigationEntry placeholder() { return {false, "", NO_DATA, true}; }

  [[nodiscard]] Value toValue() const {
    return {{"isDirectory", isDirectory}, {"url", url}, {"filename", filename}, {"isStopper", isStopper}};
  }
  [[nodiscard]] static ImportInfobaseNavigationEntry fromValue(const Value& value) {
    ImportInfobaseNavigationEntry entry;
    if (!value.is_object()) return entry;
    entry.isDirectory = value.value("isDirectory", false);
    entry.url = value.value("url", std::string());
    entry.filename = value.value("filename", std::string());
    entry.isStopper = value.value("isStopper", false);
    return entry;
  }
};

}  // namespace ossel
