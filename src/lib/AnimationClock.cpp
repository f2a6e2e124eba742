/*
 * Steps tweens and delayed calls through shared slots that pair an object with an active flag. An
 * update walks a copy of the slot list, so callbacks may add, remove or purge while it runs.
 * Taking an object off drops its slot and clears the flag, and the flag is what makes a running
 * update skip an object that its copy still holds.
 */
#include "lib/AnimationClock.h"

#include <algorithm>
#include <utility>

namespace ossel {

void AnimationClock::add(std::shared_ptr<Animatable> object) {
  if (!object || contains(object.get())) return;
  _slots.push_back(std::make_shared<Slot>(Slot{std::move(object)}));
}

void AnimationClock::remove(const Animatable* object) {
  const auto found = std::find_if(_slots.begin(), _slots.end(),
                                  [object](const auto& slot) { return slot->object.get() == object; });
  if (found != _slots.end()) eraseSlot(*found);
}

void AnimationClock::removeTweens(const DisplayObject* target) {
  if (target == nullptr) return;
  const auto snapshot = _slots;
  for (const auto& slot : snapshot) {
    if (slot->object->isTweenOf(target)) eraseSlot(slot);
  }
}

void AnimationClock::purge() {
  // Clearing the list alone would not stop an update in progress, which would go on to step the
  // objects left in its copy.
  for (auto& slot : _slots) slot->active = false;
  _slots.clear();
}

bool AnimationClock::contains(const Animatable* object) const {
  return std::any_of(_slots.begin(), _slots.end(),
                     [object](const auto& slot) { return slot->object.get() == object; });
}

bool AnimationClock::containsTweens(const DisplayObject* target) const {
  return std::any_of(_slots.begin(), _slots.end(),
                     [target](const auto& slot) { return slot->object->isTweenOf(target); });
}

void AnimationClock::update(double seconds) {
  // Negative seconds count as 0, so the elapsed total never runs backwards.
  const double step = std::max(0.0, seconds);
  _elapsedTime += step;
  const auto snapshot = _slots;
  for (const auto& slot : snapshot) {
    if (!slot->active) continue;
    // Keep the object alive while it steps, even if its callback takes it off.
    const std::shared_ptr<Animatable> object = slot->object;
    if (object->advanceTime(step) && slot->active) eraseSlot(slot);
  }
}

void AnimationClock::eraseSlot(const std::shared_ptr<Slot>& slot) {
  slot->active = false;
  std::erase(_slots, slot);
}

}  // namespace ossel
