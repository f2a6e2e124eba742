/*
 * Adds the alias to a point's own value, which the registry needs for reviving.
 */
#include "mvc/model/PointRecord.h"

#include "platform/ClassAliasRegistry.h"

namespace ossel {

Value PointRecord::toValue() const {
  Value value = point.toValue();
  if (value.is_object()) value[ClassAliasRegistry::ALIAS_FIELD] = Point::ALIAS;
  return value;
}

}  // namespace ossel
