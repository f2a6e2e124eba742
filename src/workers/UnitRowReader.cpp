#include "workers/UnitRowReader.h"

#include <cmath>

#include "utils/DebugLog.h"
#include "utils/Utils.h"

namespace ossel {

namespace {

std::int32_t readInt(const Value& value) {
  if (value.is_number_integer()) return value.get<std::int32_t>();
  if (value.is_number_float()) {
    const double number = value.get<double>();
    if (!std::isfinite(number)) return 0;
    return static_cast<std::int32_t>(number);
  }
  if (value.is_boolean()) return value.get<bool>() ? 1 : 0;
  return 0;
}

double readReal(const Value& value) {
  if (value.is_number()) return value.get<double>();
  return 0;
}

bool readBool(const Value& value) {
  if (value.is_boolean()) return value.get<bool>();
  if (value.is_number()) return value.get<double>() != 0;
  return false;
}

std::string readText(const Value& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_number()) return value.dump();
  return {};
}

std::optional<Value> parseJson(const std::string& text) {
  Value parsed = Value::parse(text, nullptr, false);
  if (parsed.is_discarded()) return std::nullopt;
  return parsed;
}

}  // namespace

// One pass over the row's columns: reads are the store's most frequent work.
vODataObject UnitRowReader::fromRow(const Value& row, ChildTypesRule rule) {
  vODataObject record;
  record.id = 0;
  record.domainId = 0;
  record.typeId = 0;
  record.parentId = 0;
  record.region = 0;
  Value childTypes;
  Value pixieList;
  if (row.is_object()) {
    for (const auto& [name, value] : row.get_ref<const Value::object_t&>()) {
      if (name == "nId") record.id = readInt(value);
      else if (name == "nDomainId") record.domainId = readInt(value);
      else if (name == "nTypeId") record.typeId = readInt(value);
      else if (name == "sName") record.name = readText(value);
      else if (name == "sContent") record.content = readText(value);
      else if (name == "nParentId") record.parentId = readInt(value);
      else if (name == "sTarget") record.path = readText(value);
      else if (name == "bEnable") record.isEnabled = readBool(value);
      else if (name == "nRegionId") record.region = readInt(value);
      else if (name == "nPrice") record.price = readReal(value);
      else if (name == "sPixieList") pixieList = value;
      else if (name == "sChildTypes") childTypes = value;
    }
  }
  record.isSelected = false;
  record.pixieObject = readPixieList(pixieList);
  *record.childTypes = readChildTypes(childTypes, rule);
  return record;
}

std::optional<std::vector<vODataObject>> UnitRowReader::fromRows(const std::vector<Value>& rows,
                                                                  ChildTypesRule rule) {
  if (rows.empty()) return std::nullopt;
  std::vector<vODataObject> records;
  records.reserve(rows.size());
  for (const Value& row : rows) records.push_back(fromRow(row, rule));
  return records;
}

std::shared_ptr<PixieObject> UnitRowReader::readPixieList(const Value& column) {
  const std::string text = readText(column);
  if (text.empty()) return nullptr;
  const auto parsed = parseJson(text);
  if (!parsed) {
    DebugLog::log("stored picture lists are not JSON; read as no pictures");
    return nullptr;
  }
  return PixieObject::fromValue(*parsed);
}

Value UnitRowReader::readChildTypes(const Value& column, ChildTypesRule rule) {
  const std::string text = readText(column);
  if (text.empty()) return Value::array();
  if (rule == ChildTypesRule::Parser) return Utils::normalizeChildTypes(text);
  const auto parsed = parseJson(text);
  return parsed && parsed->is_array() ? *parsed : Value::array();
}

}  // namespace ossel
