#pragma once

#include <cstdint>
#include <vector>

namespace ossel {

// A bitmap as plain pixels: width x height 32-bit values in the order alpha, red,
// green, blue (0xAARRGGBB), rows from top to bottom.
struct BitmapData {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;

  [[nodiscard]] bool isValid() const {
    return width > 0 && height > 0 &&
           pixels.size() == static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  }
};

}  // namespace ossel
