#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "lib/DelayedCall.h"
#include "lib/DelayedCallRegistry.h"
#include "platform/Point.h"

namespace ossel {

class AnimationClock;
class DisplayObject;

// The animator: tweens of display properties and named delayed calls, all on the
// application's animation clock. Every operation is a class-level operation on the
// single instance, which binds to the clock of the resource hub when it is made.
class QuorAnimator {
 public:
  // Property names and end values, in order: "x", "y", "alpha", "scaleX", "scaleY",
  // "scale", "rotation", "width", "height", "pivotX", "pivotY".
  using Properties = std::vector<std::pair<std::string, double>>;
  // Receives the tweened target (null when the tween had none).
  using Completion = std::function<void(DisplayObject*)>;

  static QuorAnimator& getInstance();

  // One tween of every given property over `time` seconds with the named easing.
  static void justTween(DisplayObject* target, const Properties& properties, double time,
                        const std::string& transition, Completion onComplete = {});
  // One tween of x and y to the destination, of alpha to `alpha` and of every further
  // property. A start point places the target there at once. `scale` is not applied:
  // the target keeps its scale.
  static void tween(DisplayObject* target, const Point& destination, double time, double alpha,
                    double scale, const std::string& transition,
                    const Properties& furtherProperties = {},
                    std::optional<Point> startPoint = std::nullopt, Completion onComplete = {});
  // As justTween; the start point is not used.
  static void tweenByObjectProperties(DisplayObject* target, double time,
                                      const std::string& transition,
                                      const Properties& properties = {},
                                      std::optional<Point> startPoint = std::nullopt,
                                      Completion onComplete = {});
  // Remove every tween of the target; the removed tweens never call back.
  static void removeTween(DisplayObject* target);
  static void deleteTween(DisplayObject* target);

  // Registers a call under the name and puts it on the clock; it runs once, `delay`
  // seconds of the clock later (a delay of 0: at the clock's next step).
  static void delayedCall(const std::string& name, DelayedCall::Function function,
                          double delay = 0, bool batched = false);
  static void delayedCall(const std::string& name, DelayedCall::FunctionWithArguments function,
                          double delay, DelayedCall::Arguments arguments, bool batched = false);
  static void deleteDelayedCall(const std::string& name);
  static void deleteBatchedDelayedCalls(const std::string& name);
  static void deleteAllDelayedCalls();
  [[nodiscard]] static bool hasDelayedCall(const std::string& name);

  QuorAnimator(const QuorAnimator&) = delete;
  QuorAnimator& operator=(const QuorAnimator&) = delete;

 private:
  QuorAnimator();

  void addTween(DisplayObject* target, const Properties& properties, double time,
                const std::string& transition, Completion onComplete);
  void registerCall(const std::string& name, std::shared_ptr<DelayedCall> call, bool batched);

  std::shared_ptr<AnimationClock> _clock;
  DelayedCallRegistry _delayLib;
};

}  // namespace ossel
