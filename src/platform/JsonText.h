#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "platform/Value.h"

namespace ossel {

// Every JSON text the system reads (database texts, settings, companion and cache
// files, data assets) goes through here. The parser builds any depth, but copying,
// writing and destroying such a value recurse once per level, so a text that nests
// deeper than MAX_DEPTH, far beyond any value the system writes, is refused before
// it is parsed and logged; the reader then takes it as no value.
class JsonText {
 public:
  static constexpr std::size_t MAX_DEPTH = 256;

  enum class Status { Read, NotJson, TooDeep };
  struct Result {
    Status status = Status::NotJson;
    Value value;  // null unless read
  };

  // `what` names the text in the log line ("the settings file", "a stored child-types text").
  [[nodiscard]] static Result read(std::string_view text, std::string_view what);
  // The value, or nothing when the text is not JSON or nests too deep.
  [[nodiscard]] static std::optional<Value> parse(std::string_view text, std::string_view what);
  // Whether arrays and objects nest deeper than maxDepth anywhere in the text (text
  // inside strings does not count). A linear scan that stops at the first level too many.
  [[nodiscard]] static bool nestsDeeperThan(std::string_view text, std::size_t maxDepth);
};

}  // namespace ossel
