#include "platform/display/Timer.h"

#include <algorithm>

namespace ossel {

namespace {
// A timer far behind (a long pause) fires at most this many times in one frame.
constexpr int kMaxCatchUp = 100;
}  // namespace

Timer::Timer(double delayMs, int repeatCount, std::shared_ptr<FrameClock> clock)
    : _clock(clock ? std::move(clock) : FrameClock::current()),
      _delayMs(delayMs),
      _repeatCount(repeatCount),
      _alive(std::make_shared<bool>(true)) {}

Timer::~Timer() {
  *_alive = false;
  stop();
}

void Timer::start() {
  if (_running) return;
  _running = true;
  _nextDueSeconds = _clock->seconds() + _delayMs / 1000.0;
  _connection = _clock->onFrame.add([this](double) { onFrame(); });
}

void Timer::stop() {
  if (!_running) return;
  _running = false;
  _clock->onFrame.remove(_connection);
  _connection = 0;
}

void Timer::reset() {
  stop();
  _currentCount = 0;
}

void Timer::setDelay(double delayMs) {
  _delayMs = delayMs;
  if (_running) _nextDueSeconds = _clock->seconds() + _delayMs / 1000.0;
}

void Timer::onFrame() {
  const std::shared_ptr<bool> alive = _alive;
  const double period = std::max(_delayMs, 0.0) / 1000.0;
  for (int fired = 0; _running && _clock->seconds() + 1e-9 >= _nextDueSeconds; ++fired) {
    // A zero delay fires once a frame; a timer far behind skips what it missed.
    if (fired >= kMaxCatchUp || (period == 0 && fired >= 1)) {
      _nextDueSeconds = _clock->seconds() + period;
      return;
    }
    ++_currentCount;
    _nextDueSeconds += period;
    const bool last = _repeatCount > 0 && _currentCount >= _repeatCount;
    if (last) stop();
    onTimer.dispatch();
    if (!*alive) return;
    if (last) {
      onTimerComplete.dispatch();
      return;
    }
  }
}

}  // namespace ossel
