/*
 * Converts a touch's stored stage positions into an object's own space and tells whether its
 * target lies within an object.
 */
#include "platform/display/Touch.h"

#include "platform/display/DisplayObject.h"

namespace ossel {

Point Touch::getLocation(const DisplayObject& space) const { return space.globalToLocal({globalX, globalY}); }

Point Touch::getPreviousLocation(const DisplayObject& space) const {
  return space.globalToLocal({previousGlobalX, previousGlobalY});
}

// Converting both ends before subtracting applies the space's scale: 10 on the stage is 5 at
// double size.
Point Touch::getMovement(const DisplayObject& space) const {
  const Point now = getLocation(space);
  const Point before = getPreviousLocation(space);
  return {now.x - before.x, now.y - before.y};
}

bool Touch::isTouching(const DisplayObject& object) const {
  const auto current = target.lock();
  return current && object.contains(current.get());
}

}  // namespace ossel
