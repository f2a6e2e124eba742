// Pictures of the item views on the running application at two phone sizes: priced
// snippets, the price editor, the quantity editor and a jot being edited.
#include <functional>

#include <QColor>
#include <QImage>

#include "ItemsFixture.h"
#include "mvc/controller/SnippetComponentOsselController.h"
#include "platform/display/Stage.h"
#include "platform/ui/TextArea.h"
#include "platform/ui/TextInput.h"
#include "support/PhoneScreens.h"
#include "support/PictureChecks.h"

namespace ossel::itemstest {
namespace {

using Screen = test::PhoneScreen;

class ItemScreens : public ItemsTest, public ::testing::WithParamInterface<Screen> {
 protected:
  ItemScreens() : ItemsTest(GetParam().width, GetParam().height) {}

  void SetUp() override {
    ItemsTest::SetUp();
    if (HasFatalFailure()) return;
    const double scale = Config::scaleWidth;
    holder->setPosition((stage().stageWidth() - 457.5 * scale) / 2, 0.22 * stage().stageHeight());
    const double row = 62.7 * scale;
    milk = showSnippet(storedSnippet("Milk", 2.5), true, 0);
    bread = showSnippet(storedSnippet("Bread", 3.2), true, row);
    cheese = showSnippet(storedSnippet("Cheese", 12000, false), true, 2 * row);
    salt = showSnippet(storedSnippet("Salt", 0), true, 3 * row);
    auto note = newRecord(1);
    note->name = note->content = "Pack the tent, two sleeping bags and the little stove for Saturday";
    auto stored = recordOf(query(ModelEvents::DATA_REQUEST_ADD_UNIT, MessageCodec::toByteArray(note->toValue())));
    jot = showJot(stored, true, 4 * row + 12 * scale);
    settle();
  }

  std::string suffix() const {
    return GetParam().name();
  }

  // The picture, with the colour at a stage point.
  QImage shoot(const std::string& name) {
    EXPECT_FALSE(harness().screenshot(name + "_" + suffix()).empty());
    return harness().stage().drawToImage(stage().screenScale());
  }
  QColor colourAt(const QImage& image, const Point& stagePoint) {
    const double scale = stage().screenScale();
    return image.pixelColor(static_cast<int>(stagePoint.x * scale), static_cast<int>(stagePoint.y * scale));
  }
  // The share of the pixels in a stage rectangle that pass the test.
  double share(const QImage& image, const Rectangle& box, const std::function<bool(const QColor&)>& kind) {
    return test::shareIn(image, box, stage().screenScale(), 1, kind);
  }
  // The share of dark (text) pixels.
  double inkShare(const QImage& image, const Rectangle& box) {
    return share(image, box, [](const QColor& c) { return c.lightness() < 90; });
  }

