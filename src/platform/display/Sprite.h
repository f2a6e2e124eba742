#pragma once

#include "platform/display/DisplayObjectContainer.h"

namespace ossel {

// The plain container that views build on.
class Sprite : public DisplayObjectContainer {
 public:
  Sprite() = default;
};

}  // namespace ossel
