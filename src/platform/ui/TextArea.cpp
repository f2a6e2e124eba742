/*
 * A text input that switches to multiline editing when it is made.
 */
#include "platform/ui/TextArea.h"

namespace ossel {

TextArea::TextArea(double width, double height) : TextInput(width, height) { setMultilineEditing(true); }

}  // namespace ossel
