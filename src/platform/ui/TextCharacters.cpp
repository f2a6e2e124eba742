/*
 * Counts and cuts text by grapheme clusters, so a cut does not split a letter from its combining
 * marks. Both encodings are turned into a QString and share one walk over its boundaries.
 */
#include "platform/ui/TextCharacters.h"

#include <QString>
#include <QTextBoundaryFinder>

namespace ossel {
namespace {

// The UTF-16 length of the first `characters` grapheme clusters, and how many were found.
struct Prefix {
  qsizetype units = 0;
  int characters = 0;
};

Prefix prefixOf(const QString& text, int characters) {
  Prefix prefix;
  if (text.isEmpty() || characters <= 0) return prefix;
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  while (prefix.characters < characters) {
    const qsizetype next = finder.toNextBoundary();
    // The finder returns -1 after the end, so a text shorter than the limit is kept whole.
    if (next < 0) break;
    prefix.units = next;
    ++prefix.characters;
  }
  return prefix;
}

constexpr int kEverything = 1 << 30;

}  // namespace

int TextCharacters::count(const std::string& utf8) {
  return prefixOf(QString::fromStdString(utf8), kEverything).characters;
}

int TextCharacters::count(const std::u16string& utf16) {
  return prefixOf(QString::fromStdU16String(utf16), kEverything).characters;
}

std::string TextCharacters::left(const std::string& utf8, int characters) {
  const QString text = QString::fromStdString(utf8);
  // For "e", a combining accent and "x", one character gives 2 units: letter and accent stay
  // together.
  return text.left(prefixOf(text, characters).units).toStdString();
}

std::u16string TextCharacters::left(const std::u16string& utf16, int characters) {
  const QString text = QString::fromStdU16String(utf16);
  return text.left(prefixOf(text, characters).units).toStdU16String();
}

}  // namespace ossel
