// The delete and restore dialogs on the running app with the real worker, asked for
// the way the Settings rows ask for them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "RunningAppFixture.h"
#include "mvc/view/popups/DeleteInfobasePopup.h"
#include "mvc/view/popups/RestoreInfobasePopup.h"
#include "mvc/view/popups/UniversalConfirmationPopup.h"
#include "platform/display/AssetManager.h"
#include "utils/MyResource.h"

namespace ossel::popuptest {
namespace {

// Each test asks for a dialog, lets its entrance pass, confirms or leaves it, and then compares
// the stored rows, the slice names and the number of slice updates. The real worker answers later
// than the tap, so results are awaited rather than read at once. Two of the tests use that delay
// to leave the dialog before its reply has been handled. The failure test lets the database itself
// refuse a statement, which shows that a broken-off change leaves nothing behind.
constexpr const char* DELETE = PopupManagerOsselPortrait::POPUPNAME_DELETE_INFOBASE;
constexpr const char* RESTORE = PopupManagerOsselPortrait::POPUPNAME_RESTORE_INFOBASE;
constexpr const char* CONFIRMATION = PopupManagerOsselPortrait::POPUPNAME_UNIVERSAL_CONFIRMATION;
constexpr double PAST_ENTRANCE = 2.6;
constexpr int SETTINGS = 5;

// Leaves out the Settings rows and the slices themselves, which have type 4. A tray in slice 3
// counts; the record of slice 3 does not.
bool isUserRow(const vODataObject& row) { return row.domainId != SETTINGS && row.typeId != 4; }

// Tells whether a tray still claims to contain a type. A missing or malformed list counts as not
// containing it, and entries that are not numbers are skipped: for [1, 2] the answer is true for 1
// and false for 3.
bool listsType(const vODataObject& row, int type) {
  if (!row.childTypes || !row.childTypes->is_array()) return false;
  return std::any_of(row.childTypes->begin(), row.childTypes->end(),
                     [type](const Value& entry) { return entry.is_number() && entry.get<int>() == type; });
}

// In "Shopping" a tray with two jots and a snippet, in "Travel" a tray with a jot and
// a sub-tray.
class InfobaseDialogs : public RunningAppFixture {
 protected:
  void SetUp() override {
    RunningAppFixture::SetUp();
    if (HasFatalFailure()) return;
    groceries = add(0, 3, 0, 0, "Groceries");
    add(1, 3, groceries.id, groceries.id, "Weekly list");
    add(1, 3, groceries.id, groceries.id, "Party");
    add(2, 3, groceries.id, groceries.id, "Milk");
    // Groceries holds jots and a snippet, so it lists 1 and 2. Deleting all jots has to take the 1
    // out of this list as well as removing the rows.
    setChildTypes(groceries, {1, 2});
    trip = add(0, 7, 0, 0, "Trip");
    add(1, 7, trip.id, trip.id, "Packing");
    const auto day = add(0, 7, trip.id, trip.id, "Day one");
    // Trip contains a jot and another tray, hence types 1 and 0.
    setChildTypes(trip, {1, 0});
    (void)day;
  }

  // Waits through the entrance, then taps the confirm button.
  void confirm(DiririzPopup& dialog) {
    harness.advanceSeconds(PAST_ENTRANCE);
    ASSERT_FALSE(dialog.isAnimating());
    harness.tap(*dialog.confirmBtn());
  }
  // Returns the result instead of asserting, so that the calling test itself can stop when the
  // dialog stays open.
  bool waitHidden(const DiririzPopup& dialog) {
    return harness.waitUntil([&] { return !dialog.visible(); }, 10);
  }

