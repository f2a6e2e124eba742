/*
 * Guards the JSON parser with a character scan for depth, then parses without exceptions, so that
 * bad input comes back as a status.
 */
#include "platform/JsonText.h"

#include <string>

#include "platform/DiagnosticOutput.h"

namespace ossel {

bool JsonText::nestsDeeperThan(std::string_view text, std::size_t maxDepth) {
  std::size_t depth = 0;
  bool inString = false;
  bool escaped = false;
  for (const char c : text) {
    if (inString) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        // The next character is skipped, so an escaped quote does not end the string.
        escaped = true;
      } else if (c == '"') {
        inString = false;
      }
      continue;
    }
    switch (c) {
      case '"':
        inString = true;
        break;
      case '[':
      case '{':
        // With maxDepth 2, "[[1]]" passes and "[[[" stops at its third bracket.
        if (++depth > maxDepth) return true;
        break;
      case ']':
      case '}':
        if (depth > 0) --depth;
        break;
      default:
        break;
    }
  }
  return false;
}

JsonText::Result JsonText::read(std::string_view text, std::string_view what) {
  if (nestsDeeperThan(text, MAX_DEPTH)) {
    DiagnosticOutput::note(std::string(what) + " nests deeper than " + std::to_string(MAX_DEPTH) +
                  " levels; it is read as no value");
    return {Status::TooDeep, nullptr};
  }
  Value parsed = Value::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
  if (parsed.is_discarded()) return {Status::NotJson, nullptr};
  return {Status::Read, std::move(parsed)};
}

std::optional<Value> JsonText::parse(std::string_view text, std::string_view what) {
  Result result = read(text, what);
  // The status decides, not the value: the text "null" is read successfully and gives a null
  // Value, not an empty optional.
  if (result.status != Status::Read) return std::nullopt;
  return std::move(result.value);
}

}  // namespace ossel
