#pragma once

#include "platform/ui/TextInput.h"

namespace ossel {

// A text input of several lines that wrap at word boundaries; the text starts at
// the top of the box and scrolls to keep the caret in view.
class TextArea : public TextInput {
 public:
  explicit TextArea(double width = 400, double height = 200);
};

}  // namespace ossel
