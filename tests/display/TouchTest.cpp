/*
 * Feeds made-up touches to a 1080 by 1920 stage and checks which display objects hear them, in
 * which phase and with what tap count. A test builds quads, attaches its listeners or the
 * fixture's recorder, injects touches and then reads what was logged. Stage and tests share one
 * manual clock, so the gap between two taps is whatever the test sets and does not depend on real
 * time. The logs are read right after an injection, so events have to be delivered before that
 * call returns.
 */
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "platform/display/ManualFrameClock.h"
#include "platform/display/Quad.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"
#include "platform/display/TouchEvent.h"

namespace ossel {
namespace {

class TouchTest : public ::testing::Test {
 protected:
  // Declared before the stage, because members are initialized in order of declaration and the
  // stage is built from this pointer.
  std::shared_ptr<ManualFrameClock> clock = std::make_shared<ManualFrameClock>();
  std::shared_ptr<Stage> stage = std::make_shared<Stage>(1080, 1920, clock);

  // Records every touch event an object hears: its own touches.
  static std::shared_ptr<std::vector<Touch>> record(DisplayObject& object) {
    // Listener and caller share the log, so it lives as long as either holds it. The object is
    // captured by plain reference: a shared pointer to it, kept inside its own listener, would be
    // a cycle that keeps it alive.
    auto log = std::make_shared<std::vector<Touch>>();
    object.addEventListener(Event::TOUCH, [log, &object](Event& e) {
      for (const Touch& t : static_cast<TouchEvent&>(e).getTouches(object)) log->push_back(t);
    });
    return log;
  }
};

TEST_F(TouchTest, TapOnCoveredObjectReachesOnlyTheTopTouchableOne) {
  auto bottom = stage->addChild(std::make_shared<Quad>(200, 200));
  auto middle = stage->addChild(std::make_shared<Quad>(200, 200));
  auto untouchable = stage->addChild(std::make_shared<Quad>(200, 200));
  auto hidden = stage->addChild(std::make_shared<Quad>(200, 200));
  // Both of these quads lie above the middle one, so a touch at (50, 50) has to pass through an
  // untouchable and an invisible object first.
  untouchable->setTouchable(false);
  hidden->setVisible(false);
  const auto bottomLog = record(*bottom);
  const auto middleLog = record(*middle);
  const auto untouchableLog = record(*untouchable);

  stage->injectTouch(0, TouchPhase::Began, 50, 50);
  stage->injectTouch(0, TouchPhase::Ended, 50, 50);

  EXPECT_TRUE(bottomLog->empty());
  EXPECT_TRUE(untouchableLog->empty());
  ASSERT_EQ(middleLog->size(), 2u);
  EXPECT_EQ((*middleLog)[0].phase, TouchPhase::Began);
  EXPECT_EQ((*middleLog)[1].phase, TouchPhase::Ended);
  // This point is outside all four 200 by 200 quads, which leaves the stage itself as the hit.
  EXPECT_EQ(stage->hitTestStage({500, 500}), stage.get());
}

TEST_F(TouchTest, DragThatLeavesTheObjectKeepsItsTouch) {
  auto button = stage->addChild(std::make_shared<Quad>(100, 100));
  auto elsewhere = stage->addChild(std::make_shared<Quad>(100, 100));
  // This quad now covers x 500 to 600, so the move to (550, 60) ends on top of it.
  elsewhere->setX(500);
  const auto log = record(*button);
  const auto otherLog = record(*elsewhere);
  stage->injectTouch(3, TouchPhase::Began, 50, 50);
  stage->injectTouch(3, TouchPhase::Moved, 550, 60);
  stage->injectTouch(3, TouchPhase::Ended, 560, 70);
  ASSERT_EQ(log->size(), 3u);
  EXPECT_EQ((*log)[1].phase, TouchPhase::Moved);
  // The previous position is that of the Began at x 50.
  EXPECT_EQ((*log)[1].previousGlobalX, 50);
  EXPECT_EQ((*log)[2].phase, TouchPhase::Ended);
  EXPECT_EQ((*log)[2].id, 3);
  EXPECT_TRUE(otherLog->empty());
  EXPECT_TRUE(stage->activeTouches().empty());
}

TEST_F(TouchTest, TapCountsFollowIntervalAndDistance) {
  auto target = stage->addChild(std::make_shared<Quad>(1080, 1920));
  const auto log = record(*target);
  auto tap = [&](double x) {
    stage->injectTouch(0, TouchPhase::Began, x, 100);
    stage->injectTouch(0, TouchPhase::Ended, x, 100);
    // The last entry is the Ended touch just injected, so the count is read once the tap is
    // complete.
    return log->back().tapCount;
  };
  EXPECT_EQ(tap(100), 1);
  clock->advance(0.1);
  EXPECT_EQ(tap(105), 2);
  clock->advance(0.1);
  EXPECT_EQ(tap(100), 3);
  // The wait is taken from the stage's own limit and goes 0.05 past it. The tap stays at x 100, so
  // time alone restarts the count.
  clock->advance(stage->tapInterval() + 0.05);
  EXPECT_EQ(tap(100), 1) << "too late";
  // 0.1 was short enough for a repeat above, so here the jump of 500 units alone restarts the
  // count.
  clock->advance(0.1);
  EXPECT_EQ(tap(600), 1) << "too far";
}

TEST_F(TouchTest, ARepeatedTapKnowsWhatTheTapItRepeatsWentTo) {
  auto below = stage->addChild(std::make_shared<Quad>(1080, 1920));
  auto button = stage->addChild(std::make_shared<Quad>(200, 200));
  const auto log = record(*below);
  stage->injectTouch(0, TouchPhase::Began, 50, 50);
  stage->injectTouch(0, TouchPhase::Ended, 50, 50);
  button->removeFromParent();  // the button goes away under the finger
  clock->advance(0.1);
  stage->injectTouch(0, TouchPhase::Began, 52, 50);
  ASSERT_EQ(log->back().tapCount, 2);
  // The weak pointer can still be locked after the removal because the local variable owns the
  // button.
  EXPECT_EQ(log->back().previousTapTarget.lock(), button);
  stage->injectTouch(0, TouchPhase::Ended, 52, 50);
  clock->advance(0.1);
  stage->injectTouch(0, TouchPhase::Began, 50, 50);
  EXPECT_EQ(log->back().tapCount, 3);
  // The second tap went to the quad below, so the third one names that and no longer the button.
  EXPECT_EQ(log->back().previousTapTarget.lock(), below);
  stage->injectTouch(0, TouchPhase::Ended, 50, 50);

  // A count the window forces (its double click) repeats the latest tap; a first tap
  // repeats none.
  clock->advance(1);
  // The trailing 2 is the forced count. A second is too long for a repeat, as the last tap of this
  // test shows.
  stage->injectTouches({TouchInput{0, TouchPhase::Began, 50, 50, 2}});
  EXPECT_EQ(log->back().previousTapTarget.lock(), below);
  stage->injectTouch(0, TouchPhase::Ended, 50, 50);
  clock->advance(1);
  stage->injectTouch(0, TouchPhase::Began, 50, 50);
  EXPECT_EQ(log->back().tapCount, 1);
  EXPECT_EQ(log->back().previousTapTarget.lock(), nullptr);
}

TEST_F(TouchTest, PinchDeliversTwoTouchesInOneEvent) {
  auto photo = stage->addChild(std::make_shared<Quad>(1080, 1920));
  std::vector<std::size_t> movedPerEvent;
  photo->addEventListener(Event::TOUCH, [&](Event& e) {
    const auto& touch = static_cast<TouchEvent&>(e);
    movedPerEvent.push_back(touch.getTouches(*photo, TouchPhase::Moved).size());
  });
  stage->injectTouches({{0, TouchPhase::Began, 400, 900}, {1, TouchPhase::Began, 680, 1020}});
  stage->injectTouches({{0, TouchPhase::Moved, 300, 850}, {1, TouchPhase::Moved, 780, 1070}});
  stage->injectTouch(1, TouchPhase::Moved, 800, 1080);
  ASSERT_EQ(movedPerEvent.size(), 3u) << "one event per change, not per touch";
  EXPECT_EQ(movedPerEvent[1], 2u);
  // Finger 0 sends nothing in the third call, so it no longer counts as moved, though it stays
  // active.
  EXPECT_EQ(movedPerEvent[2], 1u);
  EXPECT_EQ(stage->activeTouches().size(), 2u);
}

TEST_F(TouchTest, TouchEventsBubbleOnceAndStopPropagationHolds) {
  auto card = stage->addChild(std::make_shared<Sprite>());
  auto left = card->addChild(std::make_shared<Quad>(100, 100));
  auto right = card->addChild(std::make_shared<Quad>(100, 100));
  // Covers x 200 to 300, so the finger at 250 lands here and the one at 50 on the left quad.
  right->setX(200);
  int cardEvents = 0;
  int stageEvents = 0;
  card->addEventListener(Event::TOUCH, [&](Event& e) {
    ++cardEvents;
    e.stopPropagation();
  });
  stage->addEventListener(Event::TOUCH, [&](Event&) { ++stageEvents; });
  // Two fingers on two children of one card: the card hears the change once.
  stage->injectTouches({{0, TouchPhase::Began, 50, 50}, {1, TouchPhase::Began, 250, 50}});
  EXPECT_EQ(cardEvents, 1);
  EXPECT_EQ(stageEvents, 0);
}

TEST_F(TouchTest, HoverBecomesAPress) {
  auto target = stage->addChild(std::make_shared<Quad>(100, 100));
  const auto log = record(*target);
  stage->injectTouch(0, TouchPhase::Hover, 10, 10);
  stage->injectTouch(0, TouchPhase::Began, 10, 10);
  stage->injectTouch(0, TouchPhase::Moved, 20, 10);  // only touch: not stationary
  ASSERT_EQ(log->size(), 3u);
  EXPECT_EQ((*log)[0].phase, TouchPhase::Hover);
  EXPECT_EQ((*log)[1].phase, TouchPhase::Began);
}

}  // namespace
}  // namespace ossel
