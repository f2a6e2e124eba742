/*
 * Converts a point to an object tagged with its alias and back; input that is not an object gives
 * (0, 0).
 */
#include "platform/Point.h"

#include "platform/ClassAliasRegistry.h"

namespace ossel {

namespace {

// A missing or non-numeric key counts as 0: x 3 with y "a" reads as (3, 0).
double numberAt(const Value& value, const char* key) {
  const auto found = value.find(key);
  return found != value.end() && found->is_number() ? found->get<double>() : 0.0;
}

}  // namespace

Value Point::toValue() const {
  return Value{{ClassAliasRegistry::ALIAS_FIELD, ALIAS}, {"x", x}, {"y", y}};
}

Point Point::fromValue(const Value& value) {
  if (!value.is_object()) return {};
  return {numberAt(value, "x"), numberAt(value, "y")};
}

}  // namespace ossel
