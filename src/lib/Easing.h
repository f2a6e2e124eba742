#pragma once

#include <string>

namespace ossel {

// Maps the progress of an animation (0 to 1) to the eased progress.
using EasingFunction = double (*)(double ratio);

// The named easings of the animator. Every curve starts at 0 and ends at 1; the
// elastic curves overshoot and settle, the bounce hits the end value and bounces back.
class Easing {
 public:
  static double linear(double ratio);
  static double easeIn(double ratio);
  static double easeOut(double ratio);
  static double easeInOut(double ratio);
  static double easeInElastic(double ratio);
  static double easeOutElastic(double ratio);
  static double easeInOutElastic(double ratio);
  static double easeInBounce(double ratio);
  static double easeOutBounce(double ratio);

  // The easing of that name; null for a name that is not known.
  static EasingFunction byName(const std::string& name);
};

}  // namespace ossel
