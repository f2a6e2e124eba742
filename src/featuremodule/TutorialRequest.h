#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/display/Rectangle.h"

namespace ossel {

class TrayComponent;

// The data of the model action "showTutorial" (its message is the tutorial's
// settings key). The id alone decides the tutorial, its key and its picture; the
// rectangle is the stage area to light (the wheel, domain, settings and quick-help
// requests carry (0, 0, radius, 0)), the radius the wheel tutorial's circle.
// Senders may add texturename and offsetX, which the module does not use. A tray
// that asks for the tray tutorial names itself in trayComponent, so that it can be
// focused for naming once the tutorial is dismissed.
struct TutorialRequest {
  std::int32_t id = -1;
  Rectangle rectangle;
  double radius = 0;
  std::string texturename;
  double offsetX = 0;
  std::weak_ptr<TrayComponent> trayComponent;
};

}  // namespace ossel
