#pragma once

#include <memory>

#include "platform/display/FrameClock.h"

class QTimer;
class QElapsedTimer;

namespace ossel {

// Wall-clock frames from a precise ~60 Hz QTimer on the thread's Qt event loop.
class RealFrameClock : public FrameClock {
 public:
  explicit RealFrameClock(int intervalMs = 16);
  ~RealFrameClock() override;

  [[nodiscard]] double seconds() const override;

 private:
  void tick();

  std::unique_ptr<QElapsedTimer> _elapsed;
  std::unique_ptr<QTimer> _timer;
  double _lastTick = 0;
};

}  // namespace ossel
