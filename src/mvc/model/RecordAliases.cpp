/*
 * Ties each alias to a factory that rebuilds the matching record class from its value.
 */
#include "mvc/model/RecordAliases.h"

#include <memory>

#include "mvc/model/CameraObject.h"
#include "mvc/model/PointRecord.h"
#include "mvc/model/Profile.h"
#include "mvc/model/User.h"
#include "mvc/model/vODataObject.h"
#include "platform/ClassAliasRegistry.h"

namespace ossel {

namespace {

// Works for a class derived from Record whose static fromValue() returns the record by value; the
// result is handed on as a shared pointer to the base.
template <typename RecordClass>
ClassAliasRegistry::Factory factoryOf() {
  return [](const Value& value) -> std::shared_ptr<Record> {
    return std::make_shared<RecordClass>(RecordClass::fromValue(value));
  };
}

}  // namespace

void RecordAliases::registerAll() {
  ClassAliasRegistry& registry = ClassAliasRegistry::instance();
  registry.registerClassAlias(vODataObject::ALIAS, factoryOf<vODataObject>());
  registry.registerClassAlias(CameraObject::ALIAS, factoryOf<CameraObject>());
  registry.registerClassAlias(User::ALIAS, factoryOf<User>());
  registry.registerClassAlias(Profile::ALIAS, factoryOf<Profile>());
  // The alias belongs to Point, but the factory has to return a Record, so it builds the
  // PointRecord wrapper.
  registry.registerClassAlias(Point::ALIAS, factoryOf<PointRecord>());
}

}  // namespace ossel
