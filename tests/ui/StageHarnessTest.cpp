/*
 * Checks that the harness used by the UI tests turns a screen size into the right stage, moves
 * frames, timers and animations on its own clock, and passes gestures, keys and lifecycle calls to
 * listeners. Each test builds a fresh StageHarness, lets listeners write into local variables,
 * drives the harness and compares what was recorded. Frame counts can be exact because the clock
 * moves in whole frames of 1/60 second.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/StageHarness.h"
#include "lib/AnimationClock.h"
#include "platform/display/AppLifecycle.h"
#include "platform/display/KeyboardEvent.h"
#include "platform/display/Quad.h"
#include "platform/display/Sprite.h"
#include "platform/display/Timer.h"
#include "platform/display/TouchEvent.h"
#include "utils/MyResource.h"

namespace ossel {
namespace {

TEST(StageHarnessTest, TheStageFollowsTheScreenAsTheApplicationDoes) {
  struct Case {
    double screenWidth, screenHeight, stageWidth, stageHeight;
    int scaleId;
  };
  // The stage keeps the screen's proportions inside 1080 by 1920. At 1080 by 2340 the height
  // decides: 2340 / 1920 = 1.21875, so the stage is 1080 / 1.21875 = 886.15 wide. At 1536 by 2048
  // the width decides: 1536 / 1080 = 1.422, so it is 2048 / 1.422 = 1440 high. The texture id is
  // not that scale rounded down: 1.422 takes 1, but 1728 / 1080 = 1.6 already takes 2.
  for (const Case& c : std::vector<Case>{{1080, 1920, 1080, 1920, 1},
                                         {720, 1280, 1080, 1920, 1},
                                         {1080, 2340, 1080 * 1920 / 2340.0, 1920, 1},
                                         {1536, 2048, 1080, 1440, 1},
                                         {1728, 3072, 1080, 1920, 2},
                                         {2160, 3840, 1080, 1920, 2},
                                         {3240, 5760, 1080, 1920, 3},
                                         {4320, 7680, 1080, 1920, 4}}) {
    StageHarness harness(c.screenWidth, c.screenHeight);
    SCOPED_TRACE(std::to_string(c.screenWidth) + "x" + std::to_string(c.screenHeight));
    EXPECT_NEAR(harness.stageWidth(), c.stageWidth, 1e-9);
    EXPECT_NEAR(harness.stageHeight(), c.stageHeight, 1e-9);
    EXPECT_EQ(harness.textureScaleId(), c.scaleId);
    // The screen scale is pixels per stage point, so scale times stage width must give back the
    // screen's width, also where the height decided the scale.
    EXPECT_NEAR(harness.screenScale() * harness.stageWidth(), c.screenWidth, 1e-9);
  }
}

TEST(StageHarnessTest, FramesTimersAndTheAnimationClockFollowTheManualClock) {
  StageHarness harness;
  EXPECT_EQ(MyResource::animationClock(), harness.animationClock());
  int frames = 0;
  harness.stage().addEventListener(Event::ENTER_FRAME, [&](Event&) { ++frames; });
  Timer timer(250, 1);
  int fired = 0;
  timer.onTimer.add([&] { ++fired; });
  timer.start();

  harness.advanceMs(230);  // whole frames: 14 of them, 233 ms
  // 14 frames of 16.67 ms make 233 ms, still short of the timer's 250.
  EXPECT_EQ(fired, 0);
  harness.advanceMs(20);  // 2 more
  // Each advance is rounded up to whole frames, so 20 ms adds two; 16 frames make 267 ms, past the
  // 250 of the timer.
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(frames, 16);
  EXPECT_NEAR(harness.animationClock()->elapsedTime(), frames / 60.0, 1e-9);

  int polls = 0;
  // The condition is polled again and again until it holds, here at the fifth poll and within the
  // limit of 10. One that never holds ends at its limit with false.
  EXPECT_TRUE(harness.waitUntil([&] { return ++polls == 5; }, 10));
  EXPECT_FALSE(harness.waitUntil([] { return false; }, 3));
}

TEST(StageHarnessTest, GesturesReachTheObjectsUnderTheFingers) {
  StageHarness harness;
  auto panel = std::make_shared<Sprite>();
  panel->setName("panel");
  auto target = std::make_shared<Quad>(400, 400, 0x336699);
  target->setName("target");
  target->setPosition(100, 100);
  panel->addChild(target);
  harness.stage().addChild(panel);
  EXPECT_EQ(harness.findByName("target"), target.get());
  // A slash leads from parent to child, so the same two names in reverse order find nothing.
  EXPECT_EQ(harness.findByName("panel/target"), target.get());
  EXPECT_EQ(harness.findByName("target/panel"), nullptr);
  EXPECT_EQ(harness.find<Quad>("target"), target.get());

  std::vector<std::string> phases;
  int maxTaps = 0;
  std::size_t maxFingers = 0;
  double pressSeconds = 0;
  double beganAt = 0;
  target->addEventListener(Event::TOUCH, [&](Event& event) {
    auto* touches = event.as<TouchEvent>();
    const Touch* touch = touches->getTouch(*target);
    // A touch event need not hold a touch on this target, and then there is nothing to record.
    if (touch == nullptr) return;
    maxFingers = std::max(maxFingers, touches->getTouches(*target).size());
    maxTaps = std::max(maxTaps, touch->tapCount);
    if (touch->phase == TouchPhase::Began) beganAt = touch->timestamp;
    if (touch->phase == TouchPhase::Ended) pressSeconds = touch->timestamp - beganAt;
    phases.push_back(touch->phase == TouchPhase::Began ? "began" : touch->phase == TouchPhase::Ended ? "ended" : "moved");
  });

  harness.tap(*target);
  // A tap is one press and one release, with no move between them.
  EXPECT_EQ(phases, (std::vector<std::string>{"began", "ended"}));
  // The pause keeps this tap apart from the double tap; run together, the taps could count to
  // three.
  harness.advanceSeconds(1);
  harness.doubleTap(300, 300);
  EXPECT_EQ(maxTaps, 2);
  harness.longPress(300, 300, 1.0);
  // Presses begin and end on frames, so the length may be off by one frame.
  EXPECT_NEAR(pressSeconds, 1.0, 1.0 / 60);
  phases.clear();
  harness.drag({200, 200}, {900, 900}, 5);  // leaves the object and keeps its touch
  EXPECT_EQ(phases.front(), "began");
  EXPECT_EQ(phases.back(), "ended");
  // One "began", five moves and one "ended" make seven. The target reaches only to (500, 500), so
  // the last moves lie outside it and still arrive.
  EXPECT_EQ(phases.size(), 7u);
  harness.pinch({300, 300}, 100, 300);
  // Both fingers come down on the target, so its list holds two touches at once.
  EXPECT_EQ(maxFingers, 2u);
}

TEST(StageHarnessTest, KeysAndLifecycleReachTheApplication) {
  StageHarness harness;
  std::vector<std::string> seen;
  AppLifecycle::instance().onKeyDown.add([&](KeyboardEvent& event) {
    seen.push_back(event.isBack() ? "back" : "key");
    event.preventDefault();
  });
  AppLifecycle::instance().onActivate.add([&] { seen.push_back("activate"); });
  AppLifecycle::instance().onDeactivate.add([&] { seen.push_back("deactivate"); });
  harness.activate();
  // The key handler above prevents the default action, and the press is expected to report true.
  EXPECT_TRUE(harness.pressBack());
  harness.deactivate();
  EXPECT_EQ(seen, (std::vector<std::string>{"activate", "back", "deactivate"}));
}

}  // namespace
}  // namespace ossel
