/*
 * Turns timer timeouts into frames that carry the measured time since the previous one, so a late
 * timeout reports a longer step.
 */
#include "platform/display/RealFrameClock.h"

#include <QElapsedTimer>
#include <QTimer>

namespace ossel {

RealFrameClock::RealFrameClock(int intervalMs)
    : _elapsed(std::make_unique<QElapsedTimer>()), _timer(std::make_unique<QTimer>()) {
  _elapsed->start();
  _timer->setTimerType(Qt::PreciseTimer);
  _timer->setInterval(intervalMs);
  QObject::connect(_timer.get(), &QTimer::timeout, [this] { tick(); });
  _timer->start();
}

// Defined here because the header only forward-declares the Qt timer types that the unique_ptr
// members delete.
RealFrameClock::~RealFrameClock() = default;

double RealFrameClock::seconds() const { return static_cast<double>(_elapsed->nsecsElapsed()) / 1e9; }

void RealFrameClock::tick() {
  const double now = seconds();
  // _lastTick starts at 0, so the first frame covers the time since construction.
  const double passed = now - _lastTick;
  _lastTick = now;
  onFrame.dispatch(passed);
}

}  // namespace ossel
