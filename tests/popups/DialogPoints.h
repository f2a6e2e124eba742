#pragma once

#include "mvc/view/popups/DiririzPopup.h"
#include "platform/Point.h"
#include "platform/display/Image.h"
#include "platform/display/Texture.h"

namespace ossel::popuptest {

// A point on a dialog's wheel clear of the message picture above it and of the mascot
// in front of it. (The wheel's bounds grow as it turns, so its size comes from its
// texture.)
inline Point onTheWheel(const DiririzPopup& popup) {
  const double size = popup.rurarud()->texture()->width() * popup.rurarud()->scaleX();
  return {popup.rurarud()->x() - 0.3 * size, popup.rurarud()->y() + 0.3 * size};
}

}  // namespace ossel::popuptest
