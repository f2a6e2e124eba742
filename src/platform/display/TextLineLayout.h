#pragma once

#include <memory>

#include <QString>
#include <QTextLayout>

#include "platform/display/TextFormat.h"

namespace ossel {

// The lines of one text laid out in a box in one format: the face, wrapping at word
// boundaries (or none), the horizontal alignment, the leading between lines and the
// side margins. Text fields and editors share it, so that both look alike in one format.
class TextLineLayout {
 public:
  // The line width that stands for "no limit".
  static constexpr double UNBOUNDED = 1e7;

  struct Options {
    double boxWidth = 0;
    bool wrap = true;
    // Whether a justified format asks the layout to justify (editors do so only when wrapping).
    bool justify = true;
  };

  // The text with every line break ("\r\n", "\n", "\r") as the layout's line separator.
  static QString displayText(QString text);

  // Whether the last layOut() still stands; invalidate() marks it stale.
  [[nodiscard]] bool isValid() const { return _valid; }
  void invalidate() { _valid = false; }
  void layOut(const QString& text, const TextFormat& format, const Options& options);

  // Null before the first layOut().
  [[nodiscard]] const QTextLayout* layout() const { return _layout.get(); }
  // The widest line's natural width, margins excluded.
  [[nodiscard]] double textWidth() const { return _textWidth; }
  // The lines' height; 0 for an empty text.
  [[nodiscard]] double textHeight() const { return _textHeight; }
  // Also counts the empty line of an empty text (where a caret stands).
  [[nodiscard]] double contentHeight() const { return _contentHeight; }
  // 0 for an empty text.
  [[nodiscard]] int lineCount() const { return _lines; }
  // Where the first line starts in a box this high, by the vertical alignment; never above the box.
  [[nodiscard]] double top(VerticalAlign align, double boxHeight) const;

 private:
  std::unique_ptr<QTextLayout> _layout;
  bool _valid = false;
  double _textWidth = 0;
  double _textHeight = 0;
  double _contentHeight = 0;
  int _lines = 0;
};

}  // namespace ossel
