#pragma once

#include "platform/display/FontRegistry.h"

namespace ossel {

// The two embedded cuts of the application's typeface, by the family names the
// text formats use. The root application registers them at start-up; the
// preloader's labels ask for them earlier, and the font registry loads them on
// that first use.
class FontEmbeds {
 public:
  static constexpr const char* MyradProRegular = FontRegistry::REGULAR;
  static constexpr const char* MyradProSemiBold = FontRegistry::SEMIBOLD;

  // Registers both cuts; false when one of them cannot be loaded.
  static bool registerFonts();
};

}  // namespace ossel
