#pragma once

#include "platform/display/Event.h"

namespace ossel {

// A key pressed or released. The desktop's Escape and the phone's back key both
// arrive with keyCode() == BACK.
class KeyboardEvent : public Event {
 public:
  static constexpr int BACK = 16777238;

  KeyboardEvent(std::string type, int keyCode, std::string text = {}, bool shiftKey = false,
                bool ctrlKey = false, bool altKey = false);

  [[nodiscard]] int keyCode() const { return _keyCode; }
  [[nodiscard]] const std::string& text() const { return _text; }
  [[nodiscard]] bool shiftKey() const { return _shift; }
  [[nodiscard]] bool ctrlKey() const { return _ctrl; }
  [[nodiscard]] bool altKey() const { return _alt; }
  [[nodiscard]] bool isBack() const { return _keyCode == BACK; }

 private:
  int _keyCode;
  std::string _text;
  bool _shift;
  bool _ctrl;
  bool _alt;
};

}  // namespace ossel
