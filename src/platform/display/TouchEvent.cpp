/*
 * Holds the touches sent with one event and picks out those on an object or its descendants, by
 * phase or id.
 */
#include "platform/display/TouchEvent.h"

#include <utility>

#include "platform/display/DisplayObject.h"

namespace ossel {

TouchEvent::TouchEvent(std::vector<Touch> touches, bool shiftKey, bool ctrlKey)
    : Event(TOUCH, true), _touches(std::move(touches)), _shift(shiftKey), _ctrl(ctrlKey) {}

const Touch* TouchEvent::getTouch(const DisplayObject& target, std::optional<TouchPhase> phase, int id) const {
  for (const Touch& touch : _touches) {
    if (phase && touch.phase != *phase) continue;
    // A negative id matches every touch, which leaves 0 free as an id to ask for.
    if (id >= 0 && touch.id != id) continue;
    // The pointer leads into _touches, so it is valid only while this event lives; getTouches()
    // returns copies.
    if (touch.isTouching(target)) return &touch;
  }
  return nullptr;
}

std::vector<Touch> TouchEvent::getTouches(const DisplayObject& target, std::optional<TouchPhase> phase) const {
  std::vector<Touch> result;
  for (const Touch& touch : _touches)
    if ((!phase || touch.phase == *phase) && touch.isTouching(target)) result.push_back(touch);
  return result;
}

bool TouchEvent::interactsWith(const DisplayObject& target) const { return getTouch(target) != nullptr; }

}  // namespace ossel
