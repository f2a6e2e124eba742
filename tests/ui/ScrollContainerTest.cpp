#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/StageHarness.h"
#include "platform/display/Quad.h"
#include "platform/ui/ScrollContainer.h"

namespace ossel {
namespace {

// A 400 by 300 view at (100, 100) onto a column of ten 100-point rows (1000 high).
class ScrollContainerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scroller = std::make_shared<ScrollContainer>();
    scroller->setPosition(100, 100);
    scroller->setSize(400, 300);
    for (int row = 0; row < 10; ++row) {
      auto quad = std::make_shared<Quad>(400, 100, row % 2 == 0 ? 0xdddddd : 0x999999);
      quad->setY(row * 100);
      scroller->addContent(quad);
    }
    harness.stage().addChild(scroller);
    scroller->validate();
    for (const char* type : {ScrollContainer::SCROLL_START, ScrollContainer::SCROLL, ScrollContainer::SCROLL_COMPLETE}) {
      scroller->addEventListener(type, [this](Event& event) { record(event.type()); });
    }
  }

  // Consecutive "scroll" events are kept as one entry.
  void record(const std::string& type) {
    if (type == ScrollContainer::SCROLL && !events.empty() && events.back() == type) return;
    events.push_back(type);
  }

  StageHarness harness;
  std::shared_ptr<ScrollContainer> scroller;
  std::vector<std::string> events;
};

TEST_F(ScrollContainerTest, PositionsAreClampedToTheContent) {
  EXPECT_DOUBLE_EQ(scroller->maxVerticalScrollPosition(), 700);
  scroller->setVerticalScrollPosition(3 * scroller->maxVerticalScrollPosition());
  EXPECT_DOUBLE_EQ(scroller->verticalScrollPosition(), 700);
  scroller->setVerticalScrollPosition(-50);
  EXPECT_DOUBLE_EQ(scroller->verticalScrollPosition(), 0);
  scroller->scrollToPosition(0, 5000, 0);  // at once
  EXPECT_DOUBLE_EQ(scroller->verticalScrollPosition(), 700);
  EXPECT_EQ(events, (std::vector<std::string>{"scroll"}));  // a jump neither starts nor completes
  // The content moves against the position, and the view clips it.
  EXPECT_DOUBLE_EQ(scroller->content()->y(), -700);
  EXPECT_DOUBLE_EQ(scroller->height(), 300);

  // Content that shrinks pulls a resting position back in.
  scroller->content()->removeChildren(5);
  scroller->readjustLayout();
  EXPECT_DOUBLE_EQ(scroller->maxVerticalScrollPosition(), 200);
  EXPECT_DOUBLE_EQ(scroller->verticalScrollPosition(), 200);
}

TEST_F(ScrollContainerTest, SizesSetDuringAHoldAreMeasuredOnceWhenItEnds) {
  scroller->setVerticalScrollPosition(700);
  events.clear();
  {
    const auto outer = scroller->holdValidation();
    {
      const auto inner = scroller->holdValidation();
      // Halfway through a layout the view is taller: nothing is clamped yet.
      scroller->setHeight(800);
      EXPECT_DOUBLE_EQ(scroller->verticalScrollPosition(), 700);
    }
    EXPECT_DOUBLE_EQ(scroller->verticalScrollPosition(), 700) << "only the last hold's end measures";
    scroller->setHeight(300);
  }
  // The layout's final size keeps the position; clamping at the passing size would have lost it.
  EXPECT_DOUBLE_EQ(scroller->verticalScrollPosition(), 700);
  EXPECT_DOUBLE_EQ(scroller->height(), 300);
  EXPECT_TRUE(events.empty());

  {
    const auto hold = scroller->holdValidation();
    scroller->setHeight(900);
  }
  EXPECT_DOUBLE_EQ(scroller->verticalScrollPosition(), 100) << "the end of the hold clamps to the new size";
  EXPECT_EQ(events, (std::vector<std::string>{"scroll"}));
}

TEST_F(ScrollContainerTest, AnAnimatedScrollFollowsTheFramesAndSendsItsEvents) {
  scroller->scrollToPosition(0, 500, 0.5);
  EXPECT_TRUE(scroller->isScrolling());
  harness.advanceSeconds(0.25);
  const double halfway = scroller->verticalScrollPosition();
  EXPECT_GT(halfway, 250);  // eases out: more than half the way at half the time
  EXPECT_LT(halfway, 500);

  harness.stage().stop();
  harness.advanceSeconds(1);
  EXPECT_DOUBLE_EQ(scroller->verticalScrollPosition(), halfway);  // a stopped stage moves nothing
  harness.stage().start();

  harness.advanceSeconds(0.3);
  EXPECT_DOUBLE_EQ(scroller->verticalScrollPosition(), 500);
  EXPECT_FALSE(scroller->isScrolling());
  EXPECT_EQ(events, (std::vector<std::string>{"scrollStart", "scroll", "scrollComplete"}));

  // The standard animation, to a clamped target.
  events.clear();
  scroller->scrollToPosition(0, -100);
  EXPECT_TRUE(harness.waitUntil([&] { return !scroller->isScrolling(); }, 60));
  EXPECT_DOUBLE_EQ(scroller->verticalScrollPosition(), 0);
  EXPECT_EQ(events, (std::vector<std::string>{"scrollStart", "scroll", "scrollComplete"}));
}

