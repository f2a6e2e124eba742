/*
 * Keeps a weak reference to the focused text editor, one per thread, so having the focus does not
 * keep an editor alive.
 */
#include "platform/ui/FocusManager.h"

#include "platform/ui/TextEditor.h"

namespace ossel {
namespace {
thread_local std::weak_ptr<TextEditor> focused;
}  // namespace

std::shared_ptr<TextEditor> FocusManager::focusedEditor() { return focused.lock(); }

void FocusManager::clearFocus() {
  if (auto editor = focused.lock()) editor->clearFocus();
  focused.reset();
}

void FocusManager::setFocusedEditor(const std::shared_ptr<TextEditor>& editor) { focused = editor; }

void FocusManager::releaseFocus(const TextEditor* editor) {
  const auto current = focused.lock();
  // An editor that gives up focus late must not clear it for the one that took over.
  if (!current || current.get() == editor) focused.reset();
}

}  // namespace ossel
