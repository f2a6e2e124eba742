#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "lib/Animatable.h"
#include "lib/Easing.h"

namespace ossel {

class DisplayObject;

// Moves numeric properties of a display object from the values they hold at the
// tween's first step to end values, over a time in seconds, along an easing curve.
// Property names: "x", "y", "alpha", "scaleX", "scaleY", "scale" (both), "rotation"
// (radians), "width", "height", "pivotX", "pivotY"; other names are ignored.
class Tween final : public Animatable {
 public:
  using Completion = std::function<void(DisplayObject*)>;

  // A null easing is linear. The tween does not own its target: when the target is
  // destroyed first, the tween ends without calling back.
  Tween(DisplayObject* target, double time, EasingFunction easing);

  void animate(const std::string& property, double endValue);
  // Runs once, after the last step, with the target (null when there is none).
  void setOnComplete(Completion onComplete) { _onComplete = std::move(onComplete); }

  bool advanceTime(double seconds) override;
  [[nodiscard]] bool isTweenOf(const DisplayObject* target) const override;

  [[nodiscard]] double totalTime() const { return _totalTime; }
  [[nodiscard]] double currentTime() const { return _currentTime; }
  [[nodiscard]] bool isComplete() const { return _complete; }

  // Whether the property name is one a tween can move.
  [[nodiscard]] static bool isKnownProperty(const std::string& property);

 private:
  struct Channel {
    std::string property;
    double startValue = 0;
    double endValue = 0;
  };

  [[nodiscard]] DisplayObject* liveTarget() const;
  void captureStartValues(DisplayObject& target);
  void apply(DisplayObject& target, double ratio, bool last);

  DisplayObject* _target;
  std::weak_ptr<DisplayObject> _targetHandle;
  bool _targetShared;
  double _totalTime;
  double _currentTime = 0;
  EasingFunction _easing;
  std::vector<Channel> _channels;
  Completion _onComplete;
  bool _started = false;
  bool _complete = false;
};

}  // namespace ossel
