/*
 * Fills in an event; its targets stay null until a dispatcher sets them.
 */
#include "platform/display/Event.h"

#include <utility>

namespace ossel {

Event::Event(std::string type, bool bubbles, Value data)
    : _type(std::move(type)), _bubbles(bubbles), _data(std::move(data)) {}

}  // namespace ossel
