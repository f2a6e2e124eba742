#pragma once

#include <optional>
#include <vector>

#include "platform/display/Event.h"
#include "platform/display/Touch.h"

namespace ossel {

// Sent (type Event::TOUCH, bubbling) to the target of every touch that changed. It
// carries all the stage's current touches: the changed ones with their new phase,
// the others as Stationary. An object's listener picks its own with getTouch(*this).
class TouchEvent : public Event {
 public:
  explicit TouchEvent(std::vector<Touch> touches, bool shiftKey = false, bool ctrlKey = false);

  [[nodiscard]] const std::vector<Touch>& touches() const { return _touches; }
  [[nodiscard]] bool shiftKey() const { return _shift; }
  [[nodiscard]] bool ctrlKey() const { return _ctrl; }

  // The first touch on `target` (or a descendant), optionally of one phase; null when none.
  [[nodiscard]] const Touch* getTouch(const DisplayObject& target,
                                      std::optional<TouchPhase> phase = std::nullopt,
                                      int id = -1) const;
  [[nodiscard]] std::vector<Touch> getTouches(const DisplayObject& target,
                                              std::optional<TouchPhase> phase = std::nullopt) const;
  [[nodiscard]] bool interactsWith(const DisplayObject& target) const;

 private:
  std::vector<Touch> _touches;
  bool _shift;
  bool _ctrl;
};

}  // namespace ossel