TEST_F(ScrollContainerTest, ADragScrollsAndAQuickOneGoesOnWithMomentum) {
  // A drag of 200 points up: the view follows the finger once it has moved 20. A
  // finger that rests before it lifts leaves the list where it is.
  harness.drag({300, 350}, {300, 150}, 40, false);
  EXPECT_NEAR(scroller->verticalScrollPosition(), 180, 1);
  harness.advanceSeconds(0.2);
  harness.touchUp(300, 150);
  EXPECT_FALSE(scroller->isScrolling());
  EXPECT_NEAR(scroller->verticalScrollPosition(), 180, 1);
  EXPECT_EQ(events, (std::vector<std::string>{"scrollStart", "scroll", "scrollComplete"}));

  // A swipe leaves with speed: the list goes on after the finger is lifted, then rests.
  events.clear();
  harness.swipe({300, 350}, {300, 250}, 3);
  const double atRelease = scroller->verticalScrollPosition();
  EXPECT_TRUE(scroller->isScrolling());
  EXPECT_TRUE(harness.waitUntil([&] { return !scroller->isScrolling(); }, 600));
  EXPECT_GT(scroller->verticalScrollPosition(), atRelease + 50);
  EXPECT_LE(scroller->verticalScrollPosition(), 700);
  EXPECT_EQ(events, (std::vector<std::string>{"scrollStart", "scroll", "scrollComplete"}));
}

TEST_F(ScrollContainerTest, ADragBeyondTheTopStretchesAndSpringsBack) {
  harness.drag({300, 150}, {300, 350}, 20, false);
  EXPECT_LT(scroller->verticalScrollPosition(), 0);
  EXPECT_GT(scroller->verticalScrollPosition(), -180);  // elastic: less than the finger's way
  harness.touchUp(300, 350);
  EXPECT_TRUE(harness.waitUntil([&] { return !scroller->isScrolling(); }, 60));
  EXPECT_DOUBLE_EQ(scroller->verticalScrollPosition(), 0);
  EXPECT_EQ(events.back(), "scrollComplete");
}

TEST_F(ScrollContainerTest, ScrollingSwitchedOffIgnoresDragsButNotCode) {
  scroller->setVerticalScrollPolicy(ScrollPolicy::Off);
  harness.drag({300, 350}, {300, 150}, 10);
  EXPECT_DOUBLE_EQ(scroller->verticalScrollPosition(), 0);
  EXPECT_TRUE(events.empty());
  scroller->setVerticalScrollPosition(100);
  EXPECT_DOUBLE_EQ(scroller->verticalScrollPosition(), 100);

  // A content that fits does not drag unless scrolling is always on.
  scroller->content()->removeChildren(2);
  scroller->setVerticalScrollPolicy(ScrollPolicy::Auto);
  scroller->readjustLayout();
  events.clear();
  harness.drag({300, 350}, {300, 150}, 10);
  EXPECT_TRUE(events.empty());
  scroller->setVerticalScrollPolicy(ScrollPolicy::On);
  harness.drag({300, 350}, {300, 150}, 10, false);
  EXPECT_GT(scroller->verticalScrollPosition(), 0);  // stretched
  harness.touchUp(300, 150);
  harness.advanceSeconds(0.5);
  EXPECT_DOUBLE_EQ(scroller->verticalScrollPosition(), 0);
}

TEST_F(ScrollContainerTest, AFingerOnAMovingListHoldsIt) {
  scroller->scrollToPosition(0, 600, 1);
  harness.advanceSeconds(0.2);
  harness.touchDown(300, 200);
  const double held = scroller->verticalScrollPosition();
  harness.advanceSeconds(0.5);
  EXPECT_DOUBLE_EQ(scroller->verticalScrollPosition(), held);
  harness.touchUp(300, 200);
  harness.advanceFrames(2);
  EXPECT_FALSE(scroller->isScrolling());
  EXPECT_EQ(events, (std::vector<std::string>{"scrollStart", "scroll", "scrollComplete"}));
}

TEST_F(ScrollContainerTest, AnInnerScrollerKeepsTheFingerItDrags) {
  auto inner = std::make_shared<ScrollContainer>();
  inner->setSize(200, 100);
  inner->setVerticalScrollPolicy(ScrollPolicy::On);
  inner->addContent(std::make_shared<Quad>(200, 400, 0xffcc00));
  scroller->addContent(inner);
  inner->validate();
  harness.drag({150, 180}, {150, 130}, 10, false);  // starts on the inner view
  EXPECT_GT(inner->verticalScrollPosition(), 0);
  EXPECT_DOUBLE_EQ(scroller->verticalScrollPosition(), 0);
  harness.touchUp(150, 130);
  // Outside the inner view the outer one drags as before.
  harness.drag({300, 350}, {300, 250}, 10, false);
  EXPECT_GT(scroller->verticalScrollPosition(), 0);
  harness.touchUp(300, 250);
}

}  // namespace
}  // namespace ossel
