/*
 * Draws a list row as a coloured background with a one-line label, refreshing the text in
 * commitData() and the colour in commitSelection().
 */
#include "platform/ui/DefaultListItemRenderer.h"

#include "platform/display/Quad.h"
#include "platform/display/TextField.h"

namespace ossel {
namespace {
constexpr std::uint32_t kUpColor = 0xffffff;
constexpr std::uint32_t kSelectedColor = 0xd6e8ff;
constexpr double kLabelInset = 16;
}  // namespace

DefaultListItemRenderer::DefaultListItemRenderer(double width, double height, TextFormat format)
    : _background(std::make_shared<Quad>(width, height, kUpColor)) {
  format.verticalAlign = VerticalAlign::Center;
  // Raises a small margin but keeps a larger one: 4 becomes 16, 30 stays 30.
  format.leftMargin = std::max(format.leftMargin, kLabelInset);
  _label = std::make_shared<TextField>(width, height, std::string{}, format);
  _label->setWordWrap(false);
  // Touches pass the label by and land on the background beneath it.
  _label->setTouchable(false);
  addChild(_background);
  addChild(_label);
}

std::string DefaultListItemRenderer::label() const { return _label->text(); }

void DefaultListItemRenderer::commitData() {
  const Value& item = data();
  if (item.is_string()) {
    _label->setText(item.get<std::string>());
  } else if (item.is_object() && item.contains("label") && item["label"].is_string()) {
    // A "label" that is not a string falls through to the last branch, which shows the whole item
    // as JSON text; a null item gives an empty label.
    _label->setText(item["label"].get<std::string>());
  } else {
    _label->setText(item.is_null() ? std::string{} : item.dump());
  }
}

void DefaultListItemRenderer::commitSelection() { _background->setColor(isSelected() ? kSelectedColor : kUpColor); }

}  // namespace ossel
