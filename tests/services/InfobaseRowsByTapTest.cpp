// Deleting and restoring the Infobase as a user does it on the running application:
// the wheel turned to Settings, "Infobase", the rows under "Delete" and "Restore to
// Factory" tapped, the question confirmed; slices renamed on the wheel beforehand.
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "manager/PopupManagerOsselPortrait.h"
#include "mvc/view/components/RurarudHitterComponent.h"
#include "mvc/view/components/SnippetComponentOssel.h"
#include "mvc/view/popups/DiririzPopup.h"
#include "platform/display/Button.h"
#include "platform/ui/TextInput.h"
#include "support/PictureChecks.h"
#include "trays/TrayFixture.h"
#include "utils/MyResource.h"
#include "utils/SoundUtility.h"
#include "platform/display/AssetManager.h"
#include "platform/display/Image.h"

namespace ossel::traytest {
namespace {

constexpr int SETTINGS = 5;
constexpr int JOT = 1;
constexpr double PAST_ENTRANCE = 2.6;
const std::array<std::string, 10> FACTORY_NAMES = {"Calendar", "Home",    "Shopping", "Finances", "Settings",
                                                   "School",   "Travel",  "Vehicles", "Leisure",  "Family"};

bool isUserRow(const vODataObject& row) { return row.domainId != SETTINGS && row.typeId != 4; }

bool listsType(const vODataObject& row, int type) {
  if (!row.childTypes || !row.childTypes->is_array()) return false;
  return std::any_of(row.childTypes->begin(), row.childTypes->end(),
                     [type](const Value& entry) { return entry.is_number() && entry.get<int>() == type; });
}

// In "Shopping" a tray with two jots and a priced snippet; in "Travel" a tray with a
// jot and a sub-tray that holds another jot.
class InfobaseRowsByTap : public TrayFixture {
 protected:
  void SetUp() override {
    TrayFixture::SetUp();
    if (HasFatalFailure()) return;
    auto groceries = addTrayRow(3, "Groceries");
    addRow(JOT, 3, groceries.id, groceries.id, "Weekly list");
    addRow(JOT, 3, groceries.id, groceries.id, "Party");
    addRow(2, 3, groceries.id, groceries.id, "Milk", 2.5);
    setChildTypes(groceries, Value::array({1, 2}));
    auto trip = addTrayRow(7, "Trip");
    addRow(JOT, 7, trip.id, trip.id, "Packing");
    auto day = addTrayRow(7, "Day one", trip.id, trip.id);
    addRow(JOT, 7, day.id, trip.id, "Tickets");
    setChildTypes(trip, Value::array({1, 0}));
    setChildTypes(day, Value::array({1}));
  }

  DiririzPopup& popup(const std::string& name) {
    return dynamic_cast<DiririzPopup&>(*app().popupManager()->getPopup(name));
  }
  // The open trays closed by the back key (they may cover the wheel), then the slice
  // tapped on the wheel; waits until its trays stand in the layer.
  void turnTo(int domain) {
    for (int press = 0; press < 3 && !layers().empty(); ++press) {
      ASSERT_TRUE(harness->back());
      settle();
    }
    ASSERT_TRUE(layers().empty());
    ASSERT_NE(tapSlice(domain), nullptr) << "slice " << domain;
    ASSERT_EQ(layers().front()->data()->domainId, domain);
  }
  void open(const std::string& tray, std::size_t layer = 0) {
    const auto found = trayNamed(tray, layer);
    ASSERT_NE(found, nullptr) << tray;
    tapTray(*found);
    settle();
  }
  void tapRow(const std::string& tray, const std::string& name, std::size_t layer) {
    const auto holder = trayNamed(tray, layer);
    ASSERT_NE(holder, nullptr) << tray;
    for (const auto& item : holder->items()) {
      const auto snippet = std::dynamic_pointer_cast<SnippetComponentOssel>(item);
      if (!snippet || !snippet->data() || snippet->data()->name != name) continue;
      const Rectangle box = snippet->snippetInput()->getBounds(nullptr);
      harness->tap(box.x + 12, box.y + box.height / 2);
      settle();
      return;
    }
    FAIL() << "no row " << name << " in " << tray;
  }

