/*
 * Decodes UTF-8 strictly and encodes it in the shortest form. Each call of next() moves the
 * position by at least one byte, even on bad input, so a caller's loop ends. append() checks
 * nothing and relies on getting a valid character, such as next() returns.
 */
#include "utils/Utf8.h"

#include <cstdint>

namespace ossel {

namespace {

// The length of the sequence a lead byte begins, the lead's payload bits and the
// smallest character that needs that length; length 0 for a byte that cannot lead.
struct SequenceStart {
  std::size_t length;
  char32_t bits;
  char32_t minimum;
};

SequenceStart sequenceStart(std::uint8_t lead) {
  if (lead < 0x80) return {1, lead, 0};
  if ((lead & 0xE0) == 0xC0) return {2, static_cast<char32_t>(lead & 0x1F), 0x80};
  if ((lead & 0xF0) == 0xE0) return {3, static_cast<char32_t>(lead & 0x0F), 0x800};
  if ((lead & 0xF8) == 0xF0) return {4, static_cast<char32_t>(lead & 0x07), 0x10000};
  return {0, 0, 0};
}

}  // namespace

// `at` must be below text.size(), because the lead byte is read before any length check.
std::optional<char32_t> Utf8::next(std::string_view text, std::size_t& at) {
  const auto byte = [text](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
  const SequenceStart start = sequenceStart(byte(at));
  if (start.length == 0 || at + start.length > text.size()) {
    ++at;
    return std::nullopt;
  }
  char32_t character = start.bits;
  for (std::size_t i = 1; i < start.length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) {
      // Only the lead is passed over, since the byte that broke the sequence may itself begin a
      // character.
      ++at;
      return std::nullopt;
    }
    // Each continuation byte adds six bits: 0xC3 0xA9 starts with 3 and gives 3 * 64 + 0x29 =
    // 0xE9.
    character = (character << 6) | (byte(at + i) & 0x3F);
  }
  // The minimum catches overlong forms: 0xC0 0xAF decodes to 0x2F, below 0x80, and is refused.
  if (character < start.minimum || character > 0x10FFFF || (character >= 0xD800 && character <= 0xDFFF)) {
    ++at;
    return std::nullopt;
  }
  at += start.length;
  return character;
}

void Utf8::append(std::string& out, char32_t character) {
  if (character < 0x80) {
    out += static_cast<char>(character);
  } else if (character < 0x800) {
    out += static_cast<char>(0xC0 | (character >> 6));
    out += static_cast<char>(0x80 | (character & 0x3F));
  } else if (character < 0x10000) {
    out += static_cast<char>(0xE0 | (character >> 12));
    out += static_cast<char>(0x80 | ((character >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (character & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (character >> 18));
    out += static_cast<char>(0x80 | ((character >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((character >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (character & 0x3F));
  }
}

}  // namespace ossel
