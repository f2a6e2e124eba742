/*
 * Describes a rectangle by corner and size and derives its edges from them. Point tests include
 * the left and top edges but not the right and bottom ones.
 */
#pragma once

#include <algorithm>

#include "platform/Point.h"

namespace ossel {

// An axis-aligned rectangle in some coordinate space.
struct Rectangle {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;

  [[nodiscard]] double left() const { return x; }
  [[nodiscard]] double top() const { return y; }
  [[nodiscard]] double right() const { return x + width; }
  [[nodiscard]] double bottom() const { return y + height; }
  [[nodiscard]] bool isEmpty() const { return width <= 0 || height <= 0; }

  [[nodiscard]] bool contains(const Point& p) const {
    // With x = 0 and width = 10, 0 is inside and 10 is not, so adjoining rectangles never both
    // claim a point.
    return p.x >= x && p.y >= y && p.x < x + width && p.y < y + height;
  }

  // Empty operands are not skipped: a zero rectangle at the origin united with {10, 10, 5, 5}
  // gives {0, 0, 15, 15}.
  [[nodiscard]] Rectangle united(const Rectangle& other) const {
    const double l = std::min(x, other.x);
    const double t = std::min(y, other.y);
    const double r = std::max(right(), other.right());
    const double b = std::max(bottom(), other.bottom());
    return {l, t, r - l, b - t};
  }

  [[nodiscard]] bool intersects(const Rectangle& other) const {
    // Strict comparisons: rectangles that merely share an edge do not intersect.
    return x < other.right() && other.x < right() && y < other.bottom() && other.y < bottom();
  }

  bool operator==(const Rectangle&) const = default;
};

}  // namespace ossel
