/*
 * Turns the touches on a sheet into rotation, zoom and movement. onTouch() sorts each event by the
 * number and phases of its fingers: two start the pinch mode and drive turnAndZoom(), one moves
 * the sheet while the mode is on. Positions are read in the parent's space, because the sheet's
 * own space changes with every step, and _pinching carries the mode from event to event.
 */
#include "mvc/view/components/TouchSheetManager.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/Touch.h"
#include "platform/display/TouchEvent.h"

namespace ossel {
namespace {

bool isDown(TouchPhase phase) { return phase == TouchPhase::Moved || phase == TouchPhase::Stationary; }

// A finger that did not move in this event has not moved since its last event either.
Point previousOf(const Touch& touch, const DisplayObject& space) {
  return touch.phase == TouchPhase::Stationary ? touch.getLocation(space) : touch.getPreviousLocation(space);
}

}  // namespace

TouchSheetManager::TouchSheetManager() {
  _touchListener = addEventListener(Event::TOUCH, [this](Event& event) {
    if (auto* touch = event.as<TouchEvent>()) onTouch(*touch);
  });
}

TouchSheetManager::~TouchSheetManager() { removeEventListener(Event::TOUCH, _touchListener); }

void TouchSheetManager::forceReset() {
  _pinching = false;
  if (_restoreCallback) _restoreCallback();
}

void TouchSheetManager::startPinch() {
  _pinching = true;
  if (_canPinchCallback) _canPinchCallback();
}

void TouchSheetManager::onTouch(TouchEvent& event) {
  const std::vector<Touch> touches = event.getTouches(*this);
  // Two fingers landing together start the mode before anything moves. Stopping the event keeps it
  // from the containers above.
  if (touches.size() >= 2 && touches[0].phase == TouchPhase::Began && touches[1].phase == TouchPhase::Began) {
    startPinch();
    event.stopPropagation();
    return;
  }
  const bool twoMoving = touches.size() >= 2 && isDown(touches[0].phase) && isDown(touches[1].phase) &&
                         (touches[0].phase == TouchPhase::Moved || touches[1].phase == TouchPhase::Moved);
  if (twoMoving) {
    if (!_pinching) startPinch();
    // Three fingers or more start the mode but move nothing.
    if (touches.size() == 2) turnAndZoom(touches[0], touches[1]);
    event.stopPropagation();
    return;
  }
  if (touches.size() != 1) return;
  const Touch& touch = touches.front();
  if (_pinching) {
    followOneFinger(touch);
    event.stopPropagation();
  }
  // Not tied to the pinch mode, so a double tap asks for the restore even when the mode is off.
  if (touch.phase == TouchPhase::Ended && touch.tapCount == 2) {
    _pinching = false;
    if (_restoreCallback) _restoreCallback();
  }
}

// The sheet turns by the change of the fingers' angle, grows by the change of their
// distance, and keeps the point between them under the fingers.
void TouchSheetManager::turnAndZoom(const Touch& first, const Touch& second) {
  const DisplayObjectContainer* space = parent();
  if (space == nullptr) return;
  const Point a = first.getLocation(*space);
  const Point b = second.getLocation(*space);
  const Point previousA = previousOf(first, *space);
  const Point previousB = previousOf(second, *space);
  const double currentX = a.x - b.x;
  const double currentY = a.y - b.y;
  const double previousX = previousA.x - previousB.x;
  const double previousY = previousA.y - previousB.y;
  const double previousLength = std::hypot(previousX, previousY);
  // Fingers on the same point have no distance to divide by.
  if (previousLength == 0) return;

  // Must be computed before the rotation and scale change, as it relies on the sheet's old
  // placement. It becomes the pivot, and the pivot is put at the new middle.
  const Point previousMiddleOnSheet =
      globalToLocal(space->localToGlobal({(previousA.x + previousB.x) / 2, (previousA.y + previousB.y) / 2}));
  setRotation(rotation() + std::atan2(currentY, currentX) - std::atan2(previousY, previousX));
  setPivot(previousMiddleOnSheet.x, previousMiddleOnSheet.y);
  setPosition((a.x + b.x) / 2, (a.y + b.y) / 2);
  // Fingers moving from 100 to 150 apart give 1.5. A scale of 6 would become 9 and is held at 8.
  const double factor = std::hypot(currentX, currentY) / previousLength;
  setScaleX(std::clamp(scaleX() * factor, MIN_SCALE, MAX_SCALE));
  setScaleY(std::clamp(scaleY() * factor, MIN_SCALE, MAX_SCALE));
}

void TouchSheetManager::followOneFinger(const Touch& touch) {
  const DisplayObjectContainer* space = parent();
  if (space == nullptr || touch.phase != TouchPhase::Moved) return;
  const Point movement = touch.getMovement(*space);
  setPosition(x() + movement.x, y() + movement.y);
}

}  // namespace ossel
