/*
 * Breaks one text into positioned lines with Qt's text layout and keeps their measurements. Text
 * with raw line breaks goes through displayText() first, then layOut() places the lines, and after
 * that the sizes and top() can be read. Each layOut() replaces the previous QTextLayout, so a
 * pointer from layout() must not be kept across it.
 */
#include "platform/display/TextLineLayout.h"

#include <algorithm>

#include <QTextOption>

#include "platform/display/FontRegistry.h"

namespace ossel {

QString TextLineLayout::displayText(QString text) {
  // The pair goes first: replaced one by one, "\r\n" would give two separators and an extra empty
  // line.
  text.replace(QLatin1String("\r\n"), QString(QChar::LineSeparator));
  text.replace(QLatin1Char('\n'), QChar::LineSeparator);
  text.replace(QLatin1Char('\r'), QChar::LineSeparator);
  return text;
}

void TextLineLayout::layOut(const QString& text, const TextFormat& format, const Options& options) {
  _layout = std::make_unique<QTextLayout>(text, FontRegistry::instance().font(format.font, format.size, format.bold));
  QTextOption option;
  option.setWrapMode(options.wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
  if (options.justify && format.horizontalAlign == TextAlign::Justify) option.setAlignment(Qt::AlignJustify);
  _layout->setTextOption(option);

  // Stays at least 1 when the margins use up the box: width 100 with margins 60 and 50 gives 1,
  // not -10.
  const double available = std::max(1.0, options.boxWidth - format.leftMargin - format.rightMargin);
  const double lineWidth = options.wrap ? available : UNBOUNDED;
  _textWidth = 0;
  _lines = 0;
  double y = 0;
  _layout->beginLayout();
  while (true) {
    QTextLine line = _layout->createLine();
    if (!line.isValid()) break;
    line.setLineWidth(lineWidth);
    const double natural = line.naturalTextWidth();
    double x = format.leftMargin;
    // Alignment uses the box even for unwrapped lines, so a line of 100 centred in 80 starts 10
    // points left of the margin.
    if (format.horizontalAlign == TextAlign::Center) x += (available - natural) / 2;
    if (format.horizontalAlign == TextAlign::Right) x += available - natural;
    if (_lines > 0) y += format.leading;
    line.setPosition(QPointF(x, y));
    y += line.height();
    _textWidth = std::max(_textWidth, natural);
    ++_lines;
  }
  _layout->endLayout();
  _contentHeight = y;
  _textHeight = text.isEmpty() ? 0 : y;
  if (text.isEmpty()) _lines = 0;
  _valid = true;
}

double TextLineLayout::top(VerticalAlign align, double boxHeight) const {
  switch (align) {
    case VerticalAlign::Center:
      // Content of 30 in a box of 100 starts at 35 here and at 70 for Bottom.
      return std::max(0.0, (boxHeight - _contentHeight) / 2);
    case VerticalAlign::Bottom:
      return std::max(0.0, boxHeight - _contentHeight);
    default:
      return 0;
  }
}

}  // namespace ossel
