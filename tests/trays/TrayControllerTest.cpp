// What the user does to a tray, through the harness as a finger does it: a tap
// selects, a double tap renames, a swipe right re-sorts, a swipe left deletes; and
// what it stores is what the application shows after a restart.
#include "TrayFixture.h"

#include "manager/PopupManagerOsselPortrait.h"
#include "mvc/view/popups/PopupRequest.h"
#include "platform/SqlConnection.h"
#include "platform/display/Button.h"
#include "platform/ui/TextInput.h"

namespace ossel::traytest {
namespace {

// Each test drives the running application from outside: it stores rows through the worker, opens
// a slice's layer, touches or types on the stage, then reads trays, re-read rows and the logged
// model actions. Rows have to be stored before openSlice(), which asks for the tray list at that
// moment and hands the layer copies. Gestures need clock time and worker answers, so settle()
// comes before any check on their result. Most tests store a second tray because the only tray of
// a slice opens by itself, which would turn the first tap into a deselection.
class TrayControllerTest : public TrayFixture {
 protected:
  void SetUp() override {
    TrayFixture::SetUp();
    SettingsManager::getInstance().saveProperty("deleteHelp", 1);
  }
  // Runs one statement on the database file beside the worker's own connection.
  void executeOnDatabase(const std::string& sql) {
    // The connection and both results are locals that the callbacks write to by reference, so each
    // request is waited for before the next step. A failed ASSERT leaves this helper, not the
    // calling test.
    SqlConnection connection;
    // Empty means no answer yet, which a plain bool could not tell from a refused opening.
    std::optional<bool> opened;
    connection.open((harness->storage() / OsselConfig::DATABASE_FILE).string(),
                    [&opened](bool ok, const std::string&) { opened = ok; });
    ASSERT_TRUE(harness->waitUntil([&] { return opened.has_value(); }));
    ASSERT_TRUE(*opened);
    std::optional<SqlResult> result;
    connection.execute(sql, Value::object(), [&result](const SqlResult& done) { result = done; });
    ASSERT_TRUE(harness->waitUntil([&] { return result.has_value(); }));
    EXPECT_TRUE(result->ok) << sql;
  }
  // The sign of the travel picks the starting edge, so the finger has most of the bar ahead of it:
  // on a bar 300 wide, a swipe right starts 30 in and a swipe left 270 in. The clock is not
  // advanced, so callers settle when an animation or a worker answer matters.
  void swipe(const TrayComponent& tray, double travel) {
    const Point from = barPoint(tray, travel > 0 ? 0.1 : 0.9);
    stage().drag(from, {from.x + travel, from.y}, 10);
    harness->pump();
  }
  // Needs a selected tray, since a double tap on an unselected one gives no focus. The typed text
  // replaces the old name, and the line break confirms it.
  void rename(const TrayComponent& tray, const std::string& text) {
    doubleTapTray(tray);
    ASSERT_TRUE(tray.textInput()->hasFocus());
    stage().typeText(text + "\n");
    settle();
  }
};

TEST_F(TrayControllerTest, ASingleTapSelectsAfterTheTapIntervalAndASecondTapDeselects) {
  addTrayRow(2, "One");
  addTrayRow(2, "Two");
  openSlice(2);
  const auto tray = trayNamed("One");
  // Tapped directly because tapTray() lets 0.3 s pass and would skip the undecided moment. The two
  // steps of 0.15 s fall on either side of the interval: 150 ms is too early, 300 ms is past it.
  harness->tap(barPoint(*tray).x, barPoint(*tray).y);
  harness->advanceSeconds(0.15);
  EXPECT_FALSE(tray->isSelected()) << "decided only after 250 ms";
  harness->advanceSeconds(0.15);
  EXPECT_TRUE(tray->isSelected());
  settle();
  tapTray(*tray);
  EXPECT_FALSE(tray->isSelected());

  // A double tap on an unselected tray neither selects nor renames it.
  doubleTapTray(*tray);
  // Longer than the tap interval, so a single tap wrongly taken from the double tap would have
  // selected the tray by now.
  harness->advanceSeconds(0.4);
  EXPECT_FALSE(tray->isSelected());
  EXPECT_FALSE(tray->textInput()->hasFocus());

  // A vertical drag over the tray is a scroll, not a tap.
  const Point from = barPoint(*trayNamed("Two"));
  stage().swipe(from, {from.x, from.y - 120});
  harness->advanceSeconds(0.4);
  EXPECT_FALSE(trayNamed("Two")->isSelected());
}

TEST_F(TrayControllerTest, RenamingStoresTheNameAndARestartShowsIt) {
  addTrayRow(2, "Old name");
  addTrayRow(2, "Other");
  openSlice(2);
  auto tray = trayNamed("Old name");
  tapTray(*tray);
  settle();
  rename(*tray, "New name");
  EXPECT_FALSE(tray->textInput()->hasFocus());
  EXPECT_TRUE(tray->isSelected()) << "a new name keeps the tray open";
  EXPECT_FALSE(OsselConfig::hasCurrentObjectInFocus);
  EXPECT_EQ(tray->trayName(), "New name");

  // The same name confirmed again closes the tray, as a second tap does.
  rename(*tray, "New name");
  EXPECT_FALSE(tray->isSelected());

  // Ends the application and starts another on the same folder, so the names below come from the
  // store. Trays held from before must not be used for checks after this.
  restart();
  openSlice(2);
  EXPECT_EQ(trayNames(), (std::vector<std::string>{"New name", "Other"}));
}

TEST_F(TrayControllerTest, EmptyingAStoredTraysNameKeepsTheTrayAndItsName) {
  // The stored copy carries the id given by the worker, which the row inside needs as its parent
  // and region.
  auto stored = addTrayRow(2, "Keep me");
  addRow(2, 2, stored.id, stored.id, "Inside", 1);
  addTrayRow(2, "Other");
  openSlice(2);
  const auto tray = trayNamed("Keep me");
  tapTray(*tray);
  settle();
  doubleTapTray(*tray);
  ASSERT_TRUE(tray->textInput()->hasFocus());
  // Leaves the field by losing focus instead of by a line break, the other way an edit can end.
  tray->textInput()->setText("");
  tray->textInput()->clearFocus();
  settle();
  EXPECT_EQ(tray->textInput()->text(), "Keep me");
  EXPECT_FALSE(OsselConfig::hasCurrentObjectInFocus);
  EXPECT_EQ(layers()[0]->trayDisplayList().size(), 2U);
  ASSERT_TRUE(row(stored.id).has_value());
  EXPECT_EQ(row(stored.id)->name, "Keep me");
  // 33 rows are there without this test; it adds two trays and one row inside the first.
  EXPECT_EQ(rows().size(), 33U + 3U) << "nothing under it was deleted";
}

TEST_F(TrayControllerTest, ANewTrayIsStoredWhenNamedAndRemovedWithoutARequestWhenLeftUnnamed) {
  openSlice(6);
  auto placeholder = layers()[0]->trayDisplayList().front();
  ASSERT_TRUE(placeholder->textInput()->hasFocus());
  // Counted while the placeholder is already on screen, so the one extra row later can only come
  // from naming it.
  const std::size_t before = rows().size();
  stage().typeText("Homework\n");
  settle();
  EXPECT_TRUE(placeholder->isSaved());
  EXPECT_TRUE(placeholder->isSelected()) << "a stored tray selects itself";
  EXPECT_GT(placeholder->trayId(), 0);
  ASSERT_EQ(log.count(ComponentEvents::COMPONENT_SAVED), 1);
  EXPECT_EQ(rows().size(), before + 1);

  restart();
  openSlice(6);
  EXPECT_EQ(trayNames(), (std::vector<std::string>{"Homework"}));

  // A sub-tray from the plus button: stored under its parent, which then shows its dot.
  const auto parent = trayNamed("Homework");
  ASSERT_TRUE(parent->isSelected()) << "the only tray opens at once";
  ASSERT_TRUE(parent->plusBtn()->visible());
  harness->tap(*parent->plusBtn());
  settle();
  ASSERT_EQ(layers().size(), 2U);
  ASSERT_TRUE(layers()[1]->trayDisplayList().front()->textInput()->hasFocus());
  stage().typeText("Maths\n");
  settle();
  const auto maths = trayNamed("Maths", 1);
  ASSERT_NE(maths, nullptr);
  const auto storedMaths = row(maths->trayId());
  ASSERT_TRUE(storedMaths.has_value());
  // Under a top-level tray, parent and region are the same id. They differ one level deeper, where
  // the region stays with the top tray.
  EXPECT_EQ(storedMaths->parentId, parent->trayId());
  EXPECT_EQ(storedMaths->region, parent->trayId());
  EXPECT_TRUE(parent->subTabDot()->visible());
  EXPECT_EQ(*row(parent->trayId())->childTypes, Value::array({0}));

  // Left as "Type...": gone, and no row was written.
  closeLayers(0);
  openSlice(7);
  // Also counted with the placeholder showing: an equal count afterwards proves that neither
  // opening nor leaving it wrote a row.
  const std::size_t count = rows().size();
  layers()[0]->trayDisplayList().front()->textInput()->clearFocus();
  settle();
  EXPECT_TRUE(layers().empty());
  EXPECT_EQ(rows().size(), count);
}

TEST_F(TrayControllerTest, ASwipeRightOverHalfASelectedTrayResortsItsItems) {
  auto record = addTrayRow(2, "Items");
  // Stored in reverse order of name, so that sorting by name visibly changes which item comes
  // first.
  const auto b = addRow(2, 2, record.id, record.id, "b");
  const auto a = addRow(2, 2, record.id, record.id, "a");
  setChildTypes(record, Value::array({2}));
  addTrayRow(2, "Other");
  openSlice(2);
  const auto tray = trayNamed("Items");
  // Unselected: nothing happens.
  swipe(*tray, 0.5 * tray->width() + 2);
  EXPECT_EQ(tray->sortIndex(), 1);
  tapTray(*tray);
  settle();
  ASSERT_EQ(tray->items().front()->id(), b.id);
  // Two units past half the width: on a tray 300 wide the finger travels 152.
  swipe(*tray, 0.5 * tray->width() + 2);
  EXPECT_EQ(tray->items().front()->id(), a.id) << "by name";
  EXPECT_DOUBLE_EQ(tray->x(), 0) << "the tray never follows the finger";
  EXPECT_TRUE(tray->isSelected()) << "a sort swipe is not a tap";
}

TEST_F(TrayControllerTest, ASwipeLeftDeletesOnlyPastAFifthOfTheTrayAndARestartKeepsItGone) {
  auto doomed = addTrayRow(2, "Doomed");
  addRow(2, 2, doomed.id, doomed.id, "Inside");
  addTrayRow(2, "Stays");
  openSlice(2);
  const auto tray = trayNamed("Doomed");
  // Neither distance may delete: a short slip of 9, then exactly a fifth. On a tray 300 wide the
  // limit is 60, and the later swipe of 72 passes it.
  swipe(*tray, -9);
  swipe(*tray, -0.2 * tray->width());
  settle();
  EXPECT_EQ(layers()[0]->trayDisplayList().size(), 2U) << "exactly a fifth deletes nothing";
  EXPECT_NEAR(tray->alpha(), 1, 1e-6);

  swipe(*tray, -0.2 * tray->width() - 12);
  settle();
  EXPECT_EQ(trayNames(), (std::vector<std::string>{"Stays"}));
  EXPECT_FALSE(row(doomed.id).has_value());
  restart();
  openSlice(2);
  EXPECT_EQ(trayNames(), (std::vector<std::string>{"Stays"}));
  for (const auto& entry : rows()) EXPECT_NE(entry.name, "Inside") << "its items went with it";
}

TEST_F(TrayControllerTest, DeletingASubTrayTakesItsItemsOutOfTheStoreAndTheSearch) {
  auto parent = addTrayRow(2, "Parent");
  auto child = addTrayRow(2, "Child", parent.id, parent.id);
  // Its parent is the sub-tray but its region is the top tray, so it has to be found through its
  // parent when the sub-tray goes.
  addRow(2, 2, child.id, parent.id, "Orphan candidate", 2);
  // Keeps a tray in the second layer to list once its neighbour is deleted.
  addTrayRow(2, "Sibling", parent.id, parent.id);
  setChildTypes(parent, Value::array({0}));
  setChildTypes(child, Value::array({2}));
  openSlice(2);
  settle();
  ASSERT_EQ(layers().size(), 2U) << "the only tray opens and lists its sub-trays";
  const auto tray = trayNamed("Child", 1);
  swipe(*tray, -0.5 * tray->width());
  settle(1);
  EXPECT_EQ(trayNames(1), (std::vector<std::string>{"Sibling"}));
  EXPECT_FALSE(row(child.id).has_value());
  for (const auto& entry : rows()) EXPECT_NE(entry.name, "Orphan candidate");
  EXPECT_TRUE(call("search", Value::array({"Orphan"})).front().is_null()) << "no orphan left for the search";
}

// The worker refuses the new tray's first save: the layer stays where the user sees
// it, the tray keeps the typed name, unstored, and the user is told; named again
// once the store takes it, it is stored.
TEST_F(TrayControllerTest, AFailedFirstSaveOfANewTrayLeavesTheLayerInPlaceAndTellsTheUser) {
  // The trigger belongs to the database, so it also stops inserts made over the worker's own
  // connection. ABORT undoes the statement and reports an error, while reads still work and the
  // layer can open.
  executeOnDatabase("CREATE TRIGGER refuse BEFORE INSERT ON mainApp BEGIN SELECT RAISE(ABORT, 'refused'); END;");
  openSlice(6);
  const auto placeholder = layers()[0]->trayDisplayList().front();
  ASSERT_TRUE(placeholder->textInput()->hasFocus());
  const double restingY = scene().listContainer()->y();
  stage().typeText("Homework\n");
  settle();
  EXPECT_DOUBLE_EQ(scene().listContainer()->y(), restingY);
  EXPECT_EQ(layers().size(), 1U);
  EXPECT_FALSE(placeholder->isSaved());
  EXPECT_EQ(placeholder->textInput()->text(), "Homework");
  EXPECT_FALSE(OsselConfig::hasCurrentObjectInFocus);
  const auto* popup = log.last(ModelEvents::POPUPEVENT_SHOW_POPUP);
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(std::any_cast<const PopupRequest&>(popup->data).textureName, "Messages/message_save_failed");

  // Closes the message first, so that the taps below reach the tray.
  harness->back();
  harness->advanceSeconds(0.5);
  executeOnDatabase("DROP TRIGGER refuse;");
  // The failed save left the tray unselected, and a double tap edits a selected one only, so it is
  // tapped first.
  tapTray(*placeholder);
  doubleTapTray(*placeholder);
  ASSERT_TRUE(placeholder->textInput()->hasFocus());
  stage().typeText("Homework\n");
  settle();
  EXPECT_TRUE(placeholder->isSaved());
  // Asked from the worker, not the screen: one row shows that the refused attempt left nothing
  // behind.
  EXPECT_EQ(trayList(6).size(), 1U);
}

TEST_F(TrayControllerTest, AFailedDeleteBringsTheTrayBackAndTellsTheUser) {
  addTrayRow(2, "Stubborn");
  addTrayRow(2, "Other");
  // Set up after the rows are stored; inserts would pass anyway, as it refuses deletes alone.
  executeOnDatabase("CREATE TRIGGER refuse BEFORE DELETE ON mainApp BEGIN SELECT RAISE(ABORT, 'refused'); END;");
  openSlice(2);
  const auto tray = trayNamed("Stubborn");
  swipe(*tray, -0.5 * tray->width());
  settle(1);
  // The refused tray must be back in the list and also fully usable: opaque, in its place,
  // touchable and out of its transition.
  EXPECT_EQ(layers()[0]->trayDisplayList().size(), 2U);
  EXPECT_NEAR(tray->alpha(), 1, 1e-6);
  EXPECT_NEAR(tray->x(), 0, 1e-6);
  EXPECT_TRUE(tray->touchable());
  EXPECT_FALSE(tray->trayController()->inTransition());
  const auto* popup = log.last(ModelEvents::POPUPEVENT_SHOW_POPUP);
  ASSERT_NE(popup, nullptr);
  const auto& request = std::any_cast<const PopupRequest&>(popup->data);
  EXPECT_EQ(request.name, PopupManagerOsselPortrait::POPUPNAME_UNIVERSAL_CONFIRMATION);
  EXPECT_EQ(request.textureName, "Messages/message_tray_not_deleted");

  // Once the message is closed, it still answers touches.
  harness->back();
  harness->advanceSeconds(0.5);
  tapTray(*tray);
  EXPECT_TRUE(tray->isSelected());
}

TEST_F(TrayControllerTest, AFieldBelowThreeFifthsOfTheStageLiftsTheSceneToItsMiddle) {
  addTrayRow(2, "Low");
  addTrayRow(2, "Other");
  openSlice(2);
  const auto tray = trayNamed("Low");
  tapTray(*tray);
  settle();
  const double fieldHeight = tray->textInput()->height();
  const double threshold = std::floor(0.6 * stageHeight());
  // Shifts the whole list by the gap between the wanted and the present top of the tray. With the
  // tray at 200, a wanted top of 500 moves the list down by 300.
  const auto moveTrayTo = [&](double top) {
    auto& list = *scene().listContainer();
    list.setY(list.y() + top - tray->localToGlobal({0, 0}).y);
  };
  // Exactly on the threshold: no lift; the keyboard going away still normalises.
  moveTrayTo(threshold - fieldHeight);
  // Drops the actions logged while selecting, so the counts below belong to this edit.
  log.clear();
  doubleTapTray(*tray);
  ASSERT_TRUE(tray->textInput()->hasFocus());
  EXPECT_EQ(log.count(ModelEvents::GLOBAL_LIFT_YPOS_SCENE), 0);
  tray->textInput()->clearFocus();
  settle();
  EXPECT_EQ(log.count(ModelEvents::GLOBAL_NORMALIZE_YPOS_SCENE), 1);

  // Lower: the scene lifts the field's bottom to the middle of the stage.
  if (!tray->isSelected()) tapTray(*tray);
  moveTrayTo(threshold - fieldHeight + 100);
  log.clear();
  doubleTapTray(*tray);
  ASSERT_TRUE(tray->textInput()->hasFocus());
  const auto* lift = log.last(ModelEvents::GLOBAL_LIFT_YPOS_SCENE);
  ASSERT_NE(lift, nullptr);
  // The lift is the field's bottom less half the stage. On a stage 960 high the threshold is 576,
  // the bottom lies at 676 and the lift is 196.
  EXPECT_NEAR(std::any_cast<double>(lift->data), threshold + 100 - stageHeight() / 2, 1e-6);
  tray->textInput()->clearFocus();
  settle();
  EXPECT_GE(log.count(ModelEvents::GLOBAL_NORMALIZE_YPOS_SCENE), 1);
  scene().listContainer()->setY(0);
}

TEST_F(TrayControllerTest, ARenameAnsweredAfterTheTrayWasReusedTouchesOnlyTheEditFlag) {
  addTrayRow(2, "First");
  addTrayRow(2, "Second");
  openSlice(2);
  const auto tray = trayNamed("First");
  tapTray(*tray);
  settle();
  doubleTapTray(*tray);
  stage().typeText("Renamed");
  tray->textInput()->clearFocus();  // the rename is on its way
  // Closed without settling, so the tray goes back for reuse while its rename may still be
  // unanswered. Waiting here would let the answer arrive at the old layer and test nothing.
  closeLayers(0);
  addTrayRow(3, "Third");
  addTrayRow(3, "Fourth");
  openSlice(3);
  settle();
  EXPECT_FALSE(OsselConfig::hasCurrentObjectInFocus) << "the edit is over";
  // A late answer applied to a reused tray would show here as the wrong name or as an unexpected
  // selection.
  for (const auto& shown : layers()[0]->trayDisplayList()) {
    EXPECT_NE(shown->trayName(), "Renamed");
    EXPECT_FALSE(shown->isSelected()) << shown->trayName();
  }
  closeLayers(0);
  openSlice(2);
  EXPECT_EQ(trayNames(), (std::vector<std::string>{"Renamed", "Second"})) << "and the name was stored";
}

}  // namespace
}  // namespace ossel::traytest
