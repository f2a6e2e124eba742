/*
 * Adds the given thumb as a child at construction; a null thumb leaves the bar empty.
 */
#include "platform/ui/ScrollBar.h"

#include <utility>

namespace ossel {

ScrollBar::ScrollBar(Direction direction, std::shared_ptr<Button> thumb)
    : _direction(direction), _thumb(std::move(thumb)) {
  if (_thumb) addChild(_thumb);
}

}  // namespace ossel