  vODataObject groceries;
  vODataObject trip;
};

TEST_F(InfobaseDialogs, JotsRemovesEveryJotOutsideSettingsAndFadesOut) {
  askDelete(DiririzPopup::TYPE_DELETION_JOTS);
  auto& dialog = popup(DELETE);
  harness.advanceSeconds(PAST_ENTRANCE + 1);
  harness.screenshot("dialog_delete_jots_1080x1920");
  EXPECT_EQ(dialog.copyTextureName(), "Messages/message_delete_jots");
  EXPECT_TRUE(dialog.confirmBtn()->visible());
  EXPECT_FALSE(dialog.sendBtn()->visible());

  harness.tap(*dialog.confirmBtn());
  // The button goes as soon as it is tapped, before the worker has answered, so a second tap
  // cannot find it.
  EXPECT_FALSE(dialog.confirmBtn()->visible());
  ASSERT_TRUE(waitHidden(dialog));
  // The last progress text stays the message text; the picture told the user to wait.
  EXPECT_EQ(dialog.message(), "Processing.\nJots deleted.\nNormalizing types...");
  EXPECT_EQ(dialog.copyTextureName(), DiririzPopup::PICTURE_WAITING);
  EXPECT_FALSE(popups().hasPopup());

  const auto all = rows();
  for (const auto& row : all) {
    // Rows in Settings are outside the deletion, so they are not held to the checks below.
    if (!isUserRow(row)) continue;
    EXPECT_NE(row.typeId, 1) << row.name;
    EXPECT_FALSE(listsType(row, 1)) << row.name;
  }
  EXPECT_TRUE(std::any_of(all.begin(), all.end(), [](const auto& row) { return row.name == "Milk"; }));
  // The full number of Settings rows must still be there, which shows that deleting jots left that
  // slice alone.
  EXPECT_EQ(std::count_if(all.begin(), all.end(), [](const auto& row) { return row.domainId == SETTINGS; }),
            24);
  EXPECT_EQ(updates, 0);  // the slices did not change
}

TEST_F(InfobaseDialogs, SliceAndEverythingRelabelTheWheelFromTheNewSliceList) {
  struct Case {
    int type;
    bool traysStay;
  };
  // The order matters: deleting the slices keeps the trays, and the second pass then removes them.
  // The other way round there would be no trays left for the first check.
  for (const Case row : {Case{DiririzPopup::TYPE_DELETION_DOMAINS, true}, Case{DiririzPopup::TYPE_DELETION, false}}) {
    SCOPED_TRACE(row.type);
    updates = 0;
    askDelete(row.type);
    auto& dialog = popup(DELETE);
    confirm(dialog);
    ASSERT_TRUE(waitHidden(dialog));
    EXPECT_EQ(updates, 1);
    const auto names = sliceNames();
    ASSERT_EQ(names.size(), 10U);
    // The deleted slices remain as ten places with empty names; only position 4 keeps its label.
    for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(names[i], i == 4 ? "Settings" : "") << i;
    const auto all = rows();
    EXPECT_EQ(std::any_of(all.begin(), all.end(), isUserRow), row.traysStay);
  }
}

TEST_F(InfobaseDialogs, RestoreToFactoryBringsTheFactoryNamesBackAndRemovesUserTrays) {
  // Works on a copy of the first slice. Renaming and disabling it gives the restore two separate
  // things to undo.
  auto work = *model().domainList().front();
  work.name = "Work";
  work.isEnabled = false;
  ASSERT_TRUE(storedRecord(ModelEvents::DATA_REQUEST_UPDATE_UNIT, work).has_value());

  askRestore();
  auto& dialog = popup(RESTORE);
  harness.advanceSeconds(PAST_ENTRANCE + 1);
  harness.screenshot("dialog_restore_1080x1920");
  // The helper waits through the entrance once more, which does no harm to a dialog that is
  // already at rest.
  confirm(dialog);
  ASSERT_TRUE(waitHidden(dialog));
  EXPECT_EQ(updates, 1);
  EXPECT_EQ(sliceNames(), (std::vector<std::string>{"Calendar", "Home", "Shopping", "Finances", "Settings", "School",
                                                    "Travel", "Vehicles", "Leisure", "Family"}));
  const auto all = rows();
  EXPECT_FALSE(std::any_of(all.begin(), all.end(), isUserRow));
  for (const auto& row : all) {
    // Includes the slice that was disabled above, so the restore must bring back that flag along
    // with the name.
    if (row.typeId == 4) {
      EXPECT_TRUE(row.isEnabled) << row.name;
    }
  }
}

// A statement the database refuses half-way through: the dialog shows the failure
// picture and stays open, and the data and the wheel stay as they were.
TEST_F(InfobaseDialogs, AFailureInTheStoreShowsTheFailurePictureAndChangesNothing) {
  struct Case {
    const char* name;
    int type;  // for the delete dialog; 0 for the restore dialog
    // The timing, table and condition of a database trigger. For the jots it fires on the row
    // "Party", the second of the two jots in Groceries.
    std::string trigger;
  };
  const Case cases[] = {
      {"jots", DiririzPopup::TYPE_DELETION_JOTS, "BEFORE DELETE ON mainApp WHEN OLD.sName='Party'"},
      {"slices", DiririzPopup::TYPE_DELETION_DOMAINS, "BEFORE UPDATE ON mainApp WHEN NEW.nId=7"},
      {"everything", DiririzPopup::TYPE_DELETION, "BEFORE UPDATE ON mainApp WHEN NEW.nId=7"},
      {"restore", 0, "BEFORE UPDATE ON mainApp WHEN NEW.nId=7"},
  };
  // Taken once for all four cases. That works because no case may change anything, so each one
  // starts from the same data.
  const auto rowsBefore = rows();
  const auto namesBefore = sliceNames();
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    refuse(row.trigger);
    // Zero stands for the restore dialog, which takes no deletion type.
    row.type == 0 ? askRestore() : askDelete(row.type);
    auto& dialog = popup(row.type == 0 ? RESTORE : DELETE);
    confirm(dialog);
    // A failed run does not hide the dialog, so the wait is for the failure picture.
    ASSERT_TRUE(harness.waitUntil([&] { return dialog.copyTextureName() == DiririzPopup::PICTURE_FAILED; }, 10));
    harness.advanceSeconds(1.5);  // the failure picture has sprung open; the dialog stays
    EXPECT_TRUE(dialog.visible());
    EXPECT_TRUE(popups().hasPopup());
    EXPECT_NEAR(dialog.copyImage()->alpha(), 1, 1e-6);
    EXPECT_FALSE(dialog.confirmBtn()->visible());
    if (std::string(row.name) == "jots") harness.screenshot("dialog_delete_failed_1080x1920");
    // Equal rows mean that the statements carried out before the refused one were undone too.
    EXPECT_EQ(rows(), rowsBefore);
    EXPECT_EQ(sliceNames(), namesBefore);
    EXPECT_EQ(updates, 0);

    harness.tap(20, harness.stage().stageHeight() - 20);  // the background closes it
    ASSERT_TRUE(waitHidden(dialog));
    // The trigger lives in the database file and would refuse the statements of the next case as
    // well. It is dropped over a separate connection, directly in that file.
    sqlite3* db = nullptr;
    sqlite3_open((harness.storage() / "ossel" / "Ossel.db").c_str(), &db);
    sqlite3_exec(db, "DROP TRIGGER refuse;", nullptr, nullptr, nullptr);
    sqlite3_close(db);
  }
}

// The user leaves the dialog while the worker runs: the reply still refreshes the
// wheel but neither closes nor changes the popup the user sees now.
TEST_F(InfobaseDialogs, AReplyAfterThePopupWasReplacedLeavesTheNewPopupAlone) {
  askDelete(DiririzPopup::TYPE_DELETION_DOMAINS);
  auto& dialog = popup(DELETE);
  harness.advanceSeconds(PAST_ENTRANCE);
  // The tap without running the waiting events: the reply has not been handled yet.
  harness.stageHarness().tap(*dialog.confirmBtn());
  // Another popup takes the dialog's place while its deletion is still under way.
  PopupRequest question;
  question.name = CONFIRMATION;
  question.textureName = "Messages/message_close";
  request(question, "a question");
  auto& other = popup<UniversalConfirmationPopup>(CONFIRMATION);
  harness.advanceSeconds(PAST_ENTRANCE);
  // The update shows that the late reply has been handled. Only after that do the checks on the
  // new popup mean anything.
  ASSERT_TRUE(harness.waitUntil([&] { return updates == 1; }, 10));
  harness.advanceSeconds(0.5);
  EXPECT_TRUE(other.visible());
  EXPECT_EQ(other.parent(), popups().getPopup(CONFIRMATION)->parent());
  EXPECT_TRUE(popups().hasPopup());
  EXPECT_EQ(other.copyTextureName(), "Messages/message_close");
  EXPECT_EQ(other.message(), "a question");
  EXPECT_EQ(dialog.parent(), nullptr);
  EXPECT_EQ(dialog.copyTextureName(), DiririzPopup::PICTURE_WAITING);  // not changed after it was left

  // Shown again, the dialog starts afresh and a stale reply cannot close it.
  askDelete(DiririzPopup::TYPE_DELETION_SNIPPETS);
  harness.advanceSeconds(PAST_ENTRANCE);
  EXPECT_TRUE(dialog.visible());
  EXPECT_TRUE(dialog.confirmBtn()->visible());
  EXPECT_EQ(dialog.copyTextureName(), "Messages/message_delete_snips");
}

TEST_F(InfobaseDialogs, TheBackKeyDuringADeleteClosesTheDialogAndTheWheelIsStillRelabelled) {
  askDelete(DiririzPopup::TYPE_DELETION);
  auto& dialog = popup(DELETE);
  harness.advanceSeconds(PAST_ENTRANCE);
  harness.stageHarness().tap(*dialog.confirmBtn());
  // Unlike the waiting screen of the import, this dialog lets the back key close it while the
  // worker is still busy.
  EXPECT_TRUE(harness.back());
  EXPECT_FALSE(dialog.visible());
  EXPECT_FALSE(popups().hasPopup());
  // The deletion goes on without its dialog, and the new slice names must still reach the wheel.
  ASSERT_TRUE(harness.waitUntil([&] { return updates == 1; }, 10));
  EXPECT_EQ(sliceNames()[0], "");
  EXPECT_FALSE(dialog.visible());
  EXPECT_FALSE(harness.hasExited());
}

TEST_F(InfobaseDialogs, TheWheelOrTheMascotCloseTheDialogWithoutDeleting) {
  const auto before = rows();
  for (const bool onWheel : {true, false}) {
    SCOPED_TRACE(onWheel ? "the wheel" : "the mascot");
    askDelete(DiririzPopup::TYPE_DELETION_TABS);
    auto& dialog = popup(DELETE);
    harness.advanceSeconds(PAST_ENTRANCE);
    if (onWheel) {
      // The point is worked out for the dialog shown at the moment, so it is asked for again after
      // each opening.
      const Point wheel = onTheWheel(dialog);
      harness.tap(wheel.x, wheel.y);
    } else {
      harness.tap(dialog.cat()->x(), dialog.cat()->y());
    }
    ASSERT_TRUE(waitHidden(dialog));
  }
  // Compared after both passes, so neither the wheel nor the mascot may have started a deletion.
  EXPECT_EQ(rows(), before);
}

TEST_F(InfobaseDialogs, OnTheStartSceneTheBackKeyAsksBeforeClosingAndASecondBackKeepsTheAppRunning) {
  EXPECT_TRUE(harness.back());
  auto& question = popup<UniversalConfirmationPopup>(CONFIRMATION);
  ASSERT_TRUE(popups().hasPopup());
  EXPECT_EQ(question.copyTextureName(), "Messages/message_close");
  EXPECT_EQ(question.message(), "Are you sure you\n\nwant to close Ossel?");
  harness.advanceSeconds(1.0);
  // With the question open the back key means no: it closes the question and not the application.
  EXPECT_TRUE(harness.back());
  EXPECT_FALSE(popups().hasPopup());
  EXPECT_FALSE(question.visible());
  // Leaves enough time for a delayed exit to happen before the application is checked to be still
  // running.
  harness.advanceSeconds(PAST_ENTRANCE);
  EXPECT_FALSE(harness.hasExited());
  EXPECT_TRUE(app().hasStarted());
}

}  // namespace
}  // namespace ossel::popuptest