  std::shared_ptr<SnippetComponentOssel> milk, bread, cheese, salt;
  std::shared_ptr<JotComponentOssel> jot;
};

TEST_P(ItemScreens, SnippetsWithPrices) {
  const QImage image = shoot("items_snippets");
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(bread->priceInput()->text(), "3.20");
  EXPECT_EQ(cheese->priceInput()->text(), "12K");
  EXPECT_EQ(salt->priceInput()->text(), "$");
  // The snippet's paper is near white, its words dark; an unselected one is fainter.
  const Rectangle milkBox = milk->getBounds(nullptr);
  EXPECT_GT(colourAt(image, {milkBox.x + milkBox.width * 0.55, milkBox.y + milkBox.height * 0.85}).lightness(), 225);
  EXPECT_GT(inkShare(image, milk->snippetInput()->getBounds(nullptr)), 0.04);
  EXPECT_GT(inkShare(image, milk->priceInput()->getBounds(nullptr)), 0.03);
  EXPECT_LT(inkShare(image, cheese->snippetInput()->getBounds(nullptr)), 0.01);
  // The jot's card carries its slice's pale tint and its words.
  const Rectangle card = jot->getBounds(nullptr);
  const QColor paper = colourAt(image, {card.x + card.width - 30, card.y + card.height * 0.8});
  EXPECT_GT(paper.lightness(), 200);
  EXPECT_GT(paper.red(), paper.blue()) << "the Shopping slice's hue is a warm one";
  EXPECT_GT(inkShare(image, {card.x, card.y, card.width, card.height / 3}), 0.03);
  // No words touch an edge: a clear band inside each end of a strip and each side of the card.
  const double band = 8 * Config::scaleWidth;
  for (const auto& snippet : {milk, bread, salt}) {
    const Rectangle strip = snippet->getBounds(nullptr);
    EXPECT_EQ(inkShare(image, {strip.x + 2, strip.y, band, strip.height}), 0) << snippet->data()->name;
    EXPECT_EQ(inkShare(image, {strip.right() - 2 - band, strip.y, band, strip.height}), 0) << snippet->data()->name;
  }
  EXPECT_EQ(inkShare(image, {card.x + 2, card.y, band, card.height}), 0);
  EXPECT_EQ(inkShare(image, {card.right() - 2 - band, card.y, band, card.height}), 0);
  EXPECT_EQ(inkShare(image, {card.x, card.y + 2, card.width, band}), 0);
}

TEST_P(ItemScreens, ThePriceEditor) {
  stage().tap(StageHarness::centerOf(*bread->priceInput()));
  stage().tap(StageHarness::centerOf(*bread->priceInput()));
  settle();
  ASSERT_EQ(FocusManager::focusedEditor(), bread->priceTextRenderer());
  type("3.4");
  EXPECT_EQ(bread->priceInput()->text(), "3.4");
  const QImage image = shoot("items_price_editor");
  ASSERT_FALSE(image.isNull());
  EXPECT_FALSE(bread->hiderTop()->visible());
  EXPECT_GT(inkShare(image, bread->priceInput()->getBounds(nullptr)), 0.03);
}

TEST_P(ItemScreens, TheQuantityEditor) {
  const Point onMilk = StageHarness::centerOf(*milk->snippetInput());
  stage().longPress(onMilk.x, onMilk.y, 1.1);
  settle();
  ASSERT_TRUE(milk->snippetController()->multiplyMode());
  EXPECT_EQ(milk->snippetInput()->text(), "How many?");
  const QImage image = shoot("items_quantity_editor");
  ASSERT_FALSE(image.isNull());
  // The prompt stands selected, so the first key replaces it.
  EXPECT_GT(share(image, milk->snippetInput()->getBounds(nullptr),
                  [](const QColor& c) { return c.blue() > 200 && c.blue() > c.red() + 40; }),
            0.2);
}

TEST_P(ItemScreens, AJotBeingEdited) {
  tapAt(StageHarness::centerOf(*jot->readText()));
  ASSERT_EQ(FocusManager::focusedEditor(), jot->textEditor());
  for (int line = 0; line < 3; ++line) stage().pressKey(0x01000015);  // down to the last line
  stage().pressKey(StageHarness::KEY_END);
  type(" and matches");
  EXPECT_EQ(jot->editField()->text(), "Pack the tent, two sleeping bags and the little stove for Saturday and matches");
  const QImage image = shoot("items_jot_editing");
  ASSERT_FALSE(image.isNull());
  EXPECT_TRUE(jot->editField()->visible());
  const Rectangle card = jot->getBounds(nullptr);
  EXPECT_GT(inkShare(image, {card.x, card.y, card.width, card.height / 2}), 0.03);
}

// Two jots one under the other, the lower one's text scrolled up by a finger: its
// text goes under its card's top margin and never over the card's edge or the jot
// above. Handed out again by the pool, a jot shows its text from the top.
TEST_P(ItemScreens, AScrolledJotKeepsItsTextOnItsCard) {
  const double scale = Config::scaleWidth;
  const auto storedJot = [this](const std::string& text) {
    auto record = newRecord(1);
    record->name = record->content = text;
    return recordOf(query(ModelEvents::DATA_REQUEST_ADD_UNIT, MessageCodec::toByteArray(record->toValue())));
  };
  const std::string longNote =
      "Buy flour, sugar, eggs and milk for the cake on Sunday. Call the plumber about the leaking tap under "
      "the sink. Clean the oven and the fridge shelves. Ask Anna for her soup recipe.";
  auto upper = showJot(storedJot("Upper note"), true, jot->y() + jot->getCorrectHeight());
  auto lower = showJot(storedJot(longNote), true, upper->y() + upper->getCorrectHeight());
  settle();
  const Rectangle card = lower->getBounds(nullptr);
  const Point from{card.x + card.width / 2, card.y + card.height * 0.7};
  const Point to{from.x, from.y - card.height * 0.33};
  stage().drag(from, to, 10, false);
  harness().advanceFrames(2);
  ASSERT_GT(lower->readScroller()->verticalScrollPosition(), 30) << "the text is scrolled";
  const QImage image = shoot("items_jot_scrolled");
  const double margin = 10 * scale;
  EXPECT_EQ(inkShare(image, {card.x + 4, card.y, card.width - 8, margin - 1}), 0) << "nothing over the card's edge";
  EXPECT_GT(inkShare(image, {card.x + 4, card.y + margin, card.width - 8, card.height / 3}), 0.03);
  stage().touchUp(to.x, to.y);
  settle();

  holder->removeChild(lower.get());
  OsselPoolManager::getInstance().returnJot(lower);
  auto again = showJot(storedJot(longNote), true, upper->y() + upper->getCorrectHeight());
  EXPECT_DOUBLE_EQ(again->readScroller()->verticalScrollPosition(), 0) << "a jot from the pool starts at its top";
}

INSTANTIATE_TEST_SUITE_P(Phones, ItemScreens, test::phoneScreens(), test::phoneScreenName);

}  // namespace
}  // namespace ossel::itemstest
