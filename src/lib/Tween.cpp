/*
 * Moves numeric properties of one display object from the values found at the first step to given
 * end values. Each property is a channel, added before the tween starts. A step adds its seconds,
 * turns the elapsed time into a ratio, eases it and writes the channels in order; the last step
 * then runs the completion. If a shared target dies first, the tween ends without writing or
 * calling back.
 */
#include "lib/Tween.h"

#include <algorithm>
#include <optional>

#include "platform/display/DisplayObject.h"

namespace ossel {
namespace {

constexpr double TIME_EPSILON = 1e-9;

std::optional<double> readProperty(const DisplayObject& target, const std::string& property) {
  if (property == "x") return target.x();
  if (property == "y") return target.y();
  if (property == "alpha") return target.alpha();
  // A tween of "scale" has one start value and takes it from scaleX, whatever scaleY holds.
  if (property == "scaleX" || property == "scale") return target.scaleX();
  if (property == "scaleY") return target.scaleY();
  if (property == "rotation") return target.rotation();
  if (property == "width") return target.width();
  if (property == "height") return target.height();
  if (property == "pivotX") return target.pivotX();
  if (property == "pivotY") return target.pivotY();
  return std::nullopt;
}

void writeProperty(DisplayObject& target, const std::string& property, double value) {
  if (property == "x") target.setX(value);
  else if (property == "y") target.setY(value);
  else if (property == "alpha") target.setAlpha(value);
  else if (property == "scaleX") target.setScaleX(value);
  else if (property == "scaleY") target.setScaleY(value);
  else if (property == "scale") target.setScale(value);
  else if (property == "rotation") target.setRotation(value);
  else if (property == "width") target.setWidth(value);
  else if (property == "height") target.setHeight(value);
  else if (property == "pivotX") target.setPivotX(value);
  else if (property == "pivotY") target.setPivotY(value);
}

}  // namespace

Tween::Tween(DisplayObject* target, double time, EasingFunction easing)
    : _target(target),
      _targetHandle(target != nullptr ? target->weak_from_this() : std::weak_ptr<DisplayObject>{}),
      _targetShared(!_targetHandle.expired()),
      _totalTime(std::max(0.0, time)),
      _easing(easing != nullptr ? easing : Easing::linear) {}

// Unknown names are ignored without a message. Channels must be added before the first step, since
// start values are captured only there; a later one would start from 0.
void Tween::animate(const std::string& property, double endValue) {
  if (!isKnownProperty(property)) return;
  _channels.push_back(Channel{property, 0, endValue});
}

bool Tween::isKnownProperty(const std::string& property) {
  static const std::vector<std::string> known = {"x",        "y",      "alpha",  "scaleX",
                                                 "scaleY",   "scale",  "rotation", "width",
                                                 "height",   "pivotX", "pivotY"};
  return std::find(known.begin(), known.end(), property) != known.end();
}

bool Tween::isTweenOf(const DisplayObject* target) const {
  // A target that is gone may share its address with a newer object.
  return target != nullptr && target == _target && liveTarget() != nullptr;
}

// An empty handle alone does not show that a target is gone, as one never owned by a shared
// pointer has an empty handle from the start. Such a target cannot be watched, so it must outlive
// the tween.
DisplayObject* Tween::liveTarget() const {
  if (_targetShared && _targetHandle.expired()) return nullptr;
  return _target;
}

bool Tween::advanceTime(double seconds) {
  if (_complete) return true;
  DisplayObject* target = liveTarget();
  const bool targetGone = _target != nullptr && target == nullptr;
  if (targetGone) {
    // Nothing left to move or to hand to the callback.
    _complete = true;
    return true;
  }
  // Reading the values now rather than at creation lets changes made to the target in between
  // count.
  if (!_started) {
    _started = true;
    if (target != nullptr) captureStartValues(*target);
  }
  _currentTime = std::min(_totalTime, _currentTime + std::max(0.0, seconds));
  // Frame lengths may add up to just under the total; the margin saves an extra frame. A total
  // time of 0 finishes at the first step, even one of 0 seconds.
  const bool last = _currentTime + TIME_EPSILON >= _totalTime;
  const double ratio = last || _totalTime <= 0 ? 1.0 : _currentTime / _totalTime;
  if (target != nullptr) apply(*target, ratio, last);
  if (!last) return false;
  // Set before the callback runs, so a step made from inside it returns at once.
  _complete = true;
  if (_onComplete) {
    // The callback may start or remove tweens, including this one; it runs once.
    const Completion onComplete = std::move(_onComplete);
    _onComplete = nullptr;
    onComplete(target);
  }
  return true;
}

void Tween::captureStartValues(DisplayObject& target) {
  for (Channel& channel : _channels) {
    channel.startValue = readProperty(target, channel.property).value_or(channel.endValue);
  }
}

// The eased ratio may pass 1 on the way: easeOutElastic gives about 1.35 at ratio 0.15, so a
// channel from 0 to 100 stands near 135 there.
void Tween::apply(DisplayObject& target, double ratio, bool last) {
  const double eased = _easing(ratio);
  for (const Channel& channel : _channels) {
    // The end values are set exactly on the last step.
    const double value =
        last ? channel.endValue : channel.startValue + (channel.endValue - channel.startValue) * eased;
    writeProperty(target, channel.property, value);
  }
}

}  // namespace ossel
