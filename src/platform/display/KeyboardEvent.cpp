/*
 * Builds a key event by moving the type and text in and recording the key code and three modifier
 * flags.
 */
#include "platform/display/KeyboardEvent.h"

#include <utility>

namespace ossel {

KeyboardEvent::KeyboardEvent(std::string type, int keyCode, std::string text, bool shiftKey,
                             bool ctrlKey, bool altKey)
    : Event(std::move(type), false),
      _keyCode(keyCode),
      _text(std::move(text)),
      _shift(shiftKey),
      _ctrl(ctrlKey),
      _alt(altKey) {}

}  // namespace ossel
