#pragma once

#include <cstdint>
#include <string>

#include "platform/display/Rectangle.h"

namespace ossel {

// The data of the model action "showTutorial" (its message is the tutorial's
// settings key). The id alone decides the tutorial, its key and its picture; the
// rectangle is the stage area to light (the wheel, domain, settings and quick-help
// requests carry (0, 0, radius, 0)), the radius the wheel tutorial's circle.
// Senders may add texturename and offsetX, which the module does not use.
struct TutorialRequest {
  std::int32_t id = -1;
  Rectangle rectangle;
  double radius = 0;
  std::string texturename;
  double offsetX = 0;
};

}  // namespace ossel
