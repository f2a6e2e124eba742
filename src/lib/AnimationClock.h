#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "lib/Animatable.h"

namespace ossel {

// The application's own clock for tweens and delayed calls. It reads no wall time: it
// moves only when the root application advances it, once per frame, so everything on
// it stands still while no frames arrive.
class AnimationClock {
 public:
  AnimationClock() = default;
  AnimationClock(const AnimationClock&) = delete;
  AnimationClock& operator=(const AnimationClock&) = delete;

  // Puts an object on the clock; it takes its first step at the next update. Adding an
  // object that is already on the clock does nothing.
  void add(std::shared_ptr<Animatable> object);
  // Takes an object off the clock; it never finishes, so its callback never runs.
  void remove(const Animatable* object);
  // Takes every tween of the target off the clock; delayed calls stay.
  void removeTweens(const DisplayObject* target);
  // Takes everything off the clock.
  void purge();

  [[nodiscard]] bool contains(const Animatable* object) const;
  [[nodiscard]] bool containsTweens(const DisplayObject* target) const;
  [[nodiscard]] std::size_t size() const { return _slots.size(); }
  // The total of the seconds the clock has been advanced by.
  [[nodiscard]] double elapsedTime() const { return _elapsedTime; }

  // Advances every object on the clock by the seconds of this frame. Objects added
  // during the update wait for the next one; objects removed during it take no
  // further step.
  void update(double seconds);

 private:
  struct Slot {
    std::shared_ptr<Animatable> object;
    bool active = true;
  };

  void eraseSlot(const std::shared_ptr<Slot>& slot);

  std::vector<std::shared_ptr<Slot>> _slots;
  double _elapsedTime = 0;
};

}  // namespace ossel
