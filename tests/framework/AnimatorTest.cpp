/*
 * Drives the animator's delayed calls, tweens and easing curves with a clock that is stepped by
 * hand. The fixture hands one AnimationClock to MyResource, QuorAnimator puts its work on that
 * clock, and a test then calls advance() and looks at the labels in ran, at sprite properties or
 * at clock->size(). No real time is involved, so results depend only on the seconds fed in. Named
 * calls are reached through static functions and can outlive a fixture, which is why tearing down
 * clears them as well as the clock.
 */
#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <string>
#include <vector>

#include "lib/AnimationClock.h"
#include "lib/Easing.h"
#include "lib/QuorAnimator.h"
#include "platform/display/Sprite.h"
#include "utils/MyResource.h"

namespace ossel {
namespace {

// Every test gets a fresh clock that moves only when the test advances it.
class AnimatorTest : public ::testing::Test {
 protected:
  // The clock has to be in MyResource before a test makes its first delayed call or tween, because
  // the QuorAnimator functions take no clock argument.
  void SetUp() override {
    clock = std::make_shared<AnimationClock>();
    MyResource::setAnimationClock(clock);
  }
  void TearDown() override {
    // Named calls go first, then whatever else is still on the clock, such as unfinished tweens.
    // Only then is the shared pointer cleared, so the next test cannot meet this clock.
    QuorAnimator::deleteAllDelayedCalls();
    clock->purge();
    MyResource::setAnimationClock(nullptr);
  }
  // Feeds the same step to the clock `frames` times: advance(1.0, 3) is three steps of one second,
  // not one step of three. That matters where a test depends on the step in which a call runs.
  void advance(double seconds, int frames = 1) {
    for (int i = 0; i < frames; ++i) clock->update(seconds);
  }
  // Records `label` each time the returned function runs.
  DelayedCall::Function record(const std::string& label) {
    // Captures the fixture by pointer and the label by copy, so the function may run only while
    // the fixture lives.
    return [this, label] { ran.push_back(label); };
  }