  // Settings → Infobase → Delete → the row: the delete dialog that asks.
  DiririzPopup& askDeleteBy(const std::string& rowName) {
    turnTo(SETTINGS);
    open("Infobase");
    open("Delete", 1);
    tapRow("Delete", rowName, 1);
    return popup(PopupManagerOsselPortrait::POPUPNAME_DELETE_INFOBASE);
  }
  // Settings → Infobase → Restore to Factory: the restore dialog that asks.
  DiririzPopup& askRestoreBy() {
    turnTo(SETTINGS);
    open("Infobase");
    open("Restore to Factory", 1);
    return popup(PopupManagerOsselPortrait::POPUPNAME_RESTORE_INFOBASE);
  }
  void confirm(DiririzPopup& dialog) {
    harness->advanceSeconds(PAST_ENTRANCE);
    ASSERT_TRUE(dialog.visible());
    ASSERT_FALSE(dialog.isAnimating());
    harness->tap(*dialog.confirmBtn());
  }
  bool waitHidden(const DiririzPopup& dialog) {
    return harness->waitUntil([&] { return !dialog.visible(); }, 10);
  }

  // The slice at that index turned to the right, held until its label opens, the old
  // name selected and the new one typed; the return key ends the edit.
  void rename(int index, const std::string& name) {
    if (index != 2) turnTo(index + 1);  // "Shopping" rests on the right at start
    const Point point = slicePoint(index);
    stage().longPress(point.x, point.y, 1.1);
    harness->pump();
    const auto& label = scene().wheel()->hitters()[index]->userLabel();
    ASSERT_TRUE(label->hasFocus()) << index;
    stage().pressKey('A', "a", false, true);
    stage().typeText(name);
    stage().pressKey(StageHarness::KEY_RETURN);
    ASSERT_TRUE(harness->waitUntil([] { return !OsselConfig::hasCurrentObjectInFocus; }, 3));
    ASSERT_EQ(label->text(), name);
  }

  std::vector<std::string> labelTexts() {
    std::vector<std::string> texts;
    for (const auto& hitter : scene().wheel()->hitters()) texts.push_back(hitter->userLabel()->text());
    return texts;
  }
  std::vector<std::string> sliceNames() {
    std::vector<std::string> names;
    for (const auto& slice : model().domainList()) names.push_back(slice->name);
    return names;
  }
  std::vector<std::string> itemNames(const TrayComponent& tray) {
    std::vector<std::string> names;
    for (const auto& item : tray.items()) names.push_back(item->labelString());
    return names;
  }

