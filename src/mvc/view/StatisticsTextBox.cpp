/*
 * Lays out each line as two right-aligned fields of the full box width at the same height, the
 * label held clear of the value by its right margin. The plain text is collected alongside and
 * also keeps the lines that find no room.
 */
#include "mvc/view/StatisticsTextBox.h"

#include <algorithm>

#include "platform/display/TextField.h"

namespace ossel {

namespace {

// The advance of a blank in the faces we ship, as a share of the font size.
constexpr double BLANK_SHARE = 0.26;
// Lines stand this many font sizes apart.
constexpr double LINE_SHARE = 1.4;

}  // namespace

// The line height reads the stored formats, so both must be declared before it; sizes 20 and 24
// give 1.4 * 24 = 33.6.
StatisticsTextBox::StatisticsTextBox(double width, double height, TextFormat labelFormat, TextFormat valueFormat)
    : _width(width),
      _height(height),
      _labelFormat(std::move(labelFormat)),
      _valueFormat(std::move(valueFormat)),
      _lineHeight(LINE_SHARE * std::max(_labelFormat.size, _valueFormat.size)) {
  _labelFormat.horizontalAlign = TextAlign::Right;
  _valueFormat.horizontalAlign = TextAlign::Right;
}

void StatisticsTextBox::setLines(const std::vector<Line>& lines) {
  removeChildren(0, -1, true);
  _text.clear();
  double y = 0;
  for (const auto& [label, value] : lines) {
    if (!_text.empty()) _text += '\n';
    _text += label + " " + value;
    // Skips rather than stops, so text() stays complete. In a box 100 high with lines of 33.6, the
    // third would end at 100.8 and is not drawn.
    if (y + _lineHeight > _height) continue;
    auto valueField = makeField(value, _valueFormat);
    TextFormat labelFormat = _labelFormat;
    // A value 50 wide at size 24 pushes its label 50 + 0.26 * 24 = 56.24 from the right edge.
    labelFormat.rightMargin = valueField->textWidth() + BLANK_SHARE * _valueFormat.size;
    auto labelField = makeField(label, labelFormat);
    labelField->setY(y);
    valueField->setY(y);
    addChild(labelField);
    addChild(valueField);
    y += _lineHeight;
  }
}

std::shared_ptr<TextField> StatisticsTextBox::makeField(const std::string& text, const TextFormat& format) const {
  auto field = std::make_shared<TextField>(_width, _lineHeight, text, format);
  field->setWordWrap(false);
  field->setTouchable(false);
  return field;
}

}  // namespace ossel
