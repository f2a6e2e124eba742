#pragma once

namespace ossel {

// A rectangle in reference units: the stage bounds and the areas that start-up
// derives from the layout files.
struct LayoutRect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;

  [[nodiscard]] double right() const { return x + width; }
  [[nodiscard]] double bottom() const { return y + height; }
  bool operator==(const LayoutRect&) const = default;
};

}  // namespace ossel
