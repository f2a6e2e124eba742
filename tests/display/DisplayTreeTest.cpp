/*
 * Builds small trees of display objects and checks how they place, order and notify their members.
 * Coordinates pass from an object through its parents' transforms and back, and events travel from
 * the target upwards, or down a whole branch when it joins or leaves a stage. Where frames matter,
 * a manual clock drives the stage, so time passes only when a test advances it. Each test makes
 * its own objects and shares no state with the others.
 */
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include <QImage>

#include <gtest/gtest.h>

#include "platform/display/ManualFrameClock.h"
#include "platform/display/Quad.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"

namespace ossel {
namespace {

// Rotation goes through sine and cosine, which leave tiny remainders, so transformed coordinates
// are compared within this tolerance.
constexpr double kEps = 1e-9;

TEST(DisplayTree, LocalToGlobalFollowsPivotScaleAndRotation) {
  auto outer = std::make_shared<Sprite>();
  outer->setPosition(100, 50);
  outer->setScale(2);
  auto inner = outer->addChild(std::make_shared<Quad>(10, 10));
  inner->setPivot(5, 5);
  inner->setPosition(10, 0);
  inner->setRotation(std::numbers::pi / 2);  // a quarter turn, clockwise on screen

  // The pivot lands on the inner object's position.
  const Point pivot = inner->localToGlobal({5, 5});
  // The inner position (10, 0) is doubled by the outer scale and moved by the outer position: 100
  // + 2 * 10 = 120 and 50 + 2 * 0 = 50.
  EXPECT_NEAR(pivot.x, 120, kEps);
  EXPECT_NEAR(pivot.y, 50, kEps);
  // One step right of the pivot becomes one step down, doubled by the outer scale.
  const Point right = inner->localToGlobal({6, 5});
  EXPECT_NEAR(right.x, 120, kEps);
  EXPECT_NEAR(right.y, 52, kEps);
  const Point back = inner->globalToLocal(right);
  EXPECT_NEAR(back.x, 6, kEps);
  EXPECT_NEAR(back.y, 5, kEps);

  // With a null target space the bounds come out in the outermost coordinates. A 10 by 10 square
  // turned a quarter about its centre keeps its outline, so doubled around (120, 50) it spans 110
  // to 130 and 40 to 60.
  const Rectangle bounds = inner->getBounds(nullptr);
  EXPECT_NEAR(bounds.x, 110, kEps);
  EXPECT_NEAR(bounds.y, 40, kEps);
  EXPECT_NEAR(bounds.width, 20, kEps);
  EXPECT_NEAR(outer->width(), 20, kEps);
  // Between siblings' spaces.
  auto sibling = outer->addChild(std::make_shared<Quad>(1, 1));
  sibling->setPosition(10, 0);
  // In the outer space the point lies at (10, 1); the sibling sits at (10, 0), so it sees (0, 1).
  // Going through global coordinates and using the direct matrix must agree.
  const Point inSibling = sibling->globalToLocal(inner->localToGlobal({6, 5}));
  EXPECT_NEAR(inner->getTransformationMatrix(sibling.get()).transformPoint({6, 5}).x, inSibling.x, kEps);
  EXPECT_NEAR(inSibling.y, 1, kEps);
}

TEST(DisplayTree, ChildOrderMovesAndRejectsCycles) {
  auto parent = std::make_shared<Sprite>();
  auto a = parent->addChild(std::make_shared<Quad>(1, 1));
  auto b = parent->addChild(std::make_shared<Quad>(1, 1));
  auto c = std::make_shared<Quad>(1, 1);
  // Inserting at 0 shifts the others up, giving c, a, b; moving c to index 2 below gives a, b, c.
  parent->addChildAt(c, 0);
  b->setName("b");
  EXPECT_EQ(parent->getChildByName("b"), b);
  EXPECT_EQ(parent->getChildIndex(a.get()), 1);
  parent->setChildIndex(c.get(), 2);
  EXPECT_EQ(parent->getChildAt(2), c);
  // Reading past the end yields null, whereas inserting past the end throws, as checked further
  // down.
  EXPECT_EQ(parent->getChildAt(9), nullptr);

  auto other = std::make_shared<Sprite>();
  other->addChild(a);  // taken from its old parent
  EXPECT_EQ(a->parent(), other.get());
  EXPECT_EQ(parent->numChildren(), 2);

  parent->addChild(other);
  EXPECT_TRUE(parent->contains(a.get()));
  // The parent already holds this sprite, so adding it here would close a loop in the tree.
  EXPECT_THROW(other->addChild(parent), std::invalid_argument);
  EXPECT_THROW(parent->addChildAt(std::make_shared<Quad>(1, 1), 7), std::out_of_range);

  const auto removed = a->removeFromParent();
  EXPECT_EQ(removed, a);
  EXPECT_EQ(a->parent(), nullptr);
  parent->removeChildren();
  EXPECT_EQ(parent->numChildren(), 0);
}

// Only the branch is added and removed, yet the leaf inside it must hear both. The removal event
// comes while the leaf can still reach its stage, which lets listeners undo what they set up
// there.
TEST(DisplayTree, StageEventsReachTheWholeSubtreeWhileAttached) {
  auto clock = std::make_shared<ManualFrameClock>();
  auto stage = std::make_shared<Stage>(100, 100, clock);
  auto branch = std::make_shared<Sprite>();
  auto leaf = branch->addChild(std::make_shared<Quad>(1, 1));
  std::vector<std::string> log;
  leaf->addEventListener(Event::ADDED_TO_STAGE, [&](Event&) { log.push_back("leaf added"); });
  leaf->addEventListener(Event::REMOVED_FROM_STAGE, [&](Event&) {
    log.push_back(leaf->stage() == stage.get() ? "leaf removed, still on stage" : "leaf removed late");
  });
  stage->addChild(branch);
  branch->removeFromParent();
  EXPECT_EQ(log, (std::vector<std::string>{"leaf added", "leaf removed, still on stage"}));
}

TEST(DisplayTree, BubblingAndStopPropagation) {
  auto top = std::make_shared<Sprite>();
  auto middle = top->addChild(std::make_shared<Sprite>());
  auto leaf = middle->addChild(std::make_shared<Quad>(1, 1));
  std::vector<std::string> log;
  leaf->addEventListener("ping", [&](Event& e) { log.push_back(e.target() == leaf.get() ? "leaf" : "?"); });
  // Stopping propagation ends the climb to the next parent but not the round of listeners on the
  // current object, so the second listener here still runs and only the top one stays silent.
  middle->addEventListener("ping", [&](Event& e) {
    log.push_back(e.currentTarget() == middle.get() ? "middle" : "?");
    if (e.data() == "stop") e.stopPropagation();
  });
  middle->addEventListener("ping", [&](Event&) { log.push_back("middle again"); });
  top->addEventListener("ping", [&](Event&) { log.push_back("top"); });

  leaf->dispatchEventWith("ping", false);
  EXPECT_EQ(log, std::vector<std::string>{"leaf"});
  log.clear();
  leaf->dispatchEventWith("ping", true);
  EXPECT_EQ(log, (std::vector<std::string>{"leaf", "middle", "middle again", "top"}));
  log.clear();
  leaf->dispatchEventWith("ping", true, "stop");
  EXPECT_EQ(log, (std::vector<std::string>{"leaf", "middle", "middle again"}));
}

TEST(DisplayTree, ListenerRemovedDuringDispatchIsNotCalledAgain) {
  auto object = std::make_shared<Quad>(1, 1);
  int second = 0;
  DisplayObject::ListenerId secondId = 0;
  // The id is captured by reference because the listener it names is registered afterwards. In the
  // first dispatch the removal must take effect within the running round; in the second, the id is
  // already gone and removing it again must do no harm.
  object->addEventListener("x", [&](Event&) { object->removeEventListener("x", secondId); });
  secondId = object->addEventListener("x", [&](Event&) { ++second; });
  object->dispatchEventWith("x");
  object->dispatchEventWith("x");
  EXPECT_EQ(second, 0);
}

TEST(DisplayTree, StoppedStageSendsNoFrames) {
  auto clock = std::make_shared<ManualFrameClock>();
  auto stage = std::make_shared<Stage>(100, 100, clock);
  auto mover = stage->addChild(std::make_shared<Quad>(1, 1));
  double seconds = 0;
  int frames = 0;
  mover->addEventListener(Event::ENTER_FRAME, [&](Event& e) {
    ++frames;
    seconds += static_cast<EnterFrameEvent&>(e).passedTime();
  });
  clock->advance(0.25);
  stage->stop();
  // Frames that pass while the stage is stopped are neither delivered nor made up for later: the
  // listener's total is 0.25 + 0.5 = 0.75 seconds.
  clock->advanceFrames(10);
  EXPECT_EQ(frames, 1);
  stage->start();
  clock->advance(0.5);
  EXPECT_EQ(frames, 2);
  EXPECT_DOUBLE_EQ(seconds, 0.75);
}

TEST(DisplayTree, StageSizeFromScreen) {
  struct Case {
    double screenW, screenH, stageW, stageH;
  };
  // Each expected size is the screen divided by the larger of width / 1080 and height / 1920, so
  // the proportions stay and neither limit is exceeded. For 1536 by 2048 the width decides: 1536 /
  // 1080 is about 1.422, and 2048 over that is 1440.
  for (const Case& c : {Case{1080, 1920, 1080, 1920}, Case{1440, 2560, 1080, 1920},
                        Case{1080, 2340, 1080 / 1.21875, 1920}, Case{1536, 2048, 1080, 1440}}) {
    const Stage::Size size = Stage::sizeForScreen(c.screenW, c.screenH);
    EXPECT_NEAR(size.width, c.stageW, 1e-6) << c.screenW << "x" << c.screenH;
    EXPECT_NEAR(size.height, c.stageH, 1e-6) << c.screenW << "x" << c.screenH;
  }
}

TEST(DisplayTree, UnchangedStageIsNotRedrawn) {
  auto clock = std::make_shared<ManualFrameClock>();
  auto stage = std::make_shared<Stage>(10, 10, clock);
  auto quad = stage->addChild(std::make_shared<Quad>(5, 5, 0xff0000));
  (void)stage->drawToImage();
  // Drawing clears the dirty mark, and moving a child must set it again, or the change would not
  // be known to need a new frame.
  EXPECT_FALSE(stage->isDirty());
  quad->setX(2);
  EXPECT_TRUE(stage->isDirty());
}

}  // namespace
}  // namespace ossel
