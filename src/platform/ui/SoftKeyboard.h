#pragma once

namespace ossel {

// What the text controls know of the on-screen keyboard. A desktop has none: the
// keyboard "opens" with a height of 0 whenever a text control takes the focus.
// Tests set a height to see how the screens make room for a phone's keyboard.
class SoftKeyboard {
 public:
  static double height();
  static void setHeight(double height);
  // The control with the focus reports the keyboard as open.
  static bool isOpen();
  static void setOpen(bool open);
};

}  // namespace ossel
