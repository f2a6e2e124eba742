#pragma once

#include <filesystem>
#include <memory>

#include "BenchFolder.h"

namespace ossel {

// A storage folder whose database was seeded by the real worker, as a first start
// seeds it, and then took a large Infobase (BenchInfobase) of `units` units. Besides
// those, slice 10 holds one more tray, OPEN_TRAY_ID, with 21 children: two sub-trays
// and 19 items. Made once per program and size; removed when the program ends.
class BenchLargeStore {
 public:
  static constexpr int OPEN_TRAY_ID = 900;
  static constexpr int OPEN_TRAY_CHILDREN = 21;
  // The slice whose 50 trays a slice tap lists.
  static constexpr int TAPPED_SLICE = 3;

  static const BenchLargeStore& of(int units);

  [[nodiscard]] const std::filesystem::path& root() const { return _folder->path(); }
  [[nodiscard]] std::filesystem::path database() const { return root() / "ossel" / "Ossel.db"; }
  [[nodiscard]] int units() const { return _units; }

 private:
  explicit BenchLargeStore(int units);

  std::unique_ptr<BenchFolder> _folder;
  int _units;
};

}  // namespace ossel
