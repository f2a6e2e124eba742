#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ossel {

// The set of characters a text control accepts, written the usual way: single
// characters and ranges ("0-9.$KMBT,"); a caret switches to excluded characters
// ("^0-9" accepts everything but digits; "A-Z^Q" accepts capitals but Q); a
// backslash makes the next character literal ("\\-" is the minus sign). No pattern
// accepts every character; the empty pattern accepts none.
class TextRestrict {
 public:
  TextRestrict() = default;
  explicit TextRestrict(std::optional<std::string> pattern);

  [[nodiscard]] bool allows(char32_t character) const;
  [[nodiscard]] const std::optional<std::string>& pattern() const { return _pattern; }
  // The characters of the text that the set accepts, in order.
  [[nodiscard]] std::u32string filter(const std::u32string& text) const;

 private:
  struct Range {
    char32_t first;
    char32_t last;
    bool excluded;
  };

  void parse(const std::u32string& pattern);

  std::optional<std::string> _pattern;
  std::vector<Range> _ranges;
  bool _hasIncluded = false;
};

}  // namespace ossel
