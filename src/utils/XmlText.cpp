/*
 * Makes a text fit for XML in two passes. A first scan returns a copy at once when it meets only
 * plain ASCII. Otherwise the text is decoded one UTF-8 sequence at a time: valid sequences are
 * copied byte for byte, forbidden characters are dropped, and undecodable bytes are replaced.
 */
#include "utils/XmlText.h"

#include <cstdint>

namespace ossel {

namespace {

constexpr char32_t REPLACEMENT = 0xFFFD;

// Expects a valid code point; nothing is checked here. U+FFFD takes the three-byte branch and
// gives EF BF BD.
void appendUtf8(std::string& out, char32_t codePoint) {
  if (codePoint < 0x80) {
    out += static_cast<char>(codePoint);
  } else if (codePoint < 0x800) {
    out += static_cast<char>(0xC0 | (codePoint >> 6));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else if (codePoint < 0x10000) {
    out += static_cast<char>(0xE0 | (codePoint >> 12));
    out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (codePoint >> 18));
    out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  }
}

struct Decoded {
  char32_t codePoint;
  std::size_t length;  // 0: not UTF-8; skip one byte
};

// One UTF-8 sequence at text[at]: overlong forms, surrogates and values above
// U+10FFFF are not UTF-8.
Decoded decodeAt(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[at + i]); };
  const std::uint8_t lead = byte(0);
  if (lead < 0x80) return {lead, 1};
  std::size_t length = 0;
  char32_t codePoint = 0;
  char32_t smallest = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2, codePoint = lead & 0x1F, smallest = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, codePoint = lead & 0x0F, smallest = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, codePoint = lead & 0x07, smallest = 0x10000;
  } else {
    return {0, 0};
  }
  // Must come before the continuation bytes are read, since a sequence cut off by the end of the
  // text would be read past its end.
  if (at + length > text.size()) return {0, 0};
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return {0, 0};
    codePoint = (codePoint << 6) | (byte(i) & 0x3F);
  }
  const bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
  // `smallest` catches overlong forms: C0 80 decodes to 0, below the 0x80 that two bytes must
  // reach.
  if (codePoint < smallest || surrogate || codePoint > 0x10FFFF) return {0, 0};
  return {codePoint, length};
}

}  // namespace

bool XmlText::isXmlChar(char32_t codePoint) {
  if (codePoint < 0x20) return codePoint == 0x9 || codePoint == 0xA || codePoint == 0xD;
  return codePoint != 0xFFFE && codePoint != 0xFFFF;
}

std::string XmlText::keepXmlChars(std::string_view text) {
  // Most texts are plain ASCII that XML holds as it is.
  bool plain = true;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80 || (byte < 0x20 && c != '\t' && c != '\n' && c != '\r')) {
      plain = false;
      break;
    }
  }
  if (plain) return std::string(text);
  std::string out;
  out.reserve(text.size());
  std::size_t at = 0;
  while (at < text.size()) {
    const Decoded decoded = decodeAt(text, at);
    if (decoded.length == 0) {
      appendUtf8(out, REPLACEMENT);
      // Moving on by one byte finds the next valid start. E2 82 41 gives two replacement
      // characters and then "A", so the letter is not swallowed.
      ++at;
      continue;
    }
    if (isXmlChar(decoded.codePoint)) out.append(text.substr(at, decoded.length));
    at += decoded.length;
  }
  return out;
}

}  // namespace ossel
