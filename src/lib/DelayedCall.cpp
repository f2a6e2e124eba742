#include "lib/DelayedCall.h"

#include <algorithm>
#include <utility>

namespace ossel {
namespace {

// Frame lengths such as 1/60 s do not add up exactly; a call is due when the elapsed
// time reaches its delay within this margin.
constexpr double TIME_EPSILON = 1e-9;

}  // namespace

DelayedCall::DelayedCall(Function function, double delay)
    : _function(std::move(function)), _delay(std::max(0.0, delay)) {}

DelayedCall::DelayedCall(FunctionWithArguments function, double delay, Arguments arguments)
    : DelayedCall(
          [function = std::move(function), arguments = std::move(arguments)] {
            if (function) function(arguments);
          },
          delay) {}

bool DelayedCall::advanceTime(double seconds) {
  if (_fired) return true;
  _elapsed += seconds;
  if (_elapsed + TIME_EPSILON < _delay) return false;
  _fired = true;
  if (_function) _function();
  return true;
}

}  // namespace ossel
