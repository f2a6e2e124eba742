#pragma once

#include <string>

#include "platform/Point.h"
#include "platform/Record.h"
#include "platform/Value.h"

namespace ossel {

// A point as a record, so that points revive through the alias registry like the
// other records ("point").
class PointRecord : public Record {
 public:
  PointRecord() = default;
  explicit PointRecord(Point point) : point(point) {}

  Point point;

  [[nodiscard]] std::string alias() const override { return Point::ALIAS; }
  [[nodiscard]] Value toValue() const override;
  static PointRecord fromValue(const Value& value) { return PointRecord(Point::fromValue(value)); }
};

}  // namespace ossel
