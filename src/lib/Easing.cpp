/*
 * Computes eased progress with stateless functions, so a curve can be passed around as a plain
 * pointer. The in-out curves are joined from an in and an out curve, and the in bounce is the out
 * bounce turned round, so a change to a base curve also changes those built on it.
 */
#include "lib/Easing.h"

#include <cmath>
#include <numbers>
#include <unordered_map>

namespace ossel {
namespace {

constexpr double ELASTIC_PERIOD = 0.3;
constexpr double BOUNCE_STRENGTH = 7.5625;
constexpr double BOUNCE_SPAN = 2.75;

// Squeezes the in curve into the lower half and the out curve into the upper. For the cubic pair,
// 0.25 gives 0.5 * in(0.5) = 0.5 * 0.125 = 0.0625.
double firstHalfSecondHalf(EasingFunction in, EasingFunction out, double ratio) {
  if (ratio < 0.5) return 0.5 * in(ratio * 2.0);
  return 0.5 * out((ratio - 0.5) * 2.0) + 0.5;
}

}  // namespace

double Easing::linear(double ratio) { return ratio; }

double Easing::easeIn(double ratio) { return ratio * ratio * ratio; }

double Easing::easeOut(double ratio) {
  const double inverse = ratio - 1.0;
  return inverse * inverse * inverse + 1.0;
}

double Easing::easeInOut(double ratio) { return firstHalfSecondHalf(easeIn, easeOut, ratio); }

double Easing::easeInElastic(double ratio) {
  // The formula alone would give about -0.0005 at ratio 0, so the ends are set exactly.
  if (ratio <= 0.0 || ratio >= 1.0) return ratio <= 0.0 ? 0.0 : 1.0;
  const double shift = ELASTIC_PERIOD / 4.0;
  const double inverse = ratio - 1.0;
  return -std::pow(2.0, 10.0 * inverse) *
         std::sin((inverse - shift) * (2.0 * std::numbers::pi) / ELASTIC_PERIOD);
}

double Easing::easeOutElastic(double ratio) {
  if (ratio <= 0.0 || ratio >= 1.0) return ratio <= 0.0 ? 0.0 : 1.0;
  const double shift = ELASTIC_PERIOD / 4.0;
  return std::pow(2.0, -10.0 * ratio) *
             std::sin((ratio - shift) * (2.0 * std::numbers::pi) / ELASTIC_PERIOD) +
         1.0;
}

double Easing::easeInOutElastic(double ratio) {
  return firstHalfSecondHalf(easeInElastic, easeOutElastic, ratio);
}

double Easing::easeInBounce(double ratio) { return 1.0 - easeOutBounce(1.0 - ratio); }

double Easing::easeOutBounce(double ratio) {
  if (ratio >= 1.0) return 1.0;
  double r = ratio;
  // Four parabolas meet at 1. The first climbs from 0 to 1 at 1 / 2.75, because 7.5625 is 2.75
  // squared; the two constants must change together. The next dips to 0.75 at 1.5 / 2.75, the last
  // two to 0.9375 and 0.984375.
  if (r < 1.0 / BOUNCE_SPAN) return BOUNCE_STRENGTH * r * r;
  if (r < 2.0 / BOUNCE_SPAN) {
    r -= 1.5 / BOUNCE_SPAN;
    return BOUNCE_STRENGTH * r * r + 0.75;
  }
  if (r < 2.5 / BOUNCE_SPAN) {
    r -= 2.25 / BOUNCE_SPAN;
    return BOUNCE_STRENGTH * r * r + 0.9375;
  }
  r -= 2.625 / BOUNCE_SPAN;
  return BOUNCE_STRENGTH * r * r + 0.984375;
}

EasingFunction Easing::byName(const std::string& name) {
  static const std::unordered_map<std::string, EasingFunction> easings = {
      {"linear", linear},
      {"easeIn", easeIn},
      {"easeOut", easeOut},
      {"easeInOut", easeInOut},
      {"easeInElastic", easeInElastic},
      {"easeOutElastic", easeOutElastic},
      {"easeInOutElastic", easeInOutElastic},
      {"easeInBounce", easeInBounce},
      {"easeOutBounce", easeOutBounce},
  };
  const auto found = easings.find(name);
  return found == easings.end() ? nullptr : found->second;
}

}  // namespace ossel
