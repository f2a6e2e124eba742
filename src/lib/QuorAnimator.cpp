/*
 * Turns class-level calls into work for one shared instance. Tweens are built and put straight on
 * the clock, while delayed calls go through the registry, which keeps their names. The entry
 * points reach the instance through getInstance(), which first brings it onto the resource hub's
 * current clock. What is requested before the hub has a clock does not run later: tweens are
 * dropped, and delayed calls are forgotten when the clock appears.
 */
#include "lib/QuorAnimator.h"

#include <utility>

#include "lib/AnimationClock.h"
#include "lib/Easing.h"
#include "lib/Tween.h"
#include "platform/display/DisplayObject.h"
#include "utils/DebugLog.h"
#include "utils/MyResource.h"

namespace ossel {
// The registry is built from _clock, so _clock must stay declared before _delayLib in the class.
QuorAnimator::QuorAnimator()
    : _clock(MyResource::animationClock()), _delayLib(_clock) {}

QuorAnimator& QuorAnimator::getInstance() {
  static QuorAnimator instance;
  // The hub's clock is set once in the application. Should it be replaced (a test
  // harness starting afresh), the animator follows it and forgets the names of the
  // calls it had put on the old one.
  const auto hubClock = MyResource::animationClock();
  if (hubClock != instance._clock) {
    // The calls are cancelled while the registry still points at the old clock, so they cannot
    // fire there later. Tweens are not tracked here and stay on the old clock.
    instance._delayLib.removeAll();
    instance._clock = hubClock;
    instance._delayLib = DelayedCallRegistry(hubClock);
  }
  return instance;
}

void QuorAnimator::justTween(DisplayObject* target, const Properties& properties, double time,
                             const std::string& transition, Completion onComplete) {
  getInstance().addTween(target, properties, time, transition, std::move(onComplete));
}

// The start point is applied at once, but the tween reads its start values only at its first step,
// so the motion begins from that point.
void QuorAnimator::tween(DisplayObject* target, const Point& destination, double time, double alpha,
                         double /*scale*/, const std::string& transition,
                         const Properties& furtherProperties, std::optional<Point> startPoint,
                         Completion onComplete) {
  // Callers pass 0 or 1 for the scale and rely on the target keeping its own scale.
  if (target != nullptr && startPoint) target->setPosition(startPoint->x, startPoint->y);
  Properties properties = {{"x", destination.x}, {"y", destination.y}, {"alpha", alpha}};
  // Further properties come last and are written last in each step, so a repeated name wins:
  // {"alpha", 0.5} here overrides the alpha argument.
  properties.insert(properties.end(), furtherProperties.begin(), furtherProperties.end());
  getInstance().addTween(target, properties, time, transition, std::move(onComplete));
}

void QuorAnimator::tweenByObjectProperties(DisplayObject* target, double time,
                                           const std::string& transition, const Properties& properties,
                                           std::optional<Point> /*startPoint*/, Completion onComplete) {
  getInstance().addTween(target, properties, time, transition, std::move(onComplete));
}

void QuorAnimator::removeTween(DisplayObject* target) {
  auto& animator = getInstance();
  if (animator._clock) animator._clock->removeTweens(target);
}

void QuorAnimator::deleteTween(DisplayObject* target) { removeTween(target); }

void QuorAnimator::delayedCall(const std::string& name, DelayedCall::Function function, double delay,
                               bool batched) {
  getInstance().registerCall(name, std::make_shared<DelayedCall>(std::move(function), delay), batched);
}

void QuorAnimator::delayedCall(const std::string& name, DelayedCall::FunctionWithArguments function,
                               double delay, DelayedCall::Arguments arguments, bool batched) {
  getInstance().registerCall(
      name, std::make_shared<DelayedCall>(std::move(function), delay, std::move(arguments)), batched);
}

void QuorAnimator::deleteDelayedCall(const std::string& name) { getInstance()._delayLib.remove(name); }

void QuorAnimator::deleteBatchedDelayedCalls(const std::string& name) {
  getInstance()._delayLib.removeBatch(name);
}

void QuorAnimator::deleteAllDelayedCalls() { getInstance()._delayLib.removeAll(); }

bool QuorAnimator::hasDelayedCall(const std::string& name) {
  return getInstance()._delayLib.contains(name);
}

// Earlier tweens of the target are kept. If two of them move x, both write it in each update and
// the one added later has the last word while it runs; call removeTween first to replace a motion.
void QuorAnimator::addTween(DisplayObject* target, const Properties& properties, double time,
                            const std::string& transition, Completion onComplete) {
  // The completion is dropped with the tween and never runs.
  if (!_clock) {
    DebugLog::log("QuorAnimator: no animation clock yet; the tween is dropped");
    return;
  }
  const EasingFunction easing = Easing::byName(transition);
  // The null easing is still passed on, because Tween itself falls back to linear.
  if (easing == nullptr) DebugLog::log("QuorAnimator: unknown easing \"" + transition + "\"; using linear");
  auto tween = std::make_shared<Tween>(target, time, easing);
  for (const auto& [property, endValue] : properties) tween->animate(property, endValue);
  tween->setOnComplete(std::move(onComplete));
  _clock->add(std::move(tween));
}

void QuorAnimator::registerCall(const std::string& name, std::shared_ptr<DelayedCall> call,
                                bool batched) {
  // The name is registered even without a clock, so hasDelayedCall answers true for it until a
  // clock appears.
  if (!_clock) DebugLog::log("QuorAnimator: no animation clock yet; \"" + name + "\" will not run");
  _delayLib.add(name, std::move(call), batched);
}

}  // namespace ossel
