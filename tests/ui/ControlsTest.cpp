/*
 * Drives lists, callouts and layout groups with a fresh StageHarness per test and checks the state
 * they report afterwards. Taps and drags go in at stage coordinates, so the expected target
 * follows from the sizes and positions set just before. Listeners count or record events in locals
 * captured by reference. In the first list test the steps build on each other, as selection,
 * change count and scroll position carry over.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/StageHarness.h"
#include "platform/display/Quad.h"
#include "platform/display/TouchEvent.h"
#include "platform/ui/Callout.h"
#include "platform/ui/DefaultListItemRenderer.h"
#include "platform/ui/HorizontalLayoutGroup.h"
#include "platform/ui/List.h"
#include "platform/ui/VerticalLayoutGroup.h"

namespace ossel {
namespace {

// Labels count from 0 like the indexes, so the item at index 2 reads "Row 2"; a count of 0 gives
// an empty collection.
std::vector<Value> rows(int count) {
  std::vector<Value> items;
  for (int i = 0; i < count; ++i) items.push_back(Value{{"label", "Row " + std::to_string(i)}});
  return items;
}

TEST(ListTest, RowsComeFromTheFactoryAndATapSelects) {
  StageHarness harness;
  auto list = std::make_shared<List>();
  list->setSize(500, 400);
  int made = 0;
  list->setItemRendererFactory([&made] {
    ++made;
    return std::make_shared<DefaultListItemRenderer>(500, 100);
  });
  list->setDataProvider(rows(12));
  harness.stage().addChild(list);
  // Twelve renderers are made although a height of 400 shows only four rows of 100. Their 1200
  // less the visible 400 leaves 800 to scroll.
  EXPECT_EQ(made, 12);
  EXPECT_DOUBLE_EQ(list->maxVerticalScrollPosition(), 800);
  auto third = std::dynamic_pointer_cast<DefaultListItemRenderer>(list->itemRendererAt(2));
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(third->label(), "Row 2");
  EXPECT_EQ(third->index(), 2);
  EXPECT_EQ(third->owner(), list.get());

  int changes = 0;
  list->addEventListener(Event::CHANGE, [&](Event&) { ++changes; });
  // The list is still at the top, so y 250 falls in the row from 200 to 300, which has index 2.
  harness.tap(250, 250);  // the third row
  EXPECT_EQ(list->selectedIndex(), 2);
  EXPECT_TRUE(third->isSelected());
  EXPECT_EQ(list->selectedItem()["label"], "Row 2");
  EXPECT_EQ(changes, 1);

  // A drag scrolls and selects nothing.
  harness.drag({250, 350}, {250, 100}, 20, false);
  harness.advanceSeconds(0.2);
  harness.touchUp(250, 100);
  EXPECT_GT(list->verticalScrollPosition(), 100);
  EXPECT_EQ(list->selectedIndex(), 2);
  EXPECT_EQ(changes, 1);

  // A new collection starts afresh at the top.
  list->setDataProvider(rows(1));
  // -1 means no selection. The one new row of 100 has nothing to scroll in 400, and the twelve old
  // rows must be gone from the content.
  EXPECT_EQ(list->selectedIndex(), -1);
  EXPECT_DOUBLE_EQ(list->verticalScrollPosition(), 0);
  EXPECT_EQ(list->content()->numChildren(), 1);
}

TEST(ListTest, BubblingEventsOfARowReachTheListsParent) {
  StageHarness harness;
  auto holder = std::make_shared<Sprite>();
  auto list = std::make_shared<List>();
  list->setSize(500, 400);
  list->setDataProvider(rows(3));
  holder->addChild(list);
  harness.stage().addChild(holder);
  std::string seen;
  // The listener sits on the list's parent, so it hears the row only if the event climbs through
  // the list; the true passed below asks for bubbling.
  holder->addEventListener("movedLeft", [&](Event& event) { seen = event.data()["label"]; });
  auto row = list->itemRendererAt(1);
  row->dispatchEventWith("movedLeft", true, row->data());
  EXPECT_EQ(seen, "Row 1");
}

TEST(CalloutTest, AModalCalloutPointsAtItsOriginAndClosesOnATapOutside) {
  StageHarness harness;
  auto beneath = std::make_shared<Quad>(1080, 1920, 0xeeeeee);
  int beneathTouches = 0;
  beneath->addEventListener(Event::TOUCH, [&](Event&) { ++beneathTouches; });
  harness.stage().addChild(beneath);
  auto origin = std::make_shared<Quad>(200, 200, 0x336699);
  origin->setPosition(440, 1200);
  harness.stage().addChild(origin);

  auto content = std::make_shared<Quad>(300, 150, 0xff9900);
  auto callout = Callout::show(content, *origin, CalloutDirection::Up);
  ASSERT_NE(callout, nullptr);
  EXPECT_EQ(callout->stage(), &harness.stage());
  const Rectangle box = callout->getBounds(nullptr);
  EXPECT_NEAR(box.bottom(), 1200, 0.5);                        // the arrow's tip on the origin's top
  EXPECT_NEAR(box.x + box.width / 2, 540, 0.5);                 // centred over the origin
  // The point lies 100 above the origin's top, within the content's height of 150.
  EXPECT_EQ(harness.stage().hitTestStage({540, 1100}), content.get());

  int closes = 0;
  callout->addEventListener(Event::CLOSE, [&](Event&) { ++closes; });
  harness.tap(540, 1100);  // on the content
  EXPECT_TRUE(callout->isOpen());
  harness.tap(100, 100);  // outside: the overlay takes it
  EXPECT_FALSE(callout->isOpen());
  EXPECT_EQ(closes, 1);
  // The quad beneath lies under both tapped points, so zero shows that neither tap got through,
  // not even the one that closed the callout.
  EXPECT_EQ(beneathTouches, 0);
  EXPECT_EQ(callout->stage(), nullptr);
  EXPECT_EQ(harness.findByName("calloutOverlay"), nullptr);
}

TEST(CalloutTest, TheFingerThatOpensItDoesNotCloseIt) {
  StageHarness harness;
  auto origin = std::make_shared<Quad>(200, 200, 0x336699);
  origin->setPosition(440, 400);
  harness.stage().addChild(origin);
  std::shared_ptr<Callout> callout;
  origin->addEventListener(Event::TOUCH, [&](Event& event) {
    auto& touch = static_cast<TouchEvent&>(event);
    // A tap also ends the touch. Taking only Began opens a single callout, and the release of that
    // same finger must leave it open.
    if (touch.getTouch(*origin, TouchPhase::Began)) callout = Callout::show(std::make_shared<Quad>(100, 100), *origin);
  });
  harness.tap(540, 500);
  ASSERT_NE(callout, nullptr);
  EXPECT_TRUE(callout->isOpen());
  EXPECT_EQ(callout->direction(), CalloutDirection::Down);  // room below comes first
}

TEST(LayoutGroupTest, ChildrenAreStackedWithGapAndPadding) {
  StageHarness harness;
  auto column = std::make_shared<VerticalLayoutGroup>();
  column->setGap(10);
  column->setPadding(5);
  column->setCrossAlign(LayoutAlign::Center);
  auto wide = column->addChild(std::make_shared<Quad>(200, 50));
  auto narrow = column->addChild(std::make_shared<Quad>(100, 30));
  auto hidden = column->addChild(std::make_shared<Quad>(100, 30));
  hidden->setVisible(false);
  auto last = column->addChild(std::make_shared<Quad>(100, 30));
  // The column is not on the stage, so layout() is called by hand. From the padding of 5, narrow
  // lands at 5 + 50 + 10 = 65 and last at 65 + 30 + 10 = 105; narrow's x is 5 + (200 - 100) / 2 =
  // 55.
  column->layout();
  EXPECT_DOUBLE_EQ(wide->y(), 5);
  EXPECT_DOUBLE_EQ(narrow->y(), 65);
  EXPECT_DOUBLE_EQ(narrow->x(), 55);  // centred on the widest
  EXPECT_DOUBLE_EQ(last->y(), 105);   // the hidden child takes no room

  auto row = std::make_shared<HorizontalLayoutGroup>();
  row->setGap(20);
  row->setCrossAlign(LayoutAlign::End);
  harness.stage().addChild(row);
  auto tall = row->addChild(std::make_shared<Quad>(40, 100));
  auto flat = row->addChild(std::make_shared<Quad>(60, 20));
  // A width of 40 plus the gap of 20 gives 60; aligned to the end of a row 100 high, a height of
  // 20 starts at 80.
  EXPECT_DOUBLE_EQ(flat->x(), 60);
  EXPECT_DOUBLE_EQ(flat->y(), 80);
  // A removed child's room closes on the next frame.
  row->removeChild(tall.get());
  harness.advanceFrames(1);
  EXPECT_DOUBLE_EQ(flat->x(), 0);
}

}  // namespace
}  // namespace ossel
