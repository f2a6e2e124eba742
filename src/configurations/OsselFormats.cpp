/*
 * Builds the four shared tray formats, black or white and left or right aligned, with one helper
 * and the calling thread's standard font size.
 */
#include "configurations/OsselFormats.h"

#include "configurations/OsselConfig.h"

namespace ossel {

void OsselFormats::build() {
  // Formats keep the size they were built with, so a later change needs another call.
  const double size = OsselConfig::standardFontSize;
  TRAY_BLACKTEXT_FORMAT = trayFormat(0x000000, TextAlign::Left, size);
  TRAY_WHITETEXT_FORMAT = trayFormat(0xFFFFFF, TextAlign::Left, size);
  TRAY_TALLY_FORMAT_WHITE = trayFormat(0xFFFFFF, TextAlign::Right, size);
  TRAY_TALLY_FORMAT_BLACK = trayFormat(0x000000, TextAlign::Right, size);
}

TextFormat OsselFormats::trayFormat(std::uint32_t color, TextAlign align, double size) {
  TextFormat format;
  format.font = FONT_SEMIBOLD;
  format.size = size;
  format.color = color;
  format.horizontalAlign = align;
  format.leftMargin = 0;  // indent 0
  return format;
}

}  // namespace ossel
