// One tray: its looks, its items in order, the tally and the stored price, the
// child-type codes, the dots and the plus button, and its tutorial requests.
#include "TrayFixture.h"

#include "configurations/TutorialEvents.h"
#include "featuremodule/TutorialModule.h"
#include "featuremodule/TutorialRequest.h"
#include "mvc/view/components/JotComponentOssel.h"
#include "mvc/view/components/PixieComponentOssel.h"
#include "mvc/view/components/SnippetComponentOssel.h"
#include "platform/display/Button.h"
#include "platform/display/Image.h"
#include "platform/ui/TextInput.h"

namespace ossel::traytest {
namespace {

// A record without child types gives an empty array, so callers can compare the codes without
// checking for null first.
Value codesOf(const vODataObject& record) { return record.childTypes ? *record.childTypes : Value::array(); }

class TrayTest : public TrayFixture {
 protected:
  // The layer gets its own copy of the record, so what a test later changes in its local record
  // does not reach the tray. As the slice's only tray it opens at once, and after settle() its
  // items can be checked without a tap. The tray is taken from the last layer, which is the one
  // just opened.
  std::shared_ptr<TrayComponent> openOne(const vODataObject& record) {
    openLayer(slice(record.domainId), {std::make_shared<vODataObject>(record)});
    settle();
    return layers().back()->trayDisplayList().front();
  }
  // The snippet item with that name.
  std::shared_ptr<SnippetComponentOssel> snippetNamed(const TrayComponent& tray, const std::string& name) {
    for (const auto& item : tray.items()) {
      // Jots and pixies fail the cast and are passed over, as is a snippet that holds no record.
      auto snippet = std::dynamic_pointer_cast<SnippetComponentOssel>(item);
      if (snippet && snippet->data() && snippet->data()->name == name) return snippet;
    }
    return nullptr;
  }
  // The ids come in the order the tray holds its items, so comparing the list checks the order as
  // well as the content.
  std::vector<int> itemIds(const TrayComponent& tray) {
    std::vector<int> ids;
    for (const auto& item : tray.items()) ids.push_back(item->id());
    return ids;
  }
};

// Besides the text, this checks the room left for the name: a tray with a price gives its name the
// short text area, a tray at 0 the regular one.
TEST_F(TrayTest, TheTallyShowsTheStoredPriceUntilTheItemsAreShown) {
  struct Case {
    double price;
    const char* tally;
  };
  // A price of 0 leaves the tally empty, small prices get two decimals, and large ones are
  // shortened to thousands or millions: 12000 reads 12K and 4.2e6 reads 4M, without the fraction.
  for (const Case& c : {Case{0, ""}, Case{12.5, "12.50"}, Case{12000, "12K"}, Case{4.2e6, "4M"}, Case{0.5, "0.50"}}) {
    auto record = std::make_shared<vODataObject>(addTrayRow(2, "Tray"));
    record->price = c.price;
    // The layer of the pass before must go first, since layers()[0] below has to be the one opened
    // in this pass.
    closeLayers(0);
    // The second tray keeps the first one closed. A slice's only tray would open at once, and the
    // tally would then come from its items instead of the stored price.
    openLayer(slice(2), {record, std::make_shared<vODataObject>(addTrayRow(2, "Other"))});
    const auto tray = layers()[0]->trayDisplayList().front();
    EXPECT_EQ(tray->priceText()->text(), c.tally) << c.price;
    const double nameWidth = tray->textInput()->boxWidth();
    const double shortWidth = 0.95 * OsselConfig::trayTextAreaShort->width;
    EXPECT_NEAR(nameWidth, c.price > 0 ? shortWidth : 0.95 * OsselConfig::trayTextAreaRegular->width, 1e-6);
  }
}

// Two events are compared: a selection change only recalculates the tally, while a price save also
// writes the sum of all the snippets to the record.
TEST_F(TrayTest, SelectedSnippetsMakeTheTallyAndAPriceSaveStoresTheirSum) {
  auto record = addTrayRow(4, "Groceries");
  addRow(2, 4, record.id, record.id, "Cheese", 10);
  addRow(2, 4, record.id, record.id, "Bread", 2.5);
  // The codes tell the tray which kinds of children it has: 0 for sub-trays, 1 for jots, 2 for
  // snippets.
  setChildTypes(record, Value::array({2}));
  const auto tray = openOne(record);
  ASSERT_EQ(tray->items().size(), 2U);
  EXPECT_EQ(tray->priceText()->text(), "12.50");

  const auto cheese = snippetNamed(*tray, "Cheese");
  // Setting the flag alone does not reach the tray; the event after it makes the tally follow.
  // Without the cheese, 12.50 falls to 2.50.
  cheese->data()->isEnabled = false;
  cheese->dispatchEventWith(ComponentEvents::COMPONENT_SNIP_SELECTION);
  EXPECT_EQ(tray->priceText()->text(), "2.50");
  EXPECT_DOUBLE_EQ(tray->data()->price, 0) << "a selection change stores nothing";

  // A price save: the stored price counts every snippet, the tally the selected ones.
  cheese->data()->price = 9000;
  // The cheese is still deselected, so the tally shows the bread's 4,000 alone, while the stored
  // price becomes 9000 + 4000 = 13000.
  snippetNamed(*tray, "Bread")->data()->price = 4000;
  cheese->dispatchEventWith(ComponentEvents::COMPONENT_SAVED_PRICE);
  EXPECT_EQ(tray->priceText()->text(), "4,000");
  EXPECT_DOUBLE_EQ(tray->data()->price, 13000);
  // The save is answered asynchronously, so the row is read only after things have settled.
  settle();
  EXPECT_DOUBLE_EQ(row(record.id)->price, 13000);
}

// Rent is the tray's only snippet, so code 2 has to go with it, while code 1 stays because the
// note is still there.
TEST_F(TrayTest, RemovingASnippetStoresTheNewPriceAndPrunesItsCode) {
  auto record = addTrayRow(4, "Bills");
  const auto rent = addRow(2, 4, record.id, record.id, "Rent", 500);
  addRow(1, 4, record.id, record.id, "Note");
  setChildTypes(record, Value::array({2, 1}));
  const auto tray = openOne(record);
  ASSERT_EQ(tray->items().size(), 2U);
  snippetNamed(*tray, "Rent")->dispatchEventWith(ComponentEvents::COMPONENT_DELETE);
  settle();
  EXPECT_EQ(tray->items().size(), 1U);
  // The id must leave the tray's set of children too, not only the list of items on show.
  EXPECT_FALSE(tray->childIds().contains(rent.id));
  EXPECT_EQ(codesOf(*tray->data()), Value::array({1}));
  const auto stored = row(record.id);
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(codesOf(*stored), Value::array({1})) << "the record is saved after every removal";
  EXPECT_DOUBLE_EQ(stored->price, 0) << "and its price no longer counts the removed snippet";
  EXPECT_TRUE(tray->childDot()->visible()) << "a removal leaves the dot until the tray is shown again";
  // The removed snippet's component goes back to the pool, where it can be used again.
  EXPECT_EQ(OsselPoolManager::getInstance().snippetPool().size(), 1U);
}

// A damaged row or settings file may hold numbers no int holds: such a code is no
// code (and stays stored), such a tutorial flag reads as seen.
TEST_F(TrayTest, CodesAndTutorialFlagsPastTheIntegerRangeNeitherMatchNorCountAsUnseen) {
  // With tutorials switched on, the two flags saved below decide whether a request is sent; the
  // count of 0 further down would mean nothing otherwise.
  OsselConfig::hasTutorial = true;
  SettingsManager::getInstance().saveProperty("helpTabTutorial", 1e20);
  SettingsManager::getInstance().saveProperty("helpActiveTabTutorial", -1e20);
  auto record = addTrayRow(4, "Bills");
  addRow(2, 4, record.id, record.id, "Rent", 500);
  // 4294967298 is 2^32 + 2, so cutting it to 32 bits would turn it into 2, the snippet code. Only
  // the plain 2 may match, and none of the others may read as 0, the code for sub-trays.
  setChildTypes(record, Value::array({1e20, 2, -1e20, 4294967298LL}));
  // The log is cleared before the tray opens, so a request made during the opening would be
  // counted.
  log.clear();
  const auto tray = openOne(record);
  ASSERT_EQ(tray->items().size(), 1U);
  EXPECT_FALSE(tray->hasSubTabs());
  EXPECT_EQ(log.count(ModelEvents::GLOBAL_SHOW_TUTORIAL), 0);
  snippetNamed(*tray, "Rent")->dispatchEventWith(ComponentEvents::COMPONENT_DELETE);
  settle();
  // Pruning takes out the real code 2 and keeps the three unusable numbers in their old order.
  EXPECT_EQ(codesOf(*row(record.id)), Value::array({1e20, -1e20, 4294967298LL}));
}

// Kind comes before id and before name, so the jot stays last in each of the orders below.
TEST_F(TrayTest, ItemsStackByKindAndIdAndASwipeSortsThemByNameThenByIdAsText) {
  auto record = addTrayRow(2, "Mixed");
  // Ids grow in insertion order: the jot first, then snippets "b", "a" and "c".
  const auto jot = addRow(1, 2, record.id, record.id, "Jot");
  const auto b = addRow(2, 2, record.id, record.id, "b");
  // "a" is added after "b", so the order by id and the order by name differ and a sort can be told
  // from no sort.
  const auto a = addRow(2, 2, record.id, record.id, "a");
  setChildTypes(record, Value::array({1, 2}));
  const auto tray = openOne(record);
  EXPECT_EQ(itemIds(*tray), (std::vector<int>{b.id, a.id, jot.id}));
  // Adds up the heights of the items passed so far: each item must begin exactly where the one
  // above it ends.
  double y = 0;
  for (const auto& item : tray->items()) {
    EXPECT_NEAR(item->y(), y, 1e-6);
    EXPECT_NEAR(item->x() + item->width(), tray->trayWidth(), 1e-6) << "right-aligned under the bar";
    y += item->height();
  }
  EXPECT_NEAR(tray->childContainer()->y(), tray->trayHeight(), 1e-6);
  // The minimal height is the bar plus the whole stack of items.
  EXPECT_NEAR(tray->getMinimalHeight(), tray->trayHeight() + y, 1e-6);

  tray->swipeAndSort();
  EXPECT_EQ(itemIds(*tray), (std::vector<int>{a.id, b.id, jot.id})) << "by name";
  // Each swipe moves on to the other order: the first sorts by name, the second by id as text. Ids
  // with equally many digits sort the same as text and as numbers; the next test takes 9 and 12 to
  // tell the two apart.
  tray->swipeAndSort();
  EXPECT_EQ(itemIds(*tray), (std::vector<int>{b.id, a.id, jot.id})) << "by id as text";
  tray->arrangeChild();
  EXPECT_EQ(itemIds(*tray), (std::vector<int>{b.id, a.id, jot.id})) << "the next arrangement orders by id";
}

// The items are built by hand because the test needs exactly the ids 9 and 12, which rows numbered
// by the storage would not guarantee.
TEST_F(TrayTest, IdsAsTextPutTwelveBeforeNine) {
  const auto tray = openOne(addTrayRow(2, "Text ids"));
  for (const int id : {9, 12}) {
    auto item = std::make_shared<vODataObject>();
    item->id = id;
    item->typeId = 2;
    item->parentId = tray->data()->id;
    item->name = "item " + std::to_string(id);
    tray->addSnippet(item, true);
  }
  // Adding items orders them by id as a number, so 9 comes before 12.
  EXPECT_EQ(itemIds(*tray), (std::vector<int>{9, 12}));
  tray->swipeAndSort();  // name: "item 12" < "item 9"
  // Compared as text, "12" comes before "9" because the first characters decide.
  tray->swipeAndSort();  // id as text
  EXPECT_EQ(itemIds(*tray), (std::vector<int>{12, 9}));
}

TEST_F(TrayTest, TheFirstSaveOfASubTrayShowsItsParentsDotAndStoresCodeZero) {
  auto parent = addTrayRow(2, "Parent");
  // The neighbour keeps Parent from opening by itself, and at the end it shows that the save
  // changed only the tray named as the child's parent.
  addTrayRow(2, "Neighbour");
  openSlice(2);
  const auto tray = trayNamed("Parent");
  tray->setSelected(true);
  settle();
  EXPECT_TRUE(tray->plusBtn()->visible()) << "a selected tray without sub-trays offers the plus button";
  EXPECT_FALSE(tray->subTabDot()->visible());

  auto saved = std::make_shared<vODataObject>(addTrayRow(2, "Child", parent.id, parent.id));
  // The broadcast plays the part of a sub-tray reporting its first save; the tray recognises its
  // own child by the parent id in the record.
  model().broadcastAction(ComponentEvents::COMPONENT_SAVED, "", saved);
  settle();
  EXPECT_TRUE(tray->hasSubTabs());
  EXPECT_TRUE(tray->subTabDot()->visible());
  EXPECT_FALSE(tray->plusBtn()->visible());
  // The test never sets the parent's codes, so the stored 0 comes from the tray's own answer to
  // the broadcast.
  EXPECT_EQ(codesOf(*row(parent.id)), Value::array({0}));
  EXPECT_FALSE(trayNamed("Neighbour")->hasSubTabs());
}

TEST_F(TrayTest, ASavedTrayElsewhereDoesNotBlankAClosedTraysTally) {
  auto priced = addTrayRow(4, "Priced");
  priced.price = 12.5;
  addRow(2, 4, priced.id, priced.id, "Something", 12.5);
  setChildTypes(priced, Value::array({2}));
  // openSlice() reads the trays from storage, so the price has to be in the stored row before the
  // slice opens.
  EXPECT_TRUE(recordIn(dataQuery("requestUpdateUnit", bytesOf(priced))).has_value());
  addTrayRow(4, "Other");
  openSlice(4);
  const auto tray = trayNamed("Priced");
  EXPECT_EQ(tray->priceText()->text(), "12.50");
  // The saved tray is neither Priced nor a child of it. Priced is closed and has no items on show,
  // so a tally summed from them now would come out blank.
  model().broadcastAction(ComponentEvents::COMPONENT_SAVED, "",
                          std::make_shared<vODataObject>(addTrayRow(4, "Just stored")));
  EXPECT_EQ(tray->priceText()->text(), "12.50") << "closed, the tray keeps showing its stored price";
}

// Three requests run into each other, and the final record must keep what each of them changed:
// the name, the child-type code and the price.
TEST_F(TrayTest, OverlappingSavesKeepEveryChildTypeCode) {
  auto record = addTrayRow(2, "Busy");
  const auto tray = openOne(record);
  auto* controller = tray->trayController();
  // A refresh is answered while a child-type save is still on its way, and a price
  // save follows: none of the answers may take code 2 away again.
  tray->data()->name = "Busy too";
  controller->updateData();
  controller->updateChildType(2);
  // Waits only until at most one answer is outstanding, so the price save starts between the
  // answers. Calling settle() here would let both arrive and end the overlap.
  ASSERT_TRUE(harness->waitUntil([this] { return worker().waitingResults("dataQuery") <= 1; }));
  tray->data()->price = 3;
  controller->updatePrice(tray->data());
  settle();
  // The tray's record and the stored row are checked separately, since a late answer could spoil
  // either one.
  EXPECT_EQ(codesOf(*tray->data()), Value::array({2}));
  const auto stored = row(record.id);
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(codesOf(*stored), Value::array({2}));
  EXPECT_EQ(stored->name, "Busy too");
  EXPECT_DOUBLE_EQ(stored->price, 3);
}

TEST_F(TrayTest, ResetLeavesABlankClosedTrayThatStillHoldsItsRecordAndSkin) {
  auto record = addTrayRow(3, "Shop");
  addRow(2, 3, record.id, record.id, "Milk", 1);
  setChildTypes(record, Value::array({2, 0}));
  const auto tray = openOne(record);
  ASSERT_FALSE(tray->items().empty());
  // The record and the generation are noted before the reset, because the first must be the same
  // object afterwards and the second must differ.
  const auto data = tray->data();
  const auto generation = tray->generation();
  tray->reset();
  EXPECT_EQ(tray->textInput()->text(), "Type...");
  EXPECT_FALSE(tray->isSelected());
  EXPECT_FALSE(tray->isSaved());
  EXPECT_TRUE(tray->items().empty());
  EXPECT_FALSE(tray->childDot()->visible());
  EXPECT_FALSE(tray->subTabDot()->visible());
  EXPECT_FALSE(tray->hiderBottom()->visible());
  // An index of -1 means that the tray belongs to no layer.
  EXPECT_EQ(tray->layerIndex(), -1);
  EXPECT_EQ(tray->data(), data);
  EXPECT_EQ(tray->bgSkin(), "tray_2");
  // The changed generation lets code that kept the old value notice that the tray has been reset
  // since.
  EXPECT_NE(tray->generation(), generation);
}

// Infobase is not added here; the Settings slice already holds it.
TEST_F(TrayTest, SettingsTraysShowNoTallyNoPlusAndOnlyTheInfobaseTutorial) {
  OsselConfig::hasTutorial = true;
  openSlice(5);
  const auto infobase = trayNamed("Infobase");
  ASSERT_NE(infobase, nullptr);
  EXPECT_TRUE(infobase->asSettings());
  infobase->setSelected(true);
  settle();
  EXPECT_FALSE(infobase->plusBtn()->visible());
  EXPECT_TRUE(infobase->priceText()->text().empty());
  log.clear();
  model().broadcastAction(TutorialEvents::TUTORIAL_EVENT_SHOW_ADDTAB_TUTORIAL);
  // True means that no delete tutorial stands in the way; for an ordinary tray with one due, the
  // same call returns false and asks for it.
  EXPECT_TRUE(infobase->hasDeleteTutorial()) << "no delete tutorial for a Settings tray";
  EXPECT_EQ(log.count(ModelEvents::GLOBAL_SHOW_TUTORIAL), 0);
  infobase->checkInfobaseTutorial();
  ASSERT_EQ(log.count(ModelEvents::GLOBAL_SHOW_TUTORIAL), 1);
  // The cast to a reference throws if the action carries anything but a TutorialRequest, which
  // also fails the test.
  const auto& request = std::any_cast<const TutorialRequest&>(log.last(ModelEvents::GLOBAL_SHOW_TUTORIAL)->data);
  EXPECT_EQ(request.id, 14);
  EXPECT_EQ(request.trayComponent.lock(), infobase);
  app().tutorialModule()->onHide();
}

// Two ways lead to the same tutorial: tapping a new, unnamed tray, and opening a stored one.
TEST_F(TrayTest, TheTrayTutorialIsAskedForTheFirstOpenTrayAndHoldsTheFocusBackUntilSeen) {
  OsselConfig::hasTutorial = true;
  const auto layer = openSlice(8);  // empty: one tray to be named
  const auto placeholder = layer->trayDisplayList().front();
  EXPECT_FALSE(placeholder->textInput()->hasFocus()) << "waits for the tray tutorial";
  // Tapped, the new tray asks for the tray tutorial; once it is seen, the name opens.
  tapTray(*placeholder);
  settle();
  ASSERT_TRUE(placeholder->isSelected());
  model().broadcastAction(TutorialEvents::TUTORIAL_EVENT_SHOW_ADDTAB_TUTORIAL);
  // The tutorial may or may not have its picture up at this point, so the tap that dismisses it is
  // made only if it shows. The checks after it hold either way.
  if (app().tutorialModule()->hasModuleShowed()) {
    // Its picture shows: the user taps it away.
    ASSERT_TRUE(harness->waitUntil([this] { return app().tutorialModule()->canClick(); }, 3));
    harness->tap(60, 60);
  }
  // Half a second lets the overlay fade out, after which the name field takes the focus.
  harness->advanceSeconds(0.5);
  EXPECT_EQ(intSetting("helpTabTutorial"), 1);
  EXPECT_TRUE(placeholder->textInput()->hasFocus());
  // Ends the edit before the second half, since a text being edited can hold tutorial requests
  // back.
  placeholder->textInput()->clearFocus();
  settle();

  // A stored tray, first and open: the aligner's pass after placing it asks for it.
  SettingsManager::getInstance().saveProperty("helpTabTutorial", 0);
  auto first = addTrayRow(8, "Bikes");
  closeLayers(0);
  log.clear();
  const auto tray = openOne(first);
  ASSERT_TRUE(tray->isSelected());
  const ActionLog::Entry* entry = nullptr;
  // Other tutorials use the same action, so the message picks the right one; the last match wins.
  // The loop variable must stay a reference, as entry keeps pointing into the log after the loop.
  for (const auto& logged : log.entries) {
    if (logged.action == ModelEvents::GLOBAL_SHOW_TUTORIAL && logged.message == "helpTabTutorial") entry = &logged;
  }
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->message, "helpTabTutorial");
  const auto& request = std::any_cast<const TutorialRequest&>(entry->data);
  EXPECT_EQ(request.id, 6);
  EXPECT_EQ(request.texturename, "Help/tray");
  EXPECT_EQ(request.trayComponent.lock(), tray);
  const Point origin = tray->localToGlobal({0, 0});
  // The lit rectangle starts 4 percent of the tray's width left of the tray: at x 300 and a width
  // of 500 it starts at 280. Its height is 1.6 bars.
  EXPECT_NEAR(request.rectangle.x, origin.x - 0.04 * tray->width(), 1e-6);
  EXPECT_NEAR(request.rectangle.height, 1.6 * tray->trayHeight(), 1e-6);
  app().tutorialModule()->onHide();
}

TEST_F(TrayTest, ADeleteSwipeWhileTheDeleteTutorialIsDueAsksForItInstead) {
  OsselConfig::hasTutorial = true;
  const auto tray = openOne(addTrayRow(9, "Films"));
  // With the two earlier tutorials marked as seen, the delete tutorial is the one that is due.
  SettingsManager::getInstance().saveProperty("helpTabTutorial", 1);
  SettingsManager::getInstance().saveProperty("helpActiveTabTutorial", 1);
  log.clear();
  // The question has a side effect: when it answers false, it has also sent the request for the
  // tutorial.
  EXPECT_FALSE(tray->hasDeleteTutorial());
  ASSERT_EQ(log.count(ModelEvents::GLOBAL_SHOW_TUTORIAL), 1);
  EXPECT_EQ(log.last(ModelEvents::GLOBAL_SHOW_TUTORIAL)->message, "deleteHelp");
  SettingsManager::getInstance().saveProperty("deleteHelp", 1);
  EXPECT_TRUE(tray->hasDeleteTutorial());
  app().tutorialModule()->onHide();
}

}  // namespace
}  // namespace ossel::traytest
