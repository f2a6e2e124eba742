/*
 * Writes an SVG speech card as one string: the outline with its tail, a round badge, then centred
 * rows of text. The rows are collected first, because the height of the card is the sum of their
 * advances; the same advances then place them, so measuring and drawing must stay in step. Shapes
 * are written from back to front, as SVG paints later elements over earlier ones. Picture names
 * are cut by fitted and then escaped when their row is written.
 */
#include "mvc/view/popups/ImportPicturesCard.h"

#include <cmath>
#include <cstdio>

#include "utils/Utf8.h"

namespace ossel {

namespace {

constexpr const char* INK = "#14202E";
constexpr const char* BRAND = "#00468C";
constexpr const char* MUTED = "#51647A";
constexpr const char* GREEN = "#2E7D32";
constexpr const char* AMBER = "#A66300";
// Measures are in the units of the viewBox. The width is fixed, while the height follows from the
// rows.
constexpr int CARD_WIDTH = 860;
constexpr int STROKE = 6;
constexpr int TAIL = 52;
constexpr int PAD_TOP = 34;
constexpr int PAD_BOTTOM = 46;
constexpr int BADGE = 104;
constexpr const char* FONT = "font-family=\"Open Sans\" font-weight=\"600\"";
// Drawn around the origin, so that one translate centres it on the badge. The white stroke of 13
// under the amber one of 5 leaves a gap of 4 on either side of the slash.
constexpr const char* GLYPH_PICTURE_CROSSED =
    "<rect x=\"-32\" y=\"-26\" width=\"64\" height=\"52\" rx=\"7\" fill=\"#FFFFFF\"/>"
    "<path d=\"M-24 18 L-8 0 L4 12 L12 4 L24 18 Z\" fill=\"#A66300\"/>"
    "<circle cx=\"12\" cy=\"-12\" r=\"6\" fill=\"#A66300\"/>"
    "<path d=\"M-38 34 L38 -34\" stroke=\"#FFFFFF\" stroke-width=\"13\" stroke-linecap=\"round\"/>"
    "<path d=\"M-38 34 L38 -34\" stroke=\"#A66300\" stroke-width=\"5\" stroke-linecap=\"round\"/>";

// One row of the card. The size sets both the font and, through advance, the room the row takes; a
// divider's text and colour are not used.
struct Line {
  int size = 0;  // 0: the divider
  std::string text;
  const char* colour = INK;
};

// The height of a row, 1.3 times its font size, rounded: 54 gives 70, 42 gives 55, 38 gives 49.
// The divider takes a fixed 22.
int advance(int size) { return size == 0 ? 22 : static_cast<int>(std::lround(size * 1.3)); }

// Keeps a name from being read as markup. Going byte by byte is enough for UTF-8, since the bytes
// of its longer characters never equal these four signs. It must run after fitted, as a later cut
// could split an entity such as &amp;.
std::string escaped(const std::string& text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// At most NAME_CHARACTERS characters, the last of them an ellipsis when cut.
std::string fitted(const std::string& name) {
  std::string out;
  std::size_t at = 0;
  std::size_t characters = 0;
  while (at < name.size()) {
    const std::size_t start = at;
    const auto character = Utf8::next(name, at);
    // The cut comes only when text is left after the 30th character: a name of 30 stays whole, one
    // of 31 becomes its first 29 and the ellipsis. The loop ends only because Utf8::next moves the
    // position forward.
    if (++characters >= ImportPicturesCard::NAME_CHARACTERS && at < name.size()) return out + "\u2026";
    // A piece that does not decode is left out of the result but still counts towards the limit.
    if (character) out.append(name, start, at - start);
  }
  return out;
}

// Prints without trailing zeros, so 430.0 becomes "430", where std::to_string would write
// "430.000000".
std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

}  // namespace

std::string ImportPicturesCard::svg(bool all, const std::vector<std::string>& pictures) {
  std::vector<Line> lines{{54, "Your Infobase is imported.", GREEN},
                          {0, "", INK},
                          {42, all ? "Its pictures could not be restored:" : "Some pictures could not be restored:", INK}};
  // At most NAMED rows are spent on the names. Four pictures are all named; five give three names
  // and "and 2 more", so the last row never speaks of a single picture.
  const std::size_t named = pictures.size() > NAMED ? NAMED - 1 : pictures.size();
  for (std::size_t i = 0; i < named; ++i) lines.push_back({38, fitted(pictures[i]), MUTED});
  if (pictures.size() > named) lines.push_back({38, "and " + std::to_string(pictures.size() - named) + " more", MUTED});
  lines.push_back({38, "Tap the fox to close.", BRAND});

  // With one picture the fixed parts make 202 and the rows 70 + 22 + 55 + 49 + 49 = 245, so the
  // body is 447 high. The gap of 18 under the badge appears again where the first row is placed,
  // and both must agree.
  int bodyHeight = PAD_TOP + BADGE + 18 + PAD_BOTTOM;
  for (const Line& line : lines) bodyHeight += advance(line.size);
  // Half of the stroke lies outside the path, so the outline starts 3 + 1 = 4 units in; otherwise
  // the edge of the picture would clip it.
  const int top = STROKE / 2 + 1;
  const int bottom = top + bodyHeight;
  const int height = bottom + TAIL + STROKE;
  const int left = top;
  const int right = CARD_WIDTH - top;
  const double middle = CARD_WIDTH / 2.0;
  const int radius = 44;
  const std::string m = number(middle);
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" "
                    "version=\"1.2\" baseProfile=\"tiny\" width=\"" +
                    std::to_string(CARD_WIDTH) + "\" height=\"" + std::to_string(height) + "\" viewBox=\"0 0 " +
                    std::to_string(CARD_WIDTH) + " " + std::to_string(height) + "\">\n";
  // The outline runs clockwise from the top left, with a quadratic curve at each corner. On the
  // way back along the bottom it leaves the edge at 458, goes down to the tip at 430 and returns
  // at 402.
  out += "<path d=\"M" + std::to_string(left + radius) + " " + std::to_string(top) + " H" +
         std::to_string(right - radius) + " Q" + std::to_string(right) + " " + std::to_string(top) + " " +
         std::to_string(right) + " " + std::to_string(top + radius) + " V" + std::to_string(bottom - radius) + " Q" +
         std::to_string(right) + " " + std::to_string(bottom) + " " + std::to_string(right - radius) + " " +
         std::to_string(bottom) + " H" + number(middle + 28) + " L" + m + " " + std::to_string(bottom + TAIL) + " L" +
         number(middle - 28) + " " + std::to_string(bottom) + " H" + std::to_string(left + radius) + " Q" +
         std::to_string(left) + " " + std::to_string(bottom) + " " + std::to_string(left) + " " +
         std::to_string(bottom - radius) + " V" + std::to_string(top + radius) + " Q" + std::to_string(left) + " " +
         std::to_string(top) + " " + std::to_string(left + radius) + " " + std::to_string(top) +
         " Z\" fill=\"#FFFFFF\" stroke=\"" + BRAND + "\" stroke-width=\"" + std::to_string(STROKE) +
         "\" stroke-linejoin=\"round\"/>\n";
  const double badgeY = top + PAD_TOP + BADGE / 2.0;
  // The faint black disc, 4 units lower, is written before the badge so that it shows only as a
  // shadow below it.
  out += "<circle cx=\"" + m + "\" cy=\"" + number(badgeY + 4) + "\" r=\"" + number(BADGE / 2.0) +
         "\" fill=\"#000000\" fill-opacity=\"0.08\"/>\n";
  out += "<circle cx=\"" + m + "\" cy=\"" + number(badgeY) + "\" r=\"" + number(BADGE / 2.0) + "\" fill=\"" + AMBER +
         "\"/>\n";
  out += "<g transform=\"translate(" + m + " " + number(badgeY) + ") scale(0.92)\">" + GLYPH_PICTURE_CROSSED + "</g>\n";
  int y = top + PAD_TOP + BADGE + 18;
  for (const Line& line : lines) {
    if (line.size == 0) {
      out += "<path d=\"M" + number(middle - 150) + " " + std::to_string(y + 11) + " H" + number(middle + 150) +
             "\" stroke=\"#DCE5EF\" stroke-width=\"4\" stroke-linecap=\"round\"/>\n";
    } else {
      // y is the top of the row, while SVG places text by its baseline. The first row starts at
      // 160 and its size of 54 puts the baseline at 160 + 55 = 215.
      const long baseline = y + std::lround(line.size * 1.02);
      out += "<text xml:space=\"preserve\" x=\"" + m + "\" y=\"" + std::to_string(baseline) + "\" " + FONT +
             " font-size=\"" + std::to_string(line.size) + "\" text-anchor=\"middle\" fill=\"" + line.colour + "\">" +
             escaped(line.text) + "</text>\n";
    }
    y += advance(line.size);
  }
  return out + "</svg>\n";
}

}  // namespace ossel
