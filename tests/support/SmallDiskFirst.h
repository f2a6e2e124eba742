#pragma once

#include "support/AppHarness.h"
#include "support/FullStorage.h"

namespace ossel::test {

// A small disk made before the fixture that derives from it (put it first among the
// bases), so that the fixture's storage folder can lie on it.
struct SmallDiskFirst {
  SmallDisk disk{8};

  [[nodiscard]] AppHarness::Options storageOnTheDisk() const {
    AppHarness::Options options;
    options.storage = disk.path() / "storage";
    return options;
  }
  SmallDisk& smallDisk() { return disk; }
};

}  // namespace ossel::test
