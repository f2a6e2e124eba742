#pragma once

#include <any>
#include <functional>
#include <vector>

#include "lib/Animatable.h"

namespace ossel {

// Calls a function once, when its delay has elapsed on the clock that advances it.
class DelayedCall final : public Animatable {
 public:
  using Function = std::function<void()>;
  using Arguments = std::vector<std::any>;
  using FunctionWithArguments = std::function<void(const Arguments&)>;

  DelayedCall(Function function, double delay);
  DelayedCall(FunctionWithArguments function, double delay, Arguments arguments);

  bool advanceTime(double seconds) override;

  [[nodiscard]] bool hasFired() const { return _fired; }
  [[nodiscard]] double delay() const { return _delay; }

 private:
  Function _function;
  double _delay;
  double _elapsed = 0;
  bool _fired = false;
};

}  // namespace ossel
