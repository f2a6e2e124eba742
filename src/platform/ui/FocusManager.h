#pragma once

#include <memory>

namespace ossel {

class TextEditor;

// Which text editor of the UI thread has the focus. At most one has it: an editor
// that takes the focus takes it from the one before.
class FocusManager {
 public:
  // The focused editor, or null.
  static std::shared_ptr<TextEditor> focusedEditor();
  // Takes the focus from whichever editor has it.
  static void clearFocus();

 private:
  friend class TextEditor;
  static void setFocusedEditor(const std::shared_ptr<TextEditor>& editor);
  static void releaseFocus(const TextEditor* editor);
};

}  // namespace ossel
