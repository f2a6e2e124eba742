#pragma once

#include <string>

#include "platform/Value.h"

namespace ossel {

class DisplayObject;

// An event dispatched through the display list (see DisplayObject.h for the
// dispatch rules). Subclasses carry extra data: TouchEvent, KeyboardEvent,
// EnterFrameEvent.
class Event {
 public:
  static constexpr const char* ADDED = "added";
  static constexpr const char* ADDED_TO_STAGE = "addedToStage";
  static constexpr const char* REMOVED = "removed";
  static constexpr const char* REMOVED_FROM_STAGE = "removedFromStage";
  static constexpr const char* ENTER_FRAME = "enterFrame";
  static constexpr const char* TRIGGERED = "triggered";
  static constexpr const char* TOUCH = "touch";
  static constexpr const char* KEY_DOWN = "keyDown";
  static constexpr const char* KEY_UP = "keyUp";
  static constexpr const char* CHANGE = "change";
  static constexpr const char* COMPLETE = "complete";
  static constexpr const char* RESIZE = "resize";
  static constexpr const char* SELECT = "select";
  static constexpr const char* SCROLL = "scroll";
  static constexpr const char* OPEN = "open";
  static constexpr const char* CLOSE = "close";

  explicit Event(std::string type, bool bubbles = false, Value data = nullptr);
  virtual ~Event() = default;
  Event(const Event&) = default;
  Event& operator=(const Event&) = default;

  [[nodiscard]] const std::string& type() const { return _type; }
  [[nodiscard]] bool bubbles() const { return _bubbles; }
  [[nodiscard]] const Value& data() const { return _data; }

  // The object the event was dispatched on, and the one whose listeners run now.
  [[nodiscard]] DisplayObject* target() const { return _target; }
  [[nodiscard]] DisplayObject* currentTarget() const { return _currentTarget; }

  // Stops the event after the listeners of the current object.
  void stopPropagation() { _propagationStopped = true; }
  // Stops the event at once: no further listener runs, not even on this object.
  void stopImmediatePropagation() {
    _propagationStopped = true;
    _immediateStopped = true;
  }
  [[nodiscard]] bool isPropagationStopped() const { return _propagationStopped; }
  [[nodiscard]] bool isImmediatePropagationStopped() const { return _immediateStopped; }

  // Asks whoever sent the event not to run its default action (the back key's exit).
  void preventDefault() { _defaultPrevented = true; }
  [[nodiscard]] bool isDefaultPrevented() const { return _defaultPrevented; }

  template <typename T>
  [[nodiscard]] T* as() {
    return dynamic_cast<T*>(this);
  }

  // Set by the dispatcher. resetPropagation lets a dispatcher that sends one event
  // along several paths (a touch change on several targets) start each path afresh.
  void resetPropagation() {
    _propagationStopped = false;
    _immediateStopped = false;
  }
  void setTarget(DisplayObject* target) { _target = target; }
  void setCurrentTarget(DisplayObject* current) { _currentTarget = current; }

 private:
  std::string _type;
  bool _bubbles;
  Value _data;
  DisplayObject* _target = nullptr;
  DisplayObject* _currentTarget = nullptr;
  bool _propagationStopped = false;
  bool _immediateStopped = false;
  bool _defaultPrevented = false;
};

// The per-frame event, sent to every object on a running stage that listens to
// Event::ENTER_FRAME.
class EnterFrameEvent : public Event {
 public:
  explicit EnterFrameEvent(double passedTime)
      : Event(ENTER_FRAME), _passedTime(passedTime) {}
  // Seconds since the previous frame.
  [[nodiscard]] double passedTime() const { return _passedTime; }

 private:
  double _passedTime;
};

}  // namespace ossel
