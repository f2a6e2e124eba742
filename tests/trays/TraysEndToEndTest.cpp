// The trays as a user meets them on the running application: a tap on a wheel slice
// opens its layer, taps select, a double tap renames, swipes re-sort and delete, and
// a restart on the same storage shows what was stored.
#include "TrayFixture.h"

#include "classes/Aligner.h"
#include "mvc/view/components/SnippetComponentOssel.h"
#include "platform/ui/TextInput.h"

namespace ossel::traytest {
namespace {

class TraysEndToEnd : public TrayFixture {
 protected:
  Aligner& aligner() { return scene().aligner(); }
  // A positive travel swipes right and a negative one left. The drag starts near the opposite end
  // of the bar, at 10 or 90 percent of its width, so that it has room to run along the bar.
  void swipe(const TrayComponent& tray, double travel) {
    const Point from = barPoint(tray, travel > 0 ? 0.1 : 0.9);
    stage().drag(from, {from.x + travel, from.y}, 10);
    harness->pump();
    settle(1);
  }
};

// The names are added out of alphabetical order, so the list proves that trays appear in the order
// they were added.
TEST_F(TraysEndToEnd, ASliceOpensItsTraysInOrderNoneSelectedWithTheLayerOnTheBasePoint) {
  addTrayRow(3, "Three");
  addTrayRow(3, "One");
  addTrayRow(3, "Two");
  const auto layer = tapSlice(3);
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(trayNames(), (std::vector<std::string>{"Three", "One", "Two"}));
  for (const auto& tray : layer->trayDisplayList()) EXPECT_FALSE(tray->isSelected());
  EXPECT_NEAR(layer->x(), stageWidth() / 2 - aligner().trayWidth() / 2, 1e-6);
  ASSERT_TRUE(aligner().basePoint().has_value());
  // The layer is placed by its bottom edge, which rests on the base point; its top depends on its
  // height.
  EXPECT_NEAR(layer->y() + layer->height(), aligner().basePoint()->y, 1e-6);
}

// Tutorials are not switched on here, so the new tray's name takes the focus at once instead of
// waiting for a tutorial.
TEST_F(TraysEndToEnd, AnEmptySliceOffersOneNewTrayAndItsNameSurvivesARestart) {
  const auto layer = tapSlice(6);
  ASSERT_NE(layer, nullptr);
  ASSERT_EQ(layer->trayDisplayList().size(), 1U);
  const auto tray = layer->trayDisplayList().front();
  EXPECT_EQ(tray->textInput()->text(), "Type...");
  ASSERT_TRUE(tray->textInput()->hasFocus());
  // The line break ends the edit, and that saves the tray.
  stage().typeText("Homework\n");
  settle();
  EXPECT_TRUE(tray->isSaved());
  EXPECT_TRUE(tray->isSelected());

  // After the restart the components from before belong to the old run, so the slice is tapped and
  // the tray looked up again.
  restart();
  tapSlice(6);
  EXPECT_EQ(trayNames(), (std::vector<std::string>{"Homework"}));
  EXPECT_TRUE(trayNamed("Homework")->isSelected()) << "a slice's only tray opens at once";
}

TEST_F(TraysEndToEnd, TheSettingsSliceHasNoAddBarAndTheSameLayerShowsItForTheNextSlice) {
  addTrayRow(1, "Work");
  const auto settings = tapSlice(5);
  ASSERT_NE(settings, nullptr);
  EXPECT_FALSE(settings->hasAddBar());
  EXPECT_EQ(trayNames().front(), "Help");

  const auto next = tapSlice(1);  // the touch on the wheel closes the Settings layer first
  ASSERT_EQ(layers().size(), 1U);
  // This compares the objects themselves, so the add bar missing in Settings has to come back on
  // the very same layer.
  EXPECT_EQ(next, settings) << "the pooled layer is used again";
  EXPECT_TRUE(next->hasAddBar());
  EXPECT_EQ(trayNames(), (std::vector<std::string>{"Work"}));
}

TEST_F(TraysEndToEnd, ATrayWithSubTraysOpensThemBesideItAndAnotherTrayClosesThem) {
  auto a = addTrayRow(7, "Flights");
  addTrayRow(7, "Hotels");
  addTrayRow(7, "Outbound", a.id, a.id);
  addTrayRow(7, "Return", a.id, a.id);
  // Code 0 marks Flights as having sub-trays; the rows for Outbound and Return name it as their
  // parent.
  setChildTypes(a, Value::array({0}));
  tapSlice(7);
  tapTray(*trayNamed("Flights"));
  settle();
  ASSERT_EQ(layers().size(), 2U);
  // The two layers are centred as a pair, the second shifted right by one snippet width. On a
  // stage of 1080 with trays of 400 and snippets of 300, x0 is 190, the second layer starts at 490
  // and ends at 890, leaving 190 on the right too.
  const double x0 = (stageWidth() - aligner().trayWidth() - aligner().snippetWidth()) / 2;
  EXPECT_NEAR(layers()[0]->x(), x0, 1e-6);
  EXPECT_NEAR(layers()[1]->x(), x0 + aligner().snippetWidth(), 1e-6);
  // Layers are placed in the list container's coordinates, so the container's own global position
  // is taken off the tray's.
  const double trayTop = trayNamed("Flights")->localToGlobal({0, 0}).y - scene().listContainer()->localToGlobal({0, 0}).y;
  // The sub-layer starts half a bar below its tray's top, unless that would be above the ceiling.
  EXPECT_NEAR(layers()[1]->y(), std::max(aligner().ceiling(), trayTop + aligner().trayHeight() / 2), 1e-6);
  EXPECT_EQ(trayNames(1), (std::vector<std::string>{"Outbound", "Return"}));

  tapTray(*trayNamed("Hotels"));
  settle();
  EXPECT_EQ(layers().size(), 1U);
  EXPECT_NEAR(layers()[0]->x(), stageWidth() / 2 - aligner().trayWidth() / 2, 1e-6) << "centred again";
  EXPECT_TRUE(trayNamed("Hotels")->isSelected());
  // A second tap on an open tray closes it again.
  tapTray(*trayNamed("Hotels"));
  EXPECT_FALSE(trayNamed("Hotels")->isSelected());
}

TEST_F(TraysEndToEnd, ATallSubLayerNeverRisesAboveTheCeiling) {
  auto a = addTrayRow(8, "Cars");
  addTrayRow(8, "Bikes");
  // Thirty sub-trays make the layer tall enough for its place to be limited at both ends: by the
  // ceiling above and the stage's edge below.
  for (int index = 0; index < 30; ++index) addTrayRow(8, "Part " + std::to_string(index), a.id, a.id);
  setChildTypes(a, Value::array({0}));
  tapSlice(8);
  tapTray(*trayNamed("Cars"));
  settle();
  ASSERT_EQ(layers().size(), 2U);
  EXPECT_GE(layers()[1]->y(), aligner().ceiling() - 1e-6);
  EXPECT_LE(layers()[1]->y() + layers()[1]->getScopedHeight(), stageHeight() + 1e-6);
}

TEST_F(TraysEndToEnd, TheTallyShowsTheStoredPriceThenTheSumOfTheSelectedSnippets) {
  auto record = addTrayRow(4, "Groceries");
  addTrayRow(4, "Other");
  addRow(2, 4, record.id, record.id, "Cheese", 10);
  addRow(2, 4, record.id, record.id, "Bread", 2.5);
  record.price = 12.5;
  // The price goes into storage before the slice is opened, because the closed tray shows what it
  // reads from there.
  EXPECT_TRUE(recordIn(dataQuery("requestUpdateUnit", bytesOf(record))).has_value());
  setChildTypes(record, Value::array({2}));
  tapSlice(4);
  const auto tray = trayNamed("Groceries");
  EXPECT_EQ(tray->priceText()->text(), "12.50") << "the stored price while closed";
  tapTray(*tray);
  settle();
  ASSERT_EQ(tray->items().size(), 2U);
  // The text is the same as before but now comes from the items: 10 + 2.5. Deselecting the cheese
  // below shows the difference.
  EXPECT_EQ(tray->priceText()->text(), "12.50");

  // A tap on the cheese takes it out of the selection.
  std::shared_ptr<SnippetComponentOssel> cheese;
  for (const auto& item : tray->items()) {
    auto snippet = std::dynamic_pointer_cast<SnippetComponentOssel>(item);
    if (snippet && snippet->data()->name == "Cheese") cheese = snippet;
  }
  ASSERT_NE(cheese, nullptr);
  // The tap goes through the stage like a user's and must clear isEnabled by itself; the test does
  // not set the flag.
  harness->tap(*cheese);
  settle(1);
  EXPECT_FALSE(cheese->data()->isEnabled);
  EXPECT_EQ(tray->priceText()->text(), "2.50");
  EXPECT_DOUBLE_EQ(row(record.id)->price, 12.5) << "a selection change leaves the stored price";
}

TEST_F(TraysEndToEnd, RenameResortAndDeleteAsAUserDoesAndARestartShowsWhatWasStored) {
  auto alpha = addTrayRow(9, "Alpha");
  addTrayRow(9, "Beta");
  // "b" is added before "a", so sorting by name visibly changes the first item.
  addRow(2, 9, alpha.id, alpha.id, "b");
  addRow(2, 9, alpha.id, alpha.id, "a");
  setChildTypes(alpha, Value::array({2}));
  tapSlice(9);
  auto tray = trayNamed("Alpha");
  tapTray(*tray);
  settle();
  ASSERT_EQ(tray->items().size(), 2U);

  doubleTapTray(*tray);
  ASSERT_TRUE(tray->textInput()->hasFocus());
  // The typed text replaces the old name as a whole; the result is Apples, with nothing of Alpha
  // left in front.
  stage().typeText("Apples\n");
  settle();
  EXPECT_EQ(tray->trayName(), "Apples");
  EXPECT_TRUE(tray->isSelected());

  // A swipe to the right of just over half the tray's width sorts the items again; the one to the
  // left below, half a width long, deletes the tray.
  swipe(*tray, 0.5 * tray->width() + 2);
  EXPECT_EQ(tray->items().front()->labelString(), "a") << "re-sorted by name";

  swipe(*trayNamed("Beta"), -0.5 * trayNamed("Beta")->width());
  EXPECT_EQ(trayNames(), (std::vector<std::string>{"Apples"}));

  restart();
  tapSlice(9);
  EXPECT_EQ(trayNames(), (std::vector<std::string>{"Apples"}));
  // With Beta deleted, Apples is the slice's only tray, so it opens at once and its items can be
  // counted without a tap.
  EXPECT_EQ(trayNamed("Apples")->items().size(), 2U);
}

}  // namespace
}  // namespace ossel::traytest
