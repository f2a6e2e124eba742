#pragma once

#include <cstdint>
#include <memory>

#include "platform/Signal.h"

namespace ossel {

// The time source of the UI thread: the stage's frames and the millisecond timers
// follow it. The real clock ticks about 60 times a second on the Qt event loop;
// tests install a ManualFrameClock and call advance().
class FrameClock {
 public:
  virtual ~FrameClock() = default;

  // Seconds since the clock was created.
  [[nodiscard]] virtual double seconds() const = 0;
  [[nodiscard]] std::int64_t milliseconds() const {
    return static_cast<std::int64_t>(seconds() * 1000.0);
  }

  // Dispatched once per frame with the seconds since the previous frame.
  Signal<double> onFrame;

  // The clock of the current thread: a RealFrameClock unless one was installed.
  static std::shared_ptr<FrameClock> current();
  // Installs the clock for this thread; null goes back to a fresh real clock.
  // Stages and timers made afterwards follow it.
  static void setCurrent(std::shared_ptr<FrameClock> clock);
};

}  // namespace ossel
