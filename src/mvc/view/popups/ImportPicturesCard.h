#pragma once

#include <string>
#include <vector>

namespace ossel {

// The message card of an import whose pictures could not all be restored, drawn when
// it is shown because it names those pictures: the look of every dialog card
// (scripts/make-popup-art), a white speech card with the crossed-picture badge, the
// outcome in large words, then the pictures' names, the first few and how many more.
class ImportPicturesCard {
 public:
  static constexpr std::size_t NAMED = 4;
  // Longer names are cut, with an ellipsis, to fit the card.
  static constexpr std::size_t NAME_CHARACTERS = 30;

  // all: none of the pictures could be restored (else some).
  [[nodiscard]] static std::string svg(bool all, const std::vector<std::string>& pictures);
};

}  // namespace ossel
