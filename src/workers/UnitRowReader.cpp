#include "workers/UnitRowReader.h"

#include <cmath>

#include "utils/DebugLog.h"
#include "utils/Utils.h"

namespace ossel {

namespace {

const Value& column(const Value& row, const char* name) {
  static const Value missing;
  if (!row.is_object()) return missing;
  const auto found = row.find(name);
  return found == row.end() ? missing : *found;
}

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

vODataObject UnitRowReader::fromRow(const Value& row, ChildTypesRule rule) {
  vODataObject record;
  record.id = readInt(column(row, "nId"));
  record.domainId = readInt(column(row, "nDomainId"));
  record.typeId = readInt(column(row, "nTypeId"));
  record.name = readText(column(row, "sName"));
  record.content = readText(column(row, "sContent"));
  record.parentId = readInt(column(row, "nParentId"));
  record.path = readText(column(row, "sTarget"));
  record.isEnabled = readBool(column(row, "bEnable"));
  record.region = readInt(column(row, "nRegionId"));
  record.price = readReal(column(row, "nPrice"));
  record.isSelected = false;
  record.pixieObject = readPixieList(column(row, "sPixieList"));
  *record.childTypes = readChildTypes(column(row, "sChildTypes"), rule);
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
