#pragma once

#include <string>
#include <string_view>

namespace ossel {

// The characters an XML 1.0 document may hold. A text read from a file keeps only
// those: control characters other than tab, line feed and carriage return (and
// U+FFFE, U+FFFF) are dropped, the way the Infobase writer leaves them out, and a
// byte sequence that is not UTF-8 becomes U+FFFD, so every stored text is valid
// UTF-8 that any later export or JSON text can carry.
class XmlText {
 public:
  [[nodiscard]] static bool isXmlChar(char32_t codePoint);
  [[nodiscard]] static std::string keepXmlChars(std::string_view text);
};

}  // namespace ossel
