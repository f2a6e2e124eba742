// Booting the real application on an empty storage folder, and a later start on the
// same folder.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <string>

#include "support/AppHarness.h"
#include "configurations/Config.h"
#include "configurations/OsselConfig.h"
#include "manager/OsselSceneManager.h"
#include "manager/SettingsManager.h"
#include "mvc/model/OsselModel.h"
#include "mvc/model/User.h"
#include "mvc/view/AnimatedPreloader.h"
#include "mvc/view/Ossel.h"
#include "mvc/view/OsselApplication.h"
#include "mvc/view/scenes/StartScene.h"

namespace ossel {
namespace {

namespace fs = std::filesystem;

// Boots the application on a storage folder and checks what it leaves there and shows: folders,
// database rows, settings, the master export, the stacking of containers and the preloader's stay.
// The database is read through a separate read-only connection, and rowCount gives -1 if opening,
// preparing or stepping fails, so a failure can't pass for a real count. The later-start test runs
// two harnesses in turn on one folder, the first destroyed before the second is built.
int rowCount(const fs::path& database) {
  sqlite3* connection = nullptr;
  int rows = -1;
  // Read-only mode reports a missing database as an error instead of creating an empty one.
  if (sqlite3_open_v2(database.string().c_str(), &connection, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(connection, "SELECT COUNT(*) FROM mainApp", -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW) {
      rows = sqlite3_column_int(statement, 0);
    }
    sqlite3_finalize(statement);
  }
  // SQLite can hand out a connection even when opening fails, so the close is outside the success
  // branch; closing null does nothing.
  sqlite3_close(connection);
  return rows;
}

// Text settings come back as they are, and other types in the form dump() gives them.
std::string setting(const char* key) {
  const Value value = SettingsManager::getInstance().getProperty(key, "");
  return value.is_string() ? value.get<std::string>() : value.dump();
}

bool startSceneShown(const OsselApplication& app) {
  // The conditional yields a temporary, which the const reference keeps alive to the end of the
  // function. Without a scene manager it is null and the answer is false.
  const auto& current = app.sceneManager() ? app.sceneManager()->getCurrentScene() : nullptr;
  return current && current->name() == Config::PAGE_START && current->visible() && app.startScene() == current;
}

TEST(AppStartUp, FirstStartOnAnEmptyFolderBuildsEverythingAndShowsTheStartScene) {
  AppHarness harness;
  ASSERT_TRUE(harness.waitForStart());
  const OsselApplication& app = *harness.app();
  const fs::path ossel = harness.storage() / "ossel";

  for (const char* folder : {"", "ossel_data", "images", "jot_textures"}) {
    EXPECT_TRUE(fs::is_directory(ossel / folder)) << folder;
  }
  EXPECT_EQ(rowCount(ossel / "Ossel.db"), 33);
  const std::string master = setting(SettingsManager::KEY_DEFAULT_XML);
  EXPECT_TRUE(std::regex_match(master, std::regex("Ossel_Master_[0-9]{14}"))) << master;
  EXPECT_EQ(OsselConfig::XML_DEFAULT_NAME, master);
  // The export may be written after the start scene shows, so it is waited for rather than checked
  // once.
  EXPECT_TRUE(harness.waitUntil([&] { return fs::exists(ossel / "ossel_data" / (master + ".xml")); }));

  EXPECT_TRUE(startSceneShown(app));
  ASSERT_NE(app.osselModel(), nullptr);
  EXPECT_NE(app.osselModel()->user(), nullptr);
  EXPECT_EQ(app.osselModel()->workerManager(), harness.ossel().worker());
  EXPECT_EQ(Config::system, "linux");
  // The first start has completed: a later start reads the user's tutorial choice.
  EXPECT_EQ(SettingsManager::getInstance().getProperty(SettingsManager::KEY_AS_FIRST_INSTALL, true), Value(false));
  // The fallback is the opposite of the expected value, here and in the check before, so a setting
  // that was never stored fails.
  EXPECT_EQ(SettingsManager::getInstance().getProperty(SettingsManager::KEY_TUTORIAL, false), Value(true));
  // The stacking: preloader, then the application, popup and tutorial containers.
  ASSERT_NE(app.animatedPreloader(), nullptr);
  const auto& children = app.children();
  // The preloader still counts as a child because its hold has only begun; once it leaves, the
  // indexes below would shift.
  ASSERT_EQ(children.size(), 4U);
  EXPECT_EQ(children[0], app.animatedPreloader());
  EXPECT_EQ(children[1], app.appContainer());
  EXPECT_EQ(children[2], app.popupContainer());
  EXPECT_EQ(children[3], app.tutorialContainer());
}

TEST(AppStartUp, ALaterStartKeepsTheDataTheMasterNameAndTheTutorialChoice) {
  const fs::path folder = fs::temp_directory_path() / ("ossel-app-later-" + std::to_string(::getpid()));
  fs::remove_all(folder);
  std::string master;
  {
    AppHarness::Options options;
    options.storage = folder;
    AppHarness first(options);
    ASSERT_TRUE(first.waitForStart());
    master = setting(SettingsManager::KEY_DEFAULT_XML);
    // The first start stores true, so false can only survive if the later start leaves the choice
    // alone.
    SettingsManager::getInstance().saveProperty(SettingsManager::KEY_TUTORIAL, false);
    ASSERT_TRUE(first.waitUntil([&] { return fs::exists(folder / "ossel" / "ossel_data" / (master + ".xml")); }));
  }
  // Reading the time throws if the file is missing, which is why the first run waits for the
  // export before it ends.
  const auto firstExport = fs::last_write_time(folder / "ossel" / "ossel_data" / (master + ".xml"));
  {
    AppHarness::Options options;
    options.storage = folder;
    AppHarness later(options);
    ASSERT_TRUE(later.waitForStart());
    EXPECT_EQ(rowCount(folder / "ossel" / "Ossel.db"), 33);
    EXPECT_EQ(setting(SettingsManager::KEY_DEFAULT_XML), master);
    EXPECT_FALSE(OsselConfig::hasTutorial);
    // The same master export is written again.
    EXPECT_TRUE(later.waitUntil(
        [&] { return fs::last_write_time(folder / "ossel" / "ossel_data" / (master + ".xml")) != firstExport; }));
  }
  fs::remove_all(folder);
}

// The preloader stays a full 3 seconds of the animation clock after a start-up that
// took up to 3 seconds, and goes at once after a longer one.
struct PreloaderCase {
  std::int64_t startUpMs;
  bool holds;
};

class PreloaderHold : public ::testing::TestWithParam<PreloaderCase> {};

TEST_P(PreloaderHold, FollowsTheThreeSecondRule) {
  AppHarness harness;
  ASSERT_TRUE(harness.waitUntil([&] { return harness.app() != nullptr && harness.app()->animatedPreloader(); }));
  // Set after the preloader appears but before the start completes, so that the hold is decided on
  // this value: 1000 keeps the preloader, 5000 drops it.
  harness.runtimeMs = GetParam().startUpMs;
  ASSERT_TRUE(harness.waitForStart());
  OsselApplication& app = *harness.app();
  if (!GetParam().holds) {
    EXPECT_EQ(app.animatedPreloader(), nullptr);
    return;
  }
  // Holding a pointer of its own lets the test inspect the preloader after the application has let
  // go of it.
  const auto preloader = app.animatedPreloader();
  ASSERT_NE(preloader, nullptr);
  harness.advanceSeconds(2.9);
  EXPECT_NE(app.animatedPreloader(), nullptr);
  EXPECT_EQ(preloader->parent(), &app);
  // 2.9 + 0.2 = 3.1 seconds, so the two checks lie just on either side of the three-second limit.
  harness.advanceSeconds(0.2);
  EXPECT_EQ(app.animatedPreloader(), nullptr);
  EXPECT_EQ(preloader->parent(), nullptr);
  EXPECT_TRUE(preloader->isDestroyed());
}

// 3000 is the boundary and still holds.
INSTANTIATE_TEST_SUITE_P(AppStartUp, PreloaderHold,
                         ::testing::Values(PreloaderCase{0, true}, PreloaderCase{1000, true},
                                           PreloaderCase{3000, true}, PreloaderCase{5000, false}));

TEST(AppStartUp, TheHoldWaitsWhileTheApplicationIsInTheBackground) {
  AppHarness harness;
  ASSERT_TRUE(harness.waitForStart());
  harness.deactivate();
  harness.advanceSeconds(5);
  // Five seconds would have outlasted the hold had it been running; it needs its three seconds
  // after activation.
  EXPECT_NE(harness.app()->animatedPreloader(), nullptr);
  harness.activate();
  harness.advanceSeconds(3.1);
  EXPECT_EQ(harness.app()->animatedPreloader(), nullptr);
}

}  // namespace
}  // namespace ossel
