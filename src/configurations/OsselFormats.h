#pragma once

#include "platform/display/TextFormat.h"

namespace ossel {

// The four shared text formats of the tray views, per thread. build() makes them
// again for the current standard font size once start-up knows the UI scale.
class OsselFormats {
 public:
  static constexpr const char* FONT_REGULAR = "myradpro_regular";
  static constexpr const char* FONT_SEMIBOLD = "myradpro_semibold";

  static constexpr double DEFAULT_FONT_SIZE = 50;  // the standard size at UI scale 1

  // Semibold, indent 0, in the colour and alignment given.
  static TextFormat trayFormat(std::uint32_t color, TextAlign align, double size);
  // Builds the formats again for OsselConfig::standardFontSize.
  static void build();

  static inline thread_local TextFormat TRAY_BLACKTEXT_FORMAT =
      trayFormat(0x000000, TextAlign::Left, DEFAULT_FONT_SIZE);
  static inline thread_local TextFormat TRAY_WHITETEXT_FORMAT =
      trayFormat(0xFFFFFF, TextAlign::Left, DEFAULT_FONT_SIZE);
  static inline thread_local TextFormat TRAY_TALLY_FORMAT_WHITE =
      trayFormat(0xFFFFFF, TextAlign::Right, DEFAULT_FONT_SIZE);
  static inline thread_local TextFormat TRAY_TALLY_FORMAT_BLACK =
      trayFormat(0x000000, TextAlign::Right, DEFAULT_FONT_SIZE);
};

}  // namespace ossel
