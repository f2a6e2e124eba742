#pragma once

#include <span>
#include <string>

#include "platform/Value.h"

namespace ossel {

// One row that the first run creates in mainApp and that restore to factory writes
// back by id. Parent and region name rows of this table by their factory id.
struct FactoryRow {
  int id;
  int domainId;
  int typeId;
  std::string name;
  int parentId;
  int region;
  std::string childTypes;  // stored as this text; "" is the empty text
};

// The factory table: the ten slices, then the 23 rows of the Settings domain. It is
// the one source of the seeding and of the factory file "mainApp.json".
class FactoryTable {
 public:
  static constexpr int SLICE_COUNT = 10;
  static constexpr int ROW_COUNT = 33;

  static std::span<const FactoryRow> rows();
  static std::span<const FactoryRow> slices();        // ids 1 to 10
  static std::span<const FactoryRow> settingsRows();  // ids 11 to 33

  // The factory file: the rows in id order, every value a text.
  static Value factoryFile();
  static std::string factoryFileText();  // as committed in assets/data/mainApp.json
  static Value factoryFileRow(const FactoryRow& row);
};

}  // namespace ossel
