#pragma once

namespace ossel {

class DisplayObject;

// An object that the animation clock advances: a tween or a delayed call.
class Animatable {
 public:
  virtual ~Animatable() = default;

  // Moves the object on by the given seconds; answers true once it has finished, after
  // which the clock lets it go.
  virtual bool advanceTime(double seconds) = 0;

  // Whether this is a tween of the given display object.
  [[nodiscard]] virtual bool isTweenOf(const DisplayObject* /*target*/) const { return false; }
};

}  // namespace ossel
