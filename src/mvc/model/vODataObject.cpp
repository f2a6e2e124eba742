#include "mvc/model/vODataObject.h"

#include "configurations/RecordFields.h"
#include "utils/DebugLog.h"

namespace ossel {

namespace {

Value childTypesOf(const std::shared_ptr<Value>& childTypes) {
  if (!childTypes || !childTypes->is_array()) return Value::array();
  return *childTypes;
}

}  // namespace

vODataObject::vODataObject() : childTypes(std::make_shared<Value>(Value::array())) {}

vODataObject::vODataObject(const vODataObject& other, SharingLists)
    : Record(other),
      id(other.id),
      typeId(other.typeId),
      domainId(other.domainId),
      content(other.content),
      parentId(other.parentId),
      name(other.name),
      isEnabled(other.isEnabled),
      path(other.path),
      region(other.region),
      isSelected(other.isSelected),
      price(other.price),
      pixieObject(other.pixieObject),
      childTypes(other.childTypes),
      subTrayCount(other.subTrayCount) {}

vODataObject::vODataObject(const vODataObject& other) : vODataObject(other, SharingLists{}) {
  if (pixieObject) pixieObject = std::make_shared<PixieObject>(*pixieObject);
  childTypes = std::make_shared<Value>(childTypesOf(other.childTypes));
}

vODataObject& vODataObject::operator=(const vODataObject& other) {
  if (this != &other) *this = vODataObject(other);
  return *this;
}

vODataObject vODataObject::clone() const { return vODataObject(*this, SharingLists{}); }

// Built in place, field by field: lists of records cross the threads in every answer.
Value vODataObject::toValue() const {
  Value value(Value::value_t::object);
  auto& fields = value.get_ref<Value::object_t&>();
  fields.reserve(15);
  fields.emplace_back("$alias", ALIAS);
  fields.emplace_back("id", id);
  fields.emplace_back("typeId", typeId);
  fields.emplace_back("domainId", domainId);
  fields.emplace_back("content", content);
  fields.emplace_back("parentId", parentId);
  fields.emplace_back("name", name);
  fields.emplace_back("isEnabled", isEnabled);
  fields.emplace_back("path", path);
  fields.emplace_back("region", region);
  fields.emplace_back("isSelected", isSelected);
  fields.emplace_back("price", price);
  fields.emplace_back("pixieObject", pixieObject ? pixieObject->toValue() : Value(nullptr));
  fields.emplace_back("subTrayCount", subTrayCount);
  fields.emplace_back("childTypes", childTypesOf(childTypes));
  return value;
}

vODataObject vODataObject::fromValue(const Value& value) {
  vODataObject record;
  record.id = RecordFields::readInt(value, "id", -1);
  record.typeId = RecordFields::readInt(value, "typeId", -1);
  record.domainId = RecordFields::readInt(value, "domainId", -1);
  record.content = RecordFields::readText(value, "content", "");
  record.parentId = RecordFields::readInt(value, "parentId", -1);
  record.name = RecordFields::readText(value, "name", "");
  record.isEnabled = RecordFields::readBool(value, "isEnabled", false);
  record.path = RecordFields::readText(value, "path", "");
  record.region = RecordFields::readInt(value, "region", -1);
  record.isSelected = RecordFields::readBool(value, "isSelected", false);
  record.price = RecordFields::readReal(value, "price", 0);
  if (value.is_object() && value.contains("pixieObject")) {
    record.pixieObject = PixieObject::fromValue(value["pixieObject"]);
  }
  if (value.is_object() && value.contains("childTypes") && value["childTypes"].is_array()) {
    *record.childTypes = value["childTypes"];
  }
  record.subTrayCount = RecordFields::readInt(value, "subTrayCount", 0);
  return record;
}

std::vector<std::string> vODataObject::traceLines() const {
  return {
      "id: " + std::to_string(id),
      "typeId: " + std::to_string(typeId),
      "domainId: " + std::to_string(domainId),
      "content: " + content,
      "parentId: " + std::to_string(parentId),
      "name: " + name,
      std::string("isEnabled: ") + (isEnabled ? "true" : "false"),
      "path: " + path,
      "region: " + std::to_string(region),
      std::string("isSelected: ") + (isSelected ? "true" : "false"),
      "price: " + DebugLog::textOf(Value(price)),
      "subTrayCount: " + std::to_string(subTrayCount),
      "pixieObject: " + (pixieObject ? pixieObject->toValue().dump() : std::string("n/a")),
      "childTypes: " + (childTypes ? childTypes->dump() : std::string("n/a")),
  };
}

void vODataObject::traceProperties() const {
  if (!DebugLog::canDebug()) return;
  for (const std::string& line : traceLines()) DebugLog::log(line);
}

bool vODataObject::operator==(const vODataObject& other) const {
  const bool samePictures = (pixieObject == nullptr) == (other.pixieObject == nullptr) &&
                            (pixieObject == nullptr || *pixieObject == *other.pixieObject);
  return id == other.id && typeId == other.typeId && domainId == other.domainId &&
         content == other.content && parentId == other.parentId && name == other.name &&
         isEnabled == other.isEnabled && path == other.path && region == other.region &&
         isSelected == other.isSelected && price == other.price && samePictures &&
         childTypesOf(childTypes) == childTypesOf(other.childTypes) && subTrayCount == other.subTrayCount;
}

}  // namespace ossel
