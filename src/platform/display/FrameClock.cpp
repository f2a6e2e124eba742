/*
 * Holds one clock per thread, made on first request unless one was installed; installing null
 * makes the next request create a new one.
 */
#include "platform/display/FrameClock.h"

#include "platform/display/RealFrameClock.h"

namespace ossel {

namespace {
thread_local std::shared_ptr<FrameClock> currentClock;
}  // namespace

std::shared_ptr<FrameClock> FrameClock::current() {
  if (!currentClock) currentClock = std::make_shared<RealFrameClock>();
  return currentClock;
}

void FrameClock::setCurrent(std::shared_ptr<FrameClock> clock) { currentClock = std::move(clock); }

}  // namespace ossel
