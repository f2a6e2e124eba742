/*
 * Takes the first value of a worker reply and reads it as a status text or decodes it into unit
 * records. An empty optional stands alike for a null answer, bytes that do not decode, a wrong
 * shape and an empty list, so callers need one failure check.
 */
#include "mvc/view/popups/DataQueryReply.h"

#include <memory>

#include "mvc/model/vODataObject.h"
#include "platform/MessageCodec.h"

namespace ossel {

DataQueryReply::DataQueryReply(const Value& values)
    : _answer(values.is_array() ? (values.empty() ? Value() : values.front()) : values) {}

bool DataQueryReply::isSuccess() const { return _answer.is_string() && _answer.get<std::string>() == SUCCESS; }

std::string DataQueryReply::text() const { return _answer.is_string() ? _answer.get<std::string>() : std::string(); }

std::optional<UnitList> DataQueryReply::records() const {
  if (isNull()) return std::nullopt;
  const auto array = MessageCodec::fromByteArray(_answer);
  return array ? recordsOf(*array) : std::nullopt;
}

std::optional<UnitList> DataQueryReply::listMember() const {
  if (isNull()) return std::nullopt;
  const auto object = MessageCodec::fromByteArray(_answer);
  if (!object || !object->is_object() || !object->contains("list")) return std::nullopt;
  return recordsOf(object->at("list"));
}

std::optional<UnitList> DataQueryReply::recordsOf(const Value& array) {
  if (!array.is_array() || array.empty()) return std::nullopt;
  UnitList units;
  units.reserve(array.size());
  for (const Value& record : array) {
    // One entry that is no object rejects the whole list, so callers get all records or none.
    if (!record.is_object()) return std::nullopt;
    units.push_back(std::make_shared<vODataObject>(vODataObject::fromValue(record)));
  }
  return units;
}

}  // namespace ossel