  // Makes the database refuse a statement: a trigger added behind the worker's back.
  void refuse(const std::string& when) {
    const std::string sql =
        when.empty() ? "DROP TRIGGER refuse;"
                     : "CREATE TRIGGER refuse " + when + " BEGIN SELECT RAISE(ABORT, 'refused'); END;";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((harness->storage() / "ossel" / "Ossel.db").c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
  }
};

TEST_F(InfobaseRowsByTap, DeleteJotsRemovesEveryJotOutsideSettingsAndNoTrayListsThemAnyMore) {
  const auto before = rows();
  auto& dialog = askDeleteBy("Jots");
  harness->advanceSeconds(PAST_ENTRANCE + 1);
  EXPECT_EQ(dialog.copyTextureName(), "Messages/message_delete_jots");
  const test::Picture question(harness->screenshot("settings_delete_jots_question_1080x1920"));
  ASSERT_TRUE(question.loaded());
  const Rectangle card = dialog.copyImage()->getBounds(nullptr);
  const Rectangle button = dialog.confirmBtn()->getBounds(nullptr);
  const double width = stageWidth();
  const double height = stageHeight();
  EXPECT_TRUE(test::Picture::white(question.at((card.x + 0.5 * card.width) / width, (card.y + 20) / height)));
  const QColor face = question.at((button.x + 0.1 * button.width) / width, (button.y + 0.3 * button.height) / height);
  EXPECT_GT(face.red(), face.blue() + 80) << "the red delete button: " << face.name().toStdString();

  confirm(dialog);
  ASSERT_TRUE(waitHidden(dialog));
  EXPECT_FALSE(app().popupManager()->hasPopup());
  EXPECT_EQ(trayNames(1), (std::vector<std::string>{"Export", "Import", "Email", "Delete", "Restore to Factory"}))
      << "the Settings trays stay open under the closed dialog";

  const auto after = rows();
  for (const auto& row : after) {
    if (!isUserRow(row)) continue;
    EXPECT_NE(row.typeId, JOT) << row.name;
    EXPECT_FALSE(listsType(row, JOT)) << row.name;
  }
  const auto count = [](const std::vector<vODataObject>& list, auto keep) {
    return std::count_if(list.begin(), list.end(), keep);
  };
  const auto settingsRow = [](const vODataObject& row) { return row.domainId == SETTINGS; };
  EXPECT_EQ(count(after, settingsRow), count(before, settingsRow));
  EXPECT_EQ(count(after, [](const auto& row) { return row.domainId == SETTINGS && row.typeId == JOT; }), 0)
      << "Settings holds no jots to lose";
  EXPECT_EQ(count(after, [](const auto& row) { return isUserRow(row) && row.typeId != JOT; }),
            count(before, [](const auto& row) { return isUserRow(row) && row.typeId != JOT; }))
      << "the trays and the snippet stay";
  EXPECT_EQ(sliceNames(), std::vector<std::string>(FACTORY_NAMES.begin(), FACTORY_NAMES.end()));

  // On the screen: the tray shows its snippet and nothing else.
  turnTo(3);
  open("Groceries");
  const auto groceries = trayNamed("Groceries");
  ASSERT_NE(groceries, nullptr);
  EXPECT_EQ(itemNames(*groceries), (std::vector<std::string>{"Milk"}));
}

TEST_F(InfobaseRowsByTap, RestoreToFactoryAfterRenamingSlicesBringsTheFactoryBackAlsoAfterARestart) {
  rename(2, "Errands");
  rename(6, "Trips");
  std::vector<std::string> renamed(FACTORY_NAMES.begin(), FACTORY_NAMES.end());
  renamed[2] = "Errands";
  renamed[6] = "Trips";
  EXPECT_EQ(labelTexts(), renamed);
  EXPECT_EQ(row(3)->name, "Errands");
  EXPECT_EQ(row(7)->name, "Trips");

  auto& dialog = askRestoreBy();
  harness->advanceSeconds(PAST_ENTRANCE + 1);
  EXPECT_EQ(dialog.copyTextureName(), "Messages/message_kill_all");
  const test::Picture question(harness->screenshot("settings_restore_question_1080x1920"));
  ASSERT_TRUE(question.loaded());
  EXPECT_GT(question.share(test::Picture::white), 0.05) << "the card";
  confirm(dialog);
  ASSERT_TRUE(waitHidden(dialog));

  const std::vector<std::string> factory(FACTORY_NAMES.begin(), FACTORY_NAMES.end());
  const auto expectFactory = [&] {
    EXPECT_EQ(labelTexts(), factory);
    EXPECT_EQ(sliceNames(), factory);
    const auto all = rows();
    EXPECT_FALSE(std::any_of(all.begin(), all.end(), isUserRow));
    std::vector<std::string> stored;
    for (const auto& slice : all) {
      if (slice.typeId != 4) continue;
      stored.push_back(slice.name);
      EXPECT_EQ(slice.content, slice.name);
    }
    EXPECT_EQ(stored, factory);
    EXPECT_TRUE(trayList(3).empty());
    EXPECT_TRUE(trayList(7).empty());
  };
  expectFactory();

  restart();
  expectFactory();
}

// A user who switched tutorials and the click sounds off, then restored the factory
// content: every switch still shows the setting it switches, also after a restart,
// and the next tap switches it on.
TEST_F(InfobaseRowsByTap, AfterRestoreToFactoryEverySwitchShowsItsSetting) {
  const auto rowOf = [this](const std::string& tray, const std::string& name) {
    std::shared_ptr<SnippetComponentOssel> found;
    const auto holder = trayNamed(tray, 0);
    if (!holder) return found;
    for (const auto& item : holder->items()) {
      auto snippet = std::dynamic_pointer_cast<SnippetComponentOssel>(item);
      if (snippet && snippet->data() && snippet->data()->name == name) found = snippet;
    }
    return found;
  };
  const auto switchShows = [&](const std::string& tray, const std::string& name) {
    turnTo(SETTINGS);
    open(tray);
    const auto row = rowOf(tray, name);
    EXPECT_NE(row, nullptr) << name;
    if (!row) return false;
    EXPECT_EQ(row->settingsCue()->texture(),
              MyResource::assetStore()->getTexture(row->data()->isEnabled ? SnippetComponentOssel::SWITCH_ON_TEXTURE
                                                                        : SnippetComponentOssel::SWITCH_OFF_TEXTURE));
    return row->data()->isEnabled;
  };
  // Tutorials on, as the settings have them, every one of them seen.
  OsselConfig::hasTutorial = true;
  auto& settings = SettingsManager::getInstance();
  settings.saveProperty(SettingsManager::KEY_INITIAL_TOUCH, true);
  for (const auto& entry : OsselConfig::TUTORIAL_LIST) settings.saveProperty(entry.name, 1);
  ASSERT_TRUE(switchShows("Help", "Tutorial"));
  tapRow("Help", "Tutorial", 0);
  ASSERT_FALSE(OsselConfig::hasTutorial);
  ASSERT_TRUE(switchShows("Sounds", "Clicks"));
  tapRow("Sounds", "Clicks", 0);
  ASSERT_FALSE(SoundUtility::sfxIsOn());

  auto& dialog = askRestoreBy();
  confirm(dialog);
  ASSERT_TRUE(waitHidden(dialog));
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run == 0 ? "after the restore" : "after a restart");
    EXPECT_FALSE(switchShows("Help", "Tutorial"));
    EXPECT_FALSE(switchShows("Sounds", "Clicks"));
    EXPECT_TRUE(switchShows("Sounds", "Search"));
    if (run == 0) restart();
  }
  tapRow("Sounds", "Clicks", 0);
  EXPECT_TRUE(rowOf("Sounds", "Clicks")->data()->isEnabled);
  EXPECT_TRUE(SoundUtility::sfxIsOn());
  EXPECT_EQ(SettingsManager::getInstance().getProperty(SettingsManager::KEY_SFX_IS_ON, Value()), Value(true));
}

// A statement the database refuses half-way: the failure picture shows, the dialog
// stays until the user closes it, and rows, slices and labels are as they were.
TEST_F(InfobaseRowsByTap, AFailureInTheStoreShowsTheFailurePictureAndChangesNothing) {
  rename(2, "Errands");
  struct Case {
    const char* row;  // under "Delete"; empty for "Restore to Factory"
    const char* trigger;
  };
  const Case cases[] = {
      {"Jots", "BEFORE DELETE ON mainApp WHEN OLD.sName='Party'"},
      {"", "BEFORE UPDATE ON mainApp WHEN NEW.nId=7"},
  };
  const auto before = rows();
  const auto labels = labelTexts();
  for (const Case& step : cases) {
    SCOPED_TRACE(*step.row ? step.row : "Restore to Factory");
    refuse(step.trigger);
    auto& dialog = *step.row ? askDeleteBy(step.row) : askRestoreBy();
    confirm(dialog);
    ASSERT_TRUE(harness->waitUntil([&] { return dialog.copyTextureName() == DiririzPopup::PICTURE_FAILED; }, 10));
    harness->advanceSeconds(1.5);
    EXPECT_TRUE(dialog.visible());
    EXPECT_NEAR(dialog.copyImage()->alpha(), 1, 1e-6);
    EXPECT_FALSE(dialog.confirmBtn()->visible());
    if (*step.row) {
      const test::Picture failed(harness->screenshot("settings_delete_jots_failed_1080x1920"));
      ASSERT_TRUE(failed.loaded());
      EXPECT_GT(failed.share(test::Picture::white), 0.05) << "the card";
    }
    EXPECT_EQ(rows(), before);
    EXPECT_EQ(labelTexts(), labels);
    EXPECT_EQ(sliceNames()[2], "Errands");

    harness->tap(dialog.cat()->x(), dialog.cat()->y());  // "Tap the fox to close."
    ASSERT_TRUE(waitHidden(dialog));
    refuse("");
  }
}

}  // namespace
}  // namespace ossel::traytest
