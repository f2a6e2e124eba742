/*
 * Looks up one field of a record by key and converts it to a plain C++ type. The readers share
 * findField(), which gives a pointer or null, and test the field's type before converting, so a
 * mismatch ends in the caller's fallback and not in a failed conversion. Two further helpers turn
 * an optional text into a value or into a word for the log.
 */
#include "configurations/RecordFields.h"

#include "platform/IntegerFit.h"

namespace ossel {

namespace {

// The pointer leads into value itself, so it must not be kept beyond that value's life.
const Value* findField(const Value& value, const char* key) {
  if (!value.is_object()) return nullptr;
  const auto found = value.find(key);
  return found == value.end() ? nullptr : &*found;
}

}  // namespace

std::int32_t RecordFields::readInt(const Value& value, const char* key, std::int32_t fallback) {
  const Value* field = findField(value, key);
  if (field == nullptr) return fallback;
  return IntegerFit::of<std::int32_t>(*field).value_or(fallback);
}

double RecordFields::readReal(const Value& value, const char* key, double fallback) {
  const Value* field = findField(value, key);
  // Whole numbers pass this test too, so a stored 3 reads as 3.0.
  if (field == nullptr || !field->is_number()) return fallback;
  return field->get<double>();
}

void RecordFields::readReals(const Value& value, std::initializer_list<RealField> fields) {
  // The target is written even when its field is absent, so a default it held before becomes 0.
  for (const RealField& field : fields) *field.target = readReal(value, field.key, 0);
}

bool RecordFields::readBool(const Value& value, const char* key, bool fallback) {
  const Value* field = findField(value, key);
  if (field == nullptr || !field->is_boolean()) return fallback;
  return field->get<bool>();
}

std::string RecordFields::readText(const Value& value, const char* key,
                                   const std::string& fallback) {
  const Value* field = findField(value, key);
  if (field == nullptr || !field->is_string()) return fallback;
  return field->get<std::string>();
}

std::optional<std::string> RecordFields::readOptionalText(const Value& value, const char* key) {
  const Value* field = findField(value, key);
  if (field == nullptr || !field->is_string()) return std::nullopt;
  return field->get<std::string>();
}

Value RecordFields::optionalTextValue(const std::optional<std::string>& text) {
  return text ? Value(*text) : Value(nullptr);
}

std::string RecordFields::traceText(const std::optional<std::string>& text) {
  return text ? *text : std::string("null");
}

}  // namespace ossel
