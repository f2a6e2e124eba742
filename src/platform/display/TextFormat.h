#pragma once

#include <cstdint>
#include <string>

namespace ossel {

enum class TextAlign { Left, Center, Right, Justify };
enum class VerticalAlign { Top, Center, Bottom };

// How a text field draws its text: face, size in reference pixels, colour and
// paragraph settings.
struct TextFormat {
  std::string font = "myradpro_regular";
  double size = 12;
  std::uint32_t color = 0x000000;  // 0xRRGGBB
  TextAlign horizontalAlign = TextAlign::Left;
  VerticalAlign verticalAlign = VerticalAlign::Top;
  bool bold = false;
  double leading = 0;
  double leftMargin = 0;
  double rightMargin = 0;
  bool operator==(const TextFormat&) const = default;
};

}  // namespace ossel
