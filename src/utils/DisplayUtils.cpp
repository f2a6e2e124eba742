#include "utils/DisplayUtils.h"

#include <algorithm>
#include <string_view>

#include "platform/BitmapPainter.h"
#include "platform/display/TextField.h"
#include "platform/ui/TextCharacters.h"
#include "platform/ui/TextInput.h"

namespace ossel {
namespace {

constexpr const char* ELLIPSIS = "\u2026";
// The share of the box a fitted text may take: measured widths leave out the ink a
// letter draws past its advance, so the first and last letters keep a little room.
constexpr double FIT_SLACK = 0.95;
// Text widths do not shrink quite in proportion to the size: aim a little lower.
constexpr double SHRINK_AIM = 0.97;

// "Lawn mower,..." reads better as "Lawn mower...": the blanks and separators before the cut go.
std::string withoutTrailingSeparators(std::string text) {
  while (!text.empty() && std::string_view(" ,;:-").find(text.back()) != std::string_view::npos) text.pop_back();
  return text;
}

// The text with its characters after the first `kept` (End) or around its middle
// (Middle) replaced by an ellipsis.
std::string shortened(const std::string& text, int characters, int kept, DisplayUtils::LabelCut cut) {
  if (cut == DisplayUtils::LabelCut::End) return withoutTrailingSeparators(TextCharacters::left(text, kept)) + ELLIPSIS;
  const int head = (kept + 1) / 2;
  const std::string start = TextCharacters::left(text, head);
  const std::string end = text.substr(TextCharacters::left(text, characters - (kept - head)).size());
  return start + ELLIPSIS + end;
}

// The size a one-line text `needed` wide at `fullSize` is drawn at in `room`: its own,
// else smaller, but not below `smallestShare` of it.
double fittingSize(double needed, double room, double fullSize, double smallestShare) {
  if (needed <= room || needed <= 0 || room <= 0) return fullSize;
  return std::max(smallestShare, SHRINK_AIM * room / needed) * fullSize;
}

}  // namespace

DisplayUtils::FitTransform DisplayUtils::fitIntoRect(double sourceWidth, double sourceHeight,
                                                     const Rectangle& rect,
                                                     const std::string& align) {
  if (sourceWidth <= 0 || sourceHeight <= 0 || rect.height <= 0) return {1, rect.x, rect.y};
  const bool widerThanRect = sourceWidth / sourceHeight >= rect.width / rect.height;
  const double scale = widerThanRect ? rect.height / sourceHeight : rect.width / sourceWidth;
  const double dx = Alignment::horizontalFactor(align) * (sourceWidth * scale - rect.width);
  const double dy = Alignment::verticalFactor(align) * (sourceHeight * scale - rect.height);
  return {scale, rect.x - dx, rect.y - dy};
}

BitmapData DisplayUtils::createThumb(const BitmapData& bitmap, int width, int height, const std::string& align,
                                     bool smoothing) {
  constexpr std::uint32_t OPAQUE_BLACK = 0xFF000000;
  if (width <= 0 || height <= 0) return {};
  const FitTransform fit = fitIntoRect(bitmap.width, bitmap.height, Rectangle{0, 0, static_cast<double>(width),
                                                                              static_cast<double>(height)},
                                       align);
  return BitmapPainter::drawScaled(bitmap, width, height, OPAQUE_BLACK, fit.scale, fit.tx, fit.ty, smoothing);
}

void DisplayUtils::fitLabel(TextField& label, const std::string& text, double fullSize, LabelCut cut,
                            double smallestShare) {
  TextFormat format = label.format();
  format.size = fullSize;
  label.setFormat(format);
  label.setText(text);
  const double room = FIT_SLACK * std::max(0.0, label.width() - format.leftMargin - format.rightMargin);
  const double needed = label.textWidth();
  format.size = fittingSize(needed, room, fullSize, smallestShare);
  if (format.size == fullSize) return;
  label.setFormat(format);
  if (label.textWidth() <= room) return;
  // The most characters that fit with the ellipsis; a shorter text is never wider.
  const int characters = TextCharacters::count(text);
  int fits = 1;
  int wider = characters;
  while (wider - fits > 1) {
    const int kept = (fits + wider) / 2;
    label.setText(shortened(text, characters, kept, cut));
    if (label.textWidth() <= room) {
      fits = kept;
    } else {
      wider = kept;
    }
  }
  label.setText(shortened(text, characters, fits, cut));
}

void DisplayUtils::fitWhileResting(TextInput& input, LabelCut cut, double smallestShare) {
  input.setRestingFit([cut, smallestShare](TextField& label, const std::string& text) {
    fitLabel(label, text, label.format().size, cut, smallestShare);
  });
}

void DisplayUtils::fitWhileEditing(TextInput& input, double smallestShare) {
  const double fullSize = input.textFormat().size;
  TextInput* const field = &input;  // the listeners belong to the input
  const auto fit = [field, fullSize, smallestShare](Event&) {
    TextFormat format = field->textFormat();
    format.size = fullSize;
    field->setTextFormat(format);
    const double box = field->textEditor()->boxWidth();
    const double room = FIT_SLACK * std::max(0.0, box - format.leftMargin - format.rightMargin);
    format.size = fittingSize(field->textWidth(), room, fullSize, smallestShare);
    field->setTextFormat(format);
  };
  input.addEventListener(TextEditor::FOCUS_IN, fit);
  input.addEventListener(Event::CHANGE, [field, fit](Event& event) {
    if (field->hasFocus()) fit(event);
  });
  input.addEventListener(TextEditor::FOCUS_OUT, [field, fullSize](Event&) {
    TextFormat format = field->textFormat();
    format.size = fullSize;
    field->setTextFormat(format);
  });
}

}  // namespace ossel
