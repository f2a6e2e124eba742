#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace ossel {

// Reading and writing UTF-8 one character at a time, for the places that clean
// outside text (news, exports) character by character.
class Utf8 {
 public:
  static constexpr char32_t REPLACEMENT = 0xFFFD;

  // The character that starts at `at`, which moves past it; nullopt for a malformed,
  // overlong or surrogate sequence, of which one byte is passed over.
  static std::optional<char32_t> next(std::string_view text, std::size_t& at);
  static void append(std::string& out, char32_t character);
};

}  // namespace ossel
