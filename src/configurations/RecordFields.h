#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>

#include "platform/Value.h"

namespace ossel {

// Tolerant readers of one field of a record's value form: a field that is absent or
// of another type gives the fallback, so a record always comes back whole. A number
// that does not fit 32 bits gives the fallback too.
class RecordFields {
 public:
  static std::int32_t readInt(const Value& value, const char* key, std::int32_t fallback);
  static double readReal(const Value& value, const char* key, double fallback);
  // Reads each named number into its member; an absent or other-typed field gives 0.
  struct RealField {
    const char* key;
    double* target;
  };
  static void readReals(const Value& value, std::initializer_list<RealField> fields);
  static bool readBool(const Value& value, const char* key, bool fallback);
  static std::string readText(const Value& value, const char* key, const std::string& fallback);
  // A text that may be null: absent, null or not a text gives an empty optional.
  static std::optional<std::string> readOptionalText(const Value& value, const char* key);
  static Value optionalTextValue(const std::optional<std::string>& text);
  // The line form of an optional text for the diagnostic listings.
  static std::string traceText(const std::optional<std::string>& text);
};

}  // namespace ossel
