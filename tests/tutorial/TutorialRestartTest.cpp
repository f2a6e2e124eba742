// The tutorials across starts of the app on one storage folder, as a user meets them:
// each shows once and goes with one tap, a restart shows none of them again, and the
// Tutorial row of the Settings slice, switched off and on, brings them back. On a
// storage filled to its last byte the tutorials seen stay seen for the run, the user
// is told once why they will come again, and what the settings held stays.
#include <gtest/gtest.h>

#include "featuremodule/TutorialModule.h"
#include "featuremodule/TutorialRequest.h"
#include "mvc/controller/SaveFailureMessage.h"
#include "mvc/view/popups/PopupRequest.h"
#include "platform/FileSystem.h"
#include "platform/JsonText.h"
#include "support/FullStorage.h"
#include "support/SmallDiskFirst.h"
#include "mvc/view/components/SnippetComponentOssel.h"
#include "platform/ui/TextInput.h"
#include "trays/TrayFixture.h"

namespace ossel::traytest {
namespace {

constexpr int FIRST_SLICE = 1;

class TutorialRestart : public TrayFixture {
 protected:
  using TrayFixture::TrayFixture;
  // The tray fixture starts with tutorials off; the app itself starts with them on.
  void SetUp() override {
    TrayFixture::SetUp();
    OsselConfig::hasTutorial = true;
  }
  void restartWithTutorials() {
    restart();
    OsselConfig::hasTutorial = true;
  }

  TutorialModule& module() { return *app().tutorialModule(); }

  // The ids of the tutorials asked for since the log was last cleared.
  std::vector<std::int32_t> asked() const {
    std::vector<std::int32_t> ids;
    for (const auto& entry : log.entries) {
      if (entry.action != ModelEvents::GLOBAL_SHOW_TUTORIAL) continue;
      if (const auto* request = std::any_cast<TutorialRequest>(&entry.data)) ids.push_back(request->id);
    }
    return ids;
  }

