/*
 * Registers the two fonts through the font registry, skipping the load when both are present.
 */
#include "mvc/view/FontEmbeds.h"

namespace ossel {

bool FontEmbeds::registerFonts() {
  FontRegistry& registry = FontRegistry::instance();
  if (registry.isRegistered(MyradProRegular) && registry.isRegistered(MyradProSemiBold)) return true;
  return registry.registerDefaultFonts();
}

}  // namespace ossel
