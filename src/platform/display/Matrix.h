/*
 * Composes, inverts and applies 2D affine transforms held as six plain numbers, with the identity
 * as default. Operations return new values and leave their operands alone.
 */
#pragma once

#include <cmath>

#include "platform/Point.h"

namespace ossel {

// A 2D affine transform: (x, y) -> (a*x + c*y + tx, b*x + d*y + ty).
struct Matrix {
  double a = 1;
  double b = 0;
  double c = 0;
  double d = 1;
  double tx = 0;
  double ty = 0;

  [[nodiscard]] Point transformPoint(const Point& p) const {
    return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty};
  }

  // This transform followed by `outer`.
  [[nodiscard]] Matrix then(const Matrix& outer) const {
    // Order matters: scaling(2, 2).then(translation(10, 0)) takes (1, 1) to (12, 2), while the
    // reverse order gives (22, 2).
    return {outer.a * a + outer.c * b,   outer.b * a + outer.d * b,
            outer.a * c + outer.c * d,   outer.b * c + outer.d * d,
            outer.a * tx + outer.c * ty + outer.tx, outer.b * tx + outer.d * ty + outer.ty};
  }

  [[nodiscard]] double determinant() const { return a * d - b * c; }

  [[nodiscard]] Matrix inverted() const {
    const double det = determinant();
    // A determinant of exactly 0 has no inverse; the result then maps every point to (-tx, -ty)
    // instead of dividing by zero.
    if (det == 0) return Matrix{0, 0, 0, 0, -tx, -ty};
    const double ia = d / det;
    const double ib = -b / det;
    const double ic = -c / det;
    const double id = a / det;
    return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
  }

  static Matrix translation(double x, double y) { return {1, 0, 0, 1, x, y}; }
  static Matrix scaling(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
  // A positive angle turns the x axis towards the y axis: a quarter turn takes (1, 0) to (0, 1).
  static Matrix rotation(double radians) {
    const double cs = std::cos(radians);
    const double sn = std::sin(radians);
    return {cs, sn, -sn, cs, 0, 0};
  }

  bool operator==(const Matrix&) const = default;
};

}  // namespace ossel