  void tapWheelSlice(int domain) {
    const Point point = slicePoint(domain - 1);
    harness->tap(point.x, point.y);
  }
  // Taps the slice and waits for the tutorial it brings up.
  void tapSliceFor(int domain, std::int32_t id) {
    log.clear();
    tapWheelSlice(domain);
    ASSERT_TRUE(harness->waitUntil([&] { return module().canClick(); }, 5)) << "tutorial " << id;
    EXPECT_EQ(module().state(), id);
    EXPECT_EQ(asked(), std::vector<std::int32_t>{id});
  }
  // One tap anywhere: the tutorial is seen and the overlay fades out.
  void dismissWithOneTap(std::int32_t id) {
    harness->tap(60, 60);
    EXPECT_EQ(intSetting(OsselConfig::getTutorialDataById(id)->name), 1) << id;
    harness->advanceSeconds(TutorialModule::FADE_SECONDS + 0.05);
    EXPECT_FALSE(module().hasModuleShowed()) << id;
    EXPECT_FALSE(app().tutorialContainer()->visible()) << id;
  }
  // Taps the slice and waits for its layer, with no tutorial on the way.
  std::shared_ptr<LayerComponentOssel> openWithoutTutorial(int domain) {
    log.clear();
    const auto layer = tapSlice(domain);
    EXPECT_TRUE(asked().empty()) << "slice " << domain;
    EXPECT_FALSE(module().hasModuleShowed());
    return layer;
  }
  void tapTutorialRow() {
    const auto help = trayNamed("Help");
    ASSERT_TRUE(help);
    std::shared_ptr<SnippetComponentOssel> row;
    for (const auto& item : help->items()) {
      const auto snippet = std::dynamic_pointer_cast<SnippetComponentOssel>(item);
      if (snippet && snippet->data() && snippet->data()->name == OsselConfig::SETTINGS_LABEL_HELP_TUTORIAL) row = snippet;
    }
    ASSERT_TRUE(row) << "the Help tray lists the Tutorial row";
    const Rectangle box = row->snippetInput()->getBounds(nullptr);
    harness->tap(box.x + 12, box.y + box.height / 2);
    settle();
  }
  static bool everyKeyReads(int value) {
    for (const auto& entry : OsselConfig::TUTORIAL_LIST) {
      if (intSetting(entry.name) != value) return false;
    }
    return true;
  }
};

TEST_F(TutorialRestart, EachShowsOnceARestartShowsNoneAgainAndTheSettingsSwitchBringsThemBack) {
  tapSliceFor(FIRST_SLICE, OsselConfig::TUTORIAL_ID_QUICKHELP);  // the first touch
  dismissWithOneTap(OsselConfig::TUTORIAL_ID_QUICKHELP);
  tapSliceFor(FIRST_SLICE, OsselConfig::TUTORIAL_ID_WHEEL);
  dismissWithOneTap(OsselConfig::TUTORIAL_ID_WHEEL);
  tapSliceFor(FIRST_SLICE, OsselConfig::TUTORIAL_ID_DOMAIN);
  dismissWithOneTap(OsselConfig::TUTORIAL_ID_DOMAIN);
  ASSERT_TRUE(openWithoutTutorial(FIRST_SLICE)) << "each came once";

  restartWithTutorials();
  ASSERT_TRUE(openWithoutTutorial(FIRST_SLICE)) << "none of them comes after a restart";
  closeLayers(0);
  settle();

  // The Settings slice explains itself the first time, then opens.
  tapSliceFor(OsselConfig::SETTINGS_DOMAIN, OsselConfig::TUTORIAL_ID_SETTINGS);
  dismissWithOneTap(OsselConfig::TUTORIAL_ID_SETTINGS);
  ASSERT_TRUE(openWithoutTutorial(OsselConfig::SETTINGS_DOMAIN));
  tapTray(*trayNamed("Help"));
  settle();
  tapTutorialRow();  // off: every tutorial counts as seen
  EXPECT_FALSE(OsselConfig::hasTutorial);
  EXPECT_TRUE(everyKeyReads(1));
  tapTutorialRow();  // on again: every tutorial is due
  EXPECT_TRUE(OsselConfig::hasTutorial);
  EXPECT_TRUE(everyKeyReads(0));
  closeLayers(0);
  settle();

  tapSliceFor(FIRST_SLICE, OsselConfig::TUTORIAL_ID_WHEEL);
  dismissWithOneTap(OsselConfig::TUTORIAL_ID_WHEEL);
}

class TutorialsOnAFilledDisk : protected test::SmallDiskFirst, public TutorialRestart {
 protected:
  TutorialsOnAFilledDisk() : TutorialRestart(storageOnTheDisk()) {}
  void SetUp() override {
    if (!disk.mounted()) GTEST_SKIP() << disk.reason();
    TutorialRestart::SetUp();
  }
  // The tutorial flag as the settings file on the disk holds it (-1: absent).
  int storedFlag(std::int32_t id) {
    const auto text = FileSystem::readText(SettingsManager::storeFile());
    const auto values = text ? JsonText::parse(*text, "the settings file") : std::nullopt;
    const char* key = OsselConfig::getTutorialDataById(id)->name;
    if (!values || !values->is_object() || !values->contains(key)) return -1;
    return (*values)[key].is_number() ? (*values)[key].get<int>() : -1;
  }
};

TEST_F(TutorialsOnAFilledDisk, SeenTutorialsStayForTheRunTheUserIsToldOnceAndTheStoredOnesStay) {
  tapSliceFor(FIRST_SLICE, OsselConfig::TUTORIAL_ID_QUICKHELP);
  dismissWithOneTap(OsselConfig::TUTORIAL_ID_QUICKHELP);
  ASSERT_EQ(storedFlag(OsselConfig::TUTORIAL_ID_QUICKHELP), 1);

  smallDisk().fill();
  tapSliceFor(FIRST_SLICE, OsselConfig::TUTORIAL_ID_WHEEL);
  dismissWithOneTap(OsselConfig::TUTORIAL_ID_WHEEL);
  settle();
  EXPECT_EQ(log.messagePictures(), std::vector<std::string>{SaveFailureMessage::STORAGE_FULL_TEXTURE});
  harness->advanceSeconds(1);
  harness->screenshot("tutorial_seen_storage_full");
  harness->back();
  settle();
  tapSliceFor(FIRST_SLICE, OsselConfig::TUTORIAL_ID_DOMAIN);
  dismissWithOneTap(OsselConfig::TUTORIAL_ID_DOMAIN);
  settle();
  EXPECT_TRUE(log.messagePictures().empty()) << "told once a run";
  ASSERT_TRUE(openWithoutTutorial(FIRST_SLICE)) << "the tutorials seen do not come again in this run";
  EXPECT_EQ(storedFlag(OsselConfig::TUTORIAL_ID_QUICKHELP), 1) << "the settings file keeps what it held";
  EXPECT_EQ(storedFlag(OsselConfig::TUTORIAL_ID_WHEEL), 0);

  // Still full after a restart: what was stored before stays; the wheel's comes again,
  // and once there is room, the next choice stored takes the one kept in memory along.
  restartWithTutorials();
  EXPECT_FALSE(app().popupManager()->hasPopup()) << "what the start stores by itself says nothing";
  tapSliceFor(FIRST_SLICE, OsselConfig::TUTORIAL_ID_WHEEL);
  dismissWithOneTap(OsselConfig::TUTORIAL_ID_WHEEL);
  settle();
  EXPECT_EQ(log.messagePictures(), std::vector<std::string>{SaveFailureMessage::STORAGE_FULL_TEXTURE}) << "once in this run";
  harness->back();
  settle();
  smallDisk().free();
  tapSliceFor(FIRST_SLICE, OsselConfig::TUTORIAL_ID_DOMAIN);
  dismissWithOneTap(OsselConfig::TUTORIAL_ID_DOMAIN);
  EXPECT_EQ(storedFlag(OsselConfig::TUTORIAL_ID_DOMAIN), 1);
  EXPECT_EQ(storedFlag(OsselConfig::TUTORIAL_ID_WHEEL), 1);
  EXPECT_EQ(storedFlag(OsselConfig::TUTORIAL_ID_QUICKHELP), 1);
}

}  // namespace
}  // namespace ossel::traytest
