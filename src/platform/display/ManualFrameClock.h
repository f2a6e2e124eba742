#pragma once

#include "platform/display/FrameClock.h"

namespace ossel {

// A clock that moves only when told: advance(seconds) is one frame.
class ManualFrameClock : public FrameClock {
 public:
  [[nodiscard]] double seconds() const override { return _seconds; }
  // One frame of `seconds`.
  void advance(double seconds);
  // `frames` frames of `frameSeconds` each.
  void advanceFrames(int frames, double frameSeconds = 1.0 / 60.0);

 private:
  double _seconds = 0;
};

}  // namespace ossel
