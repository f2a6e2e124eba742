#pragma once

#include <string>

namespace ossel {

// Characters as the user sees them (one letter with its accents, one emoji with its
// modifiers), not bytes or UTF-16 units: what a character limit counts.
class TextCharacters {
 public:
  [[nodiscard]] static int count(const std::string& utf8);
  [[nodiscard]] static int count(const std::u16string& utf16);
  // The first `characters` characters of the text, whole; the whole text when it is shorter.
  [[nodiscard]] static std::string left(const std::string& utf8, int characters);
  [[nodiscard]] static std::u16string left(const std::u16string& utf16, int characters);
};

}  // namespace ossel
