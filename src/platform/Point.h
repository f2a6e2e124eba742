#pragma once

#include "platform/Value.h"

namespace ossel {

// The platform's 2D point; crosses the threads under the alias "point".
struct Point {
  double x = 0;
  double y = 0;

  static constexpr const char* ALIAS = "point";
  [[nodiscard]] Value toValue() const;
  static Point fromValue(const Value& value);
  bool operator==(const Point&) const = default;
};

}  // namespace ossel
