#pragma once

#include <string>

namespace ossel {

// The data of "pixieLargeProcessLoading": how much of a picture has loaded (0 to 1)
// and the tag of the view that asked for it.
struct PixieLoadProgress {
  double ratio = 0;
  std::string uniqueId;
};

}  // namespace ossel
