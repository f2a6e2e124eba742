/*
 * Parses the pattern once, at construction, into an ordered list of code point ranges, and answers
 * from that list afterwards. filter asks allows about each character, and there the last range
 * holding the character decides, so the ranges must stay in pattern order.
 */
#include "platform/ui/TextRestrict.h"

#include <QString>

namespace ossel {

TextRestrict::TextRestrict(std::optional<std::string> pattern) : _pattern(std::move(pattern)) {
  if (_pattern) parse(QString::fromStdString(*_pattern).toStdU32String());
}

void TextRestrict::parse(const std::u32string& pattern) {
  bool excluded = false;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    char32_t first = pattern[i];
    if (first == U'^') {
      excluded = !excluded;
      continue;
    }
    // A backslash that ends the pattern has nothing to escape and stands for itself.
    if (first == U'\\' && i + 1 < pattern.size()) first = pattern[++i];
    char32_t last = first;
    // "a-z": a dash between two characters makes a range; a trailing dash is literal.
    if (i + 2 < pattern.size() && pattern[i + 1] == U'-') {
      last = pattern[i + 2];
      i += 2;
      if (last == U'\\' && i + 1 < pattern.size()) last = pattern[++i];
      // "9-0" is stored as 0 to 9, since allows needs first <= last.
      if (last < first) std::swap(first, last);
    }
    _ranges.push_back({first, last, excluded});
    if (!excluded) _hasIncluded = true;
  }
}

bool TextRestrict::allows(char32_t character) const {
  if (!_pattern) return true;
  // A pattern of exclusions alone ("^0-9") starts from every character.
  bool allowed = !_hasIncluded && !_ranges.empty();
  // With "A-Z^Q", Q is accepted by A-Z, then refused by the later range.
  for (const Range& range : _ranges) {
    if (character >= range.first && character <= range.last) allowed = !range.excluded;
  }
  return allowed;
}

std::u32string TextRestrict::filter(const std::u32string& text) const {
  std::u32string kept;
  kept.reserve(text.size());
  for (char32_t character : text) {
    if (allows(character)) kept.push_back(character);
  }
  return kept;
}

}  // namespace ossel
