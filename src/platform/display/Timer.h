#pragma once

#include <memory>

#include "platform/Signal.h"
#include "platform/display/FrameClock.h"

namespace ossel {

// A millisecond timer on the frame clock: after start(), onTimer fires every
// delay() milliseconds (checked once a frame, catching up on missed periods); with
// a repeat count it stops after that many and fires onTimerComplete. Repeat count 0
// repeats for ever. Destroying the timer (even inside its own callback) is safe.
class Timer {
 public:
  explicit Timer(double delayMs, int repeatCount = 0, std::shared_ptr<FrameClock> clock = nullptr);
  ~Timer();
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;

  void start();
  void stop();
  // Stops and sets the count back to 0.
  void reset();

  [[nodiscard]] bool running() const { return _running; }
  [[nodiscard]] double delay() const { return _delayMs; }
  void setDelay(double delayMs);
  [[nodiscard]] int repeatCount() const { return _repeatCount; }
  void setRepeatCount(int count) { _repeatCount = count; }
  [[nodiscard]] int currentCount() const { return _currentCount; }

  Signal<> onTimer;
  Signal<> onTimerComplete;

 private:
  void onFrame();

  std::shared_ptr<FrameClock> _clock;
  double _delayMs;
  int _repeatCount;
  int _currentCount = 0;
  bool _running = false;
  double _nextDueSeconds = 0;
  Signal<double>::Connection _connection = 0;
  std::shared_ptr<bool> _alive;
};

}  // namespace ossel
