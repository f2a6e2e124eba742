#pragma once

#include <optional>
#include <string>

#include "mvc/model/IModel.h"
#include "platform/Value.h"

namespace ossel {

// What a dialog reads from one reply (or progress report) of the worker's dataQuery:
// the values after the command's name, whose first is the answer.
class DataQueryReply {
 public:
  static constexpr const char* SUCCESS = "success";

  explicit DataQueryReply(const Value& values);

  // The answer null (a step failed), or no answer at all.
  [[nodiscard]] bool isNull() const { return _answer.is_null(); }
  // The text "success".
  [[nodiscard]] bool isSuccess() const;
  // A progress text; empty when the report holds none.
  [[nodiscard]] std::string text() const;
  // A byte array holding an array of unit records (the slice list).
  [[nodiscard]] std::optional<UnitList> records() const;
  // A byte array holding an object whose member `list` is an array of unit records.
  [[nodiscard]] std::optional<UnitList> listMember() const;

 private:
  [[nodiscard]] static std::optional<UnitList> recordsOf(const Value& array);

  Value _answer;
};

}  // namespace ossel
