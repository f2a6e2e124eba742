#pragma once

#include <string>

#include "platform/BitmapData.h"
#include "platform/display/Rectangle.h"
#include "utils/Alignment.h"

namespace ossel {

class TextField;
class TextInput;

// Picture-layout helpers shared by the thumbnail pipeline and the views.
class DisplayUtils {
 public:
  // Where a label too long for its box loses characters.
  enum class LabelCut {
    End,     // "Accept Notifi…"
    Middle,  // "Infobase_of…2026.xml": the end of a file name tells files apart
  };
  // The smallest share of its size a label is drawn at before it loses characters.
  static constexpr double SMALLEST_LABEL_SHARE = 0.7;

  // A uniform scale, then a move.
  struct FitTransform {
    double scale = 1;
    double tx = 0;
    double ty = 0;
    bool operator==(const FitTransform&) const = default;
  };

  // Lays a source of w by h over the rectangle so that it covers it, anchored by an
  // alignment code; what falls outside the rectangle is cut off.
  static FitTransform fitIntoRect(double sourceWidth, double sourceHeight, const Rectangle& rect,
                                  const std::string& align = Alignment::MIDDLE);

  // A new opaque width x height bitmap, black where nothing is drawn, covered by the
  // bitmap scaled uniformly and placed by the alignment code (fitIntoRect). Empty
  // when a size is not positive.
  static BitmapData createThumb(const BitmapData& bitmap, int width, int height,
                                const std::string& align = Alignment::MIDDLE, bool smoothing = true);

  // Shows a one-line text in the label's box, inside its margins and a little short of
  // its edges so that no letter is cut: at `fullSize`, else smaller down to
  // `smallestShare` of it, else at that size with characters (whole ones, never part of
  // a letter) replaced by an ellipsis. Sets the label's text and size.
  static void fitLabel(TextField& label, const std::string& text, double fullSize, LabelCut cut = LabelCut::End,
                       double smallestShare = SMALLEST_LABEL_SHARE);
  // Has a one-line input show its text fitted by fitLabel while nobody edits it; the
  // input's text stays whole and an edit shows all of it.
  static void fitWhileResting(TextInput& input, LabelCut cut = LabelCut::End,
                              double smallestShare = SMALLEST_LABEL_SHARE);
  // Has a one-line input draw what is typed into it at the size fitLabel gives that
  // text, so that a text too long for the box stays readable from its first letter
  // while it is edited, as it will rest; only a text too long at `smallestShare` of
  // the size scrolls. The input's own size comes back when the edit ends.
  static void fitWhileEditing(TextInput& input, double smallestShare = SMALLEST_LABEL_SHARE);
};

}  // namespace ossel
