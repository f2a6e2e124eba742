#pragma once

#include <memory>

#include "platform/Point.h"

namespace ossel {

class DisplayObject;

enum class TouchPhase { Hover, Began, Moved, Stationary, Ended };

// One finger (or the mouse) as the stage sees it at one moment. Positions are in
// stage coordinates. A touch keeps the target it began on until it ends, even when
// it leaves that object.
struct Touch {
  int id = 0;
  TouchPhase phase = TouchPhase::Hover;
  double globalX = 0;
  double globalY = 0;
  double previousGlobalX = 0;
  double previousGlobalY = 0;
  // Taps in quick succession at about the same place: 1 for a single tap, 2 for a
  // double tap, and so on.
  int tapCount = 0;
  // For a repeated tap (tapCount 2 or more): the target of the tap it repeats, which
  // may be another object (a button that went away under the finger).
  std::weak_ptr<DisplayObject> previousTapTarget;
  // Seconds on the stage's clock.
  double timestamp = 0;
  std::weak_ptr<DisplayObject> target;

  [[nodiscard]] std::shared_ptr<DisplayObject> targetObject() const { return target.lock(); }
  [[nodiscard]] Point getLocation(const DisplayObject& space) const;
  [[nodiscard]] Point getPreviousLocation(const DisplayObject& space) const;
  [[nodiscard]] Point getMovement(const DisplayObject& space) const;
  // True when the touch's target is `object` or one of its descendants.
  [[nodiscard]] bool isTouching(const DisplayObject& object) const;
};

}  // namespace ossel
