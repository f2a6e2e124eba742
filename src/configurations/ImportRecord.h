#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/Value.h"

namespace ossel {

// One element of an Infobase file as the import reads it (a slice, tray, sub-tray or
// item). Children find their parents through temporary ids until the parents have
// new row ids.
struct ImportRecord {
  std::string name;
  std::string content;
  std::int32_t id = 0;  // the row id in the file: a slice's row, an item's picture key
  std::int32_t typeId = 0;
  std::int32_t domainId = 0;
  bool isEnabled = false;
  std::int32_t region = 0;
  double price = 0;
  std::vector<std::int32_t> childTypes;
  std::optional<Value> pixieList;  // the picture lists object, or none
  std::string tempUID;             // trays and sub-trays
  std::string tabParentUID;        // sub-trays and items: the tempUID of the holder

  // Given by the import when it writes the record.
  std::int32_t newId = -1;
  std::int32_t newParentId = -1;
};

// One of the reader's four lists, by name: "domains", "tabs", "subtabs", "children".
struct ImportList {
  std::string name;
  std::vector<ImportRecord> list;
};

}  // namespace ossel
