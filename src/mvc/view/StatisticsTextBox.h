#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/display/Sprite.h"
#include "platform/display/TextFormat.h"

namespace ossel {

class TextField;

// A box of right-aligned lines, each a label in one format followed by a blank and a
// value in another (the about screen's figures: black labels, bold blue values).
class StatisticsTextBox : public Sprite {
 public:
  using Line = std::pair<std::string, std::string>;  // label, value

  StatisticsTextBox(double width, double height, TextFormat labelFormat, TextFormat valueFormat);

  // Replaces the lines; what does not fit the box's height is left out.
  void setLines(const std::vector<Line>& lines);
  // The lines as one text: "label value" joined by line feeds.
  [[nodiscard]] const std::string& text() const { return _text; }
  [[nodiscard]] double boxWidth() const { return _width; }
  [[nodiscard]] double boxHeight() const { return _height; }

 protected:
  [[nodiscard]] Rectangle localBounds() const override { return {0, 0, _width, _height}; }

 private:
  [[nodiscard]] std::shared_ptr<TextField> makeField(const std::string& text, const TextFormat& format) const;

  double _width;
  double _height;
  TextFormat _labelFormat;
  TextFormat _valueFormat;
  double _lineHeight;
  std::string _text;
};

}  // namespace ossel
