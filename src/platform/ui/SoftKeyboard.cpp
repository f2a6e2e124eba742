#include "platform/ui/SoftKeyboard.h"

namespace ossel {
namespace {
// The keyboard belongs to the UI thread; each thread sees its own.
thread_local double keyboardHeight = 0;
thread_local bool keyboardOpen = false;
}  // namespace

double SoftKeyboard::height() { return keyboardHeight; }
void SoftKeyboard::setHeight(double height) { keyboardHeight = height < 0 ? 0 : height; }
bool SoftKeyboard::isOpen() { return keyboardOpen; }
void SoftKeyboard::setOpen(bool open) { keyboardOpen = open; }

}  // namespace ossel