  std::shared_ptr<AnimationClock> clock;
  // Labels in the order the calls ran, so comparing the whole vector checks order, count and
  // absence at once.
  std::vector<std::string> ran;
};

// --- named delayed calls

TEST_F(AnimatorTest, ReusedSingleNameCancelsTheCallItReplacesSoACancelReachesTheLiveOne) {
  QuorAnimator::delayedCall("intro", record("first"), 1.0);
  QuorAnimator::delayedCall("intro", record("second"), 2.0);
  // The step at 1 s runs nothing because "first" was cancelled when it was replaced, the step at 2
  // s runs "second", and the third step shows that it does not run again.
  advance(1.0, 3);
  EXPECT_EQ(ran, (std::vector<std::string>{"second"}));

  ran.clear();
  QuorAnimator::delayedCall("popup", record("first"), 1.0);
  QuorAnimator::delayedCall("popup", record("second"), 2.0);
  // One delete is enough, since the name holds only the replacement by now.
  QuorAnimator::deleteDelayedCall("popup");
  advance(1.0, 3);
  EXPECT_TRUE(ran.empty()) << "neither the replaced call nor the cancelled one runs";
  EXPECT_FALSE(QuorAnimator::hasDelayedCall("popup"));

  // A call that already ran is left alone by its successor, which still runs.
  QuorAnimator::delayedCall("again", record("ran"), 0.5);
  advance(0.5);
  QuorAnimator::delayedCall("again", record("next"), 0.5);
  advance(0.5);
  EXPECT_EQ(ran, (std::vector<std::string>{"ran", "next"}));

  // A single call under a batch's name takes the place of the whole batch.
  ran.clear();
  QuorAnimator::delayedCall("mixed", record("batch1"), 1.0, true);
  QuorAnimator::delayedCall("mixed", record("batch2"), 1.0, true);
  QuorAnimator::delayedCall("mixed", record("single"), 1.0);
  // Both batched calls have left the clock and the single one is its only entry.
  EXPECT_EQ(clock->size(), 1U);
  advance(1.0);
  EXPECT_EQ(ran, (std::vector<std::string>{"single"}));
}

TEST_F(AnimatorTest, FiredCallStaysRegisteredUntilItsNameIsDeleted) {
  QuorAnimator::delayedCall("wait", record("done"), 0.5);
  advance(0.5);
  ASSERT_EQ(ran.size(), 1U);
  // Running a call does not free its name, so hasDelayedCall() tells that the name is registered,
  // not that something is still due.
  EXPECT_TRUE(QuorAnimator::hasDelayedCall("wait"));

  QuorAnimator::deleteDelayedCall("wait");
  EXPECT_FALSE(QuorAnimator::hasDelayedCall("wait"));
  advance(1.0);
  EXPECT_EQ(ran.size(), 1U);
}

TEST_F(AnimatorTest, BatchIsCancelledOldestFirstThenAsAWhole) {
  QuorAnimator::delayedCall("sequence", record("one"), 1.0, true);
  QuorAnimator::delayedCall("sequence", record("two"), 2.0, true);
  QuorAnimator::delayedCall("sequence", record("three"), 3.0, true);

  // Takes away only the oldest entry, "one", so the step at 1 s stays silent and "two" runs at 2
  // s.
  QuorAnimator::deleteDelayedCall("sequence");
  EXPECT_TRUE(QuorAnimator::hasDelayedCall("sequence"));
  advance(1.0);
  EXPECT_TRUE(ran.empty());
  advance(1.0);
  EXPECT_EQ(ran, (std::vector<std::string>{"two"}));

  // "three" is due at 3 s and is still pending here. This drops it together with the name, so the
  // next three seconds add nothing.
  QuorAnimator::deleteBatchedDelayedCalls("sequence");
  EXPECT_FALSE(QuorAnimator::hasDelayedCall("sequence"));
  advance(1.0, 3);
  EXPECT_EQ(ran, (std::vector<std::string>{"two"}));
}

TEST_F(AnimatorTest, CancellingEmptiedBatchForgetsItsName) {
  QuorAnimator::delayedCall("pair", record("a"), 1.0, true);
  QuorAnimator::delayedCall("pair", record("b"), 1.0, true);
  QuorAnimator::deleteDelayedCall("pair");
  QuorAnimator::deleteDelayedCall("pair");
  // Two deletes took both calls away, yet the empty batch still holds its name. It takes a third
  // delete, which finds nothing left to cancel, to forget the name.
  EXPECT_TRUE(QuorAnimator::hasDelayedCall("pair"));
  QuorAnimator::deleteDelayedCall("pair");
  EXPECT_FALSE(QuorAnimator::hasDelayedCall("pair"));
  advance(2.0);
  EXPECT_TRUE(ran.empty());
}

TEST_F(AnimatorTest, DeleteAllCancelsEveryRegisteredCall) {
  // Registered only to be replaced: if the takeover left it on the clock, the label or the size
  // check at the end would show it.
  QuorAnimator::delayedCall("single", record("replaced"), 1.0);
  QuorAnimator::delayedCall("single", record("single"), 1.0);
  QuorAnimator::delayedCall("batch", record("batch1"), 1.0, true);
  QuorAnimator::delayedCall("batch", record("batch2"), 1.0, true);
  QuorAnimator::delayedCall("other", record("other"), 1.0);

  QuorAnimator::deleteAllDelayedCalls();
  EXPECT_FALSE(QuorAnimator::hasDelayedCall("single"));
  EXPECT_FALSE(QuorAnimator::hasDelayedCall("batch"));
  advance(1.0);
  EXPECT_TRUE(ran.empty());
  EXPECT_EQ(clock->size(), 0U);
}

TEST_F(AnimatorTest, ZeroDelayRunsAtTheNextStepNeverInsideTheCall) {
  QuorAnimator::delayedCall("now", record("now"), 0);
  EXPECT_TRUE(ran.empty());
  // A step of zero seconds is enough, because the call is already due and waits only for the clock
  // to step.
  advance(0);
  EXPECT_EQ(ran, (std::vector<std::string>{"now"}));
}

TEST_F(AnimatorTest, CallRegisteredWhileTheClockStepsWaitsForTheNextStep) {
  QuorAnimator::delayedCall("outer", [this] {
    ran.push_back("outer");
    // Due at once, but added in the middle of a step, so it has to wait for the following one. If
    // it ran in the same step, a call that registers itself again with delay 0 could keep that
    // step from ending.
    QuorAnimator::delayedCall("inner", record("inner"), 0);
  }, 0);
  advance(1.0 / 60);
  EXPECT_EQ(ran, (std::vector<std::string>{"outer"}));
  advance(1.0 / 60);
  EXPECT_EQ(ran, (std::vector<std::string>{"outer", "inner"}));
}

TEST_F(AnimatorTest, CallCancelledByAnotherInTheSameStepNeverRuns) {
  QuorAnimator::delayedCall("first", [this] {
    ran.push_back("first");
    // Both calls are due in this step and "first" was registered earlier, so it runs earlier and
    // can still cancel "second" although its time has come.
    QuorAnimator::deleteDelayedCall("second");
  }, 1.0);
  QuorAnimator::delayedCall("second", record("second"), 1.0);
  advance(1.0);
  EXPECT_EQ(ran, (std::vector<std::string>{"first"}));
}

TEST_F(AnimatorTest, DelayCountsOnlyClockTimeInFrames) {
  // Sixty frames of 1/60 s make one second even though the sum is not exact, and
  // time that passes without frames (the application in the background) counts nothing.
  QuorAnimator::delayedCall("second", record("second"), 1.0);
  // After 59 frames about 0.983 s have passed, so the call must still wait. The 60th frame has to
  // run it even if the rounded steps add up to slightly less than 1.
  advance(1.0 / 60, 59);
  EXPECT_TRUE(ran.empty());
  advance(1.0 / 60);
  EXPECT_EQ(ran, (std::vector<std::string>{"second"}));
}

TEST_F(AnimatorTest, DelayedCallReceivesItsArguments) {
  std::vector<std::any> received;
  // The arguments come back as std::any, and any_cast needs the exact stored type. The text is
  // therefore wrapped as std::string, since a bare literal would be stored as const char*.
  QuorAnimator::delayedCall("args", [&](const DelayedCall::Arguments& arguments) { received = arguments; },
                            0.1, {std::any(7), std::any(std::string("tray"))});
  advance(0.1);
  ASSERT_EQ(received.size(), 2U);
  EXPECT_EQ(std::any_cast<int>(received[0]), 7);
  EXPECT_EQ(std::any_cast<std::string>(received[1]), "tray");
}

TEST_F(AnimatorTest, CancellingUnknownNamesDoesNothing) {
  QuorAnimator::deleteDelayedCall("nothing");
  QuorAnimator::deleteBatchedDelayedCalls("nothing");
  // A null target and a sprite without tweens are both accepted, and neither leaves anything on
  // the clock.
  QuorAnimator::removeTween(nullptr);
  const auto sprite = std::make_shared<Sprite>();
  QuorAnimator::deleteTween(sprite.get());
  EXPECT_EQ(clock->size(), 0U);
}

// --- tweens

TEST_F(AnimatorTest, LinearTweenIsHalfWayAtHalfTimeAndCallsBackOnceWithItsTarget) {
  const auto sprite = std::make_shared<Sprite>();
  std::vector<DisplayObject*> completions;
  QuorAnimator::justTween(sprite.get(), {{"x", 100}}, 1.0, "linear",
                          [&](DisplayObject* target) { completions.push_back(target); });
  advance(0.5);
  EXPECT_DOUBLE_EQ(sprite->x(), 50);
  EXPECT_TRUE(completions.empty());
  advance(0.5);
  EXPECT_DOUBLE_EQ(sprite->x(), 100);
  // A step past the end: a second callback would add a second entry, and size 0 shows that the
  // finished tween has left the clock.
  advance(0.5);
  EXPECT_EQ(completions, (std::vector<DisplayObject*>{sprite.get()}));
  EXPECT_EQ(clock->size(), 0U);
}

TEST_F(AnimatorTest, TweenStartsFromTheValueAtItsFirstStep) {
  const auto sprite = std::make_shared<Sprite>();
  QuorAnimator::justTween(sprite.get(), {{"alpha", 0}}, 1.0, "linear");
  // Set after the tween was made but before its first step, so this is its start value: halfway
  // from 0.5 to 0 is 0.25.
  sprite->setAlpha(0.5);
  advance(0.5);
  EXPECT_DOUBLE_EQ(sprite->alpha(), 0.25);
}

TEST_F(AnimatorTest, RemovedTweenNeverCallsBackAndLeavesDelayedCallsAlone) {
  const auto sprite = std::make_shared<Sprite>();
  int completions = 0;
  const auto count = [&](DisplayObject*) { ++completions; };
  QuorAnimator::justTween(sprite.get(), {{"x", 100}}, 1.0, "easeOut", count);
  QuorAnimator::tween(sprite.get(), {10, 10}, 1.0, 1, 1, "easeOut", {}, std::nullopt, count);
  QuorAnimator::delayedCall("keep", record("keep"), 1.0);
  advance(0.5);
  // Takes both of the sprite's tweens off at once. The named call shares the clock but belongs to
  // no target, so it still runs in the next step.
  QuorAnimator::removeTween(sprite.get());
  advance(1.0);
  EXPECT_EQ(completions, 0);
  EXPECT_EQ(ran, (std::vector<std::string>{"keep"}));

  // The y reached when the earlier tween was removed. The next tween is deleted before its first
  // step, so y must stay here.
  const double stoppedAt = sprite->y();
  QuorAnimator::justTween(sprite.get(), {{"y", 100}}, 1.0, "linear", count);
  QuorAnimator::deleteTween(sprite.get());
  advance(2.0);
  EXPECT_EQ(completions, 0);
  EXPECT_DOUBLE_EQ(sprite->y(), stoppedAt);
}

TEST_F(AnimatorTest, TweenKeepsScaleAndJumpsToItsStartPoint) {
  const auto sprite = std::make_shared<Sprite>();
  sprite->setScale(0.5);
  // The start point takes effect inside this call, so x is 10 and y is 20 before any step. After
  // the full second the position, alpha and the extra rotation are at their ends, while the scale
  // is still the 0.5 set above.
  QuorAnimator::tween(sprite.get(), {100, 200}, 1.0, 0.0, 0, "linear", {{"rotation", 1.0}}, Point{10, 20});
  EXPECT_DOUBLE_EQ(sprite->x(), 10);
  EXPECT_DOUBLE_EQ(sprite->y(), 20);
  advance(1.0);
  EXPECT_DOUBLE_EQ(sprite->x(), 100);
  EXPECT_DOUBLE_EQ(sprite->y(), 200);
  EXPECT_DOUBLE_EQ(sprite->alpha(), 0);
  EXPECT_DOUBLE_EQ(sprite->rotation(), 1.0);
  EXPECT_DOUBLE_EQ(sprite->scaleX(), 0.5);
  EXPECT_DOUBLE_EQ(sprite->scaleY(), 0.5);
}

TEST_F(AnimatorTest, TweensOfOneTargetRunSideBySideAndTheLaterOnePrevails) {
  const auto sprite = std::make_shared<Sprite>();
  int completions = 0;
  const auto count = [&](DisplayObject*) { ++completions; };
  QuorAnimator::justTween(sprite.get(), {{"x", 100}, {"y", 50}}, 1.0, "linear", count);
  QuorAnimator::justTween(sprite.get(), {{"x", -100}}, 0.5, "linear", count);
  // At 0.5 s the first tween alone would put x at 50, but the later one writes after it and ends
  // at -100. From then on only the first still writes x, so x reaches 100 at 1 s.
  advance(0.5);
  EXPECT_DOUBLE_EQ(sprite->x(), -100);
  EXPECT_DOUBLE_EQ(sprite->y(), 25);
  advance(0.5);
  EXPECT_DOUBLE_EQ(sprite->x(), 100);
  EXPECT_EQ(completions, 2);
}

TEST_F(AnimatorTest, TweenWhoseTargetIsGoneEndsWithoutCallingBack) {
  auto sprite = std::make_shared<Sprite>();
  int completions = 0;
  QuorAnimator::justTween(sprite.get(), {{"x", 100}}, 1.0, "easeOut", [&](DisplayObject*) { ++completions; });
  advance(0.5);
  // The sprite is destroyed halfway through its tween. The tween was given only a raw pointer, so
  // the next step has to notice the loss, leave the clock and drop the callback.
  sprite.reset();
  advance(1.0);
  EXPECT_EQ(completions, 0);
  EXPECT_EQ(clock->size(), 0U);
}

TEST_F(AnimatorTest, TweenWithoutTargetStillCallsBackWithNull) {
  int completions = 0;
  // Neither null nor a real object, and never dereferenced, so a null found later can only have
  // come from the callback.
  DisplayObject* received = reinterpret_cast<DisplayObject*>(1);
  QuorAnimator::justTween(nullptr, {{"x", 1}}, 0.2, "linear", [&](DisplayObject* target) {
    ++completions;
    received = target;
  });
  advance(0.2);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(received, nullptr);
}

TEST_F(AnimatorTest, EveryNamedEasingStartsAtZeroAndEndsAtTheEndValue) {
  for (const std::string name : {"easeOut", "easeOutElastic", "easeInOutElastic", "easeOutBounce", "linear"}) {
    // Adds the easing's name to a failure message, as all the curves share the lines below.
    SCOPED_TRACE(name);
    const EasingFunction easing = Easing::byName(name);
    ASSERT_NE(easing, nullptr);
    EXPECT_NEAR(easing(0.0), 0.0, 1e-12);
    EXPECT_NEAR(easing(1.0), 1.0, 1e-12);

    const auto sprite = std::make_shared<Sprite>();
    QuorAnimator::justTween(sprite.get(), {{"y", 300}}, 0.4, name);
    advance(0.1, 4);
    // Stricter than the curve check above: an error of 1e-12 at the end of the curve would put y
    // off by 3e-10, more than EXPECT_DOUBLE_EQ allows.
    EXPECT_DOUBLE_EQ(sprite->y(), 300);
  }
}

TEST_F(AnimatorTest, EasingsHaveTheirCharacter) {
  EXPECT_GT(Easing::easeOut(0.5), 0.5);                 // decelerates
  double highest = 0;
  // Samples 0.01 to 0.99 and leaves out the ends, where the curve is 0 and 1, to find a peak in
  // between.
  for (int i = 1; i < 100; ++i) highest = std::max(highest, Easing::easeOutElastic(i / 100.0));
  EXPECT_GT(highest, 1.0);                              // overshoots, then settles
  EXPECT_NEAR(Easing::easeOutBounce(1.0 / 2.75), 1.0, 1e-9);  // touches the end, bounces back
  EXPECT_LT(Easing::easeOutBounce(0.5), 1.0);
  EXPECT_NEAR(Easing::easeInOutElastic(0.5), 0.5, 1e-9);
  // An unknown name gives no function instead of a default curve, so callers of byName() have to
  // check for null.
  EXPECT_EQ(Easing::byName("noSuchEasing"), nullptr);
}

}  // namespace
}  // namespace ossel
