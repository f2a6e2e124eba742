/*
 * Checks the configuration values and tables the program reads through static members: scale,
 * stage size, platform name, tutorial and domain lists, tray areas, layout entries, seeding
 * counts, paths and text formats. Run-time state is kept per thread, so tests that need untouched
 * values or their own settings instance use a new thread and join it before going on. Where a test
 * changes the tray id, the system name or the font size on the main thread, it sets them again at
 * the end for the tests that follow.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "TempFolder.h"
#include "configurations/Config.h"
#include "configurations/LayoutEntry.h"
#include "configurations/OsselConfig.h"
#include "configurations/OsselFormats.h"
#include "configurations/TrayPartEntry.h"
#include "manager/SettingsManager.h"
#include "platform/StorageDirectory.h"

namespace ossel {
namespace {

TEST(ConfigTest, ScaleIdOfWidthRatio) {
  // The pairs sit close to the steps: 1.5 still gives 1 but 1.51 gives 2, and 3 gives 3 but 3.01
  // gives 4.
  const std::pair<double, int> cases[] = {{0.5, 1}, {1.5, 1}, {1.51, 2}, {2, 2}, {3, 3}, {3.01, 4}};
  for (const auto& [ratio, expected] : cases) {
    EXPECT_EQ(Config::calculateScaleId(ratio), expected) << ratio;
    // The call also stores its result, so asking for an id changes the current scale.
    EXPECT_EQ(Config::scaleId, expected);
  }
}

TEST(ConfigTest, StageKeepsScreenAspectWithOneReferenceSide) {
  EXPECT_EQ(Config::stageForScreen(1080, 1920), (Rectangle{0, 0, 1080, 1920}));
  // This screen is taller in shape than 1080 by 1920, so the height is held at 1920 and the width
  // follows: 1080 * 1920 / 2340 = 886.15.
  const Rectangle tall = Config::stageForScreen(1080, 2340);
  EXPECT_DOUBLE_EQ(tall.height, 1920);
  EXPECT_NEAR(tall.width, 886.15, 0.01);
  const Rectangle large = Config::stageForScreen(2160, 3840);
  EXPECT_DOUBLE_EQ(large.width, 1080);
}

TEST(ConfigTest, PlatformNameFromManufacturer) {
  EXPECT_EQ(Config::platformNameFromManufacturer("Adobe Windows"), "windows");
  EXPECT_EQ(Config::platformNameFromManufacturer("Adobe Macintosh"), "ios");
  EXPECT_EQ(Config::platformNameFromManufacturer("Adobe Linux"), "linux");
  // A manufacturer that matches none of the known names falls back to android.
  EXPECT_EQ(Config::platformNameFromManufacturer("Something"), "android");
}

TEST(OsselConfigTest, TutorialTableLookup) {
  const auto* quickHelp = OsselConfig::getTutorialDataById(16);
  ASSERT_NE(quickHelp, nullptr);
  EXPECT_STREQ(quickHelp->name, "quickHelp");
  EXPECT_STREQ(quickHelp->source, "Help/quick_help");
  // 17 and -1 have no entry, and the answer is a null pointer that callers have to check.
  EXPECT_EQ(OsselConfig::getTutorialDataById(17), nullptr);
  EXPECT_EQ(OsselConfig::getTutorialDataById(-1), nullptr);
  for (std::size_t i = 0; i < OsselConfig::TUTORIAL_LIST.size(); ++i) {
    // An entry's id equals its position, so inserting one in the middle means renumbering those
    // after it.
    EXPECT_EQ(OsselConfig::TUTORIAL_LIST[i].id, static_cast<int>(i));
  }
}

TEST(OsselConfigTest, SettingsDomainIsFive) {
  EXPECT_TRUE(OsselConfig::isSettings(5));
  for (int other : {0, 4, 6}) EXPECT_FALSE(OsselConfig::isSettings(other)) << other;
  EXPECT_STREQ(OsselConfig::SEEDED_DOMAINS[4].name, "Settings");
  // Here the list position is one less than the domain id: index 4 holds id 5.
  EXPECT_EQ(OsselConfig::SEEDED_DOMAINS[4].domainId, 5);
}

TEST(OsselConfigTest, TrayPartAppliedToScaledImage) {
  const Value part = {{"x", 0.5}, {"y", 0.25}, {"width", 0.25}, {"height", 0.5}};
  // A part holds fractions of the image size: x is 0.5 * 400 = 200, y is 0.25 * 80 = 20, the width
  // 0.25 * 400 = 100 and the height 0.5 * 80 = 40.
  const Rectangle area = TrayPartEntry::fromValue(part).appliedTo(400, 80);
  EXPECT_EQ(area, (Rectangle{200, 20, 100, 40}));

  const Value trays = {{"textarea", part}};
  OsselConfig::setTrayAreas(trays, 400, 80);
  ASSERT_TRUE(OsselConfig::trayTextAreaRegular.has_value());
  OsselConfig::setTrayAreas(trays, 800, 160);  // set once only
  // The second call would have given 0.5 * 800 = 400, so 200 shows that the first result was kept.
  EXPECT_EQ(OsselConfig::trayTextAreaRegular->x, 200);
  EXPECT_FALSE(OsselConfig::actualTrayArea.has_value());
}

TEST(OsselConfigTest, LayoutEntryReadsItsFields) {
  const Value value = {{"type", "image"}, {"texturename", "logo"}, {"index", 3}, {"x", 0.5},
                       {"y", 0.25},       {"width", 0.3},          {"height", 0.1}, {"distx", 0},
                       {"disty", -0.25}};
  const LayoutEntry entry = LayoutEntry::fromValue(value);
  EXPECT_EQ(entry.type, LayoutEntry::TYPE_IMAGE);
  EXPECT_EQ(entry.index, 3);
  EXPECT_DOUBLE_EQ(entry.disty, -0.25);
  // The value has no label key, and the entry reports that as absent, not as empty text.
  EXPECT_FALSE(entry.label.has_value());
  EXPECT_TRUE(LayoutEntry::isAdjuster("adjuster2"));
}

TEST(OsselConfigTest, SeedingCountsAddUpAndPersist) {
  test::TempFolder folder;
  // The root is set before the thread starts, because the settings file is found below it.
  StorageDirectory::setRoot(folder.path());
  // A fresh thread has fresh per-thread counts and its own settings instance.
  std::thread worker([] {
    OsselConfig::addSettingDefaultSnippet(7);
    OsselConfig::addSettingDefaultSnippet(1);
    EXPECT_EQ(OsselConfig::countDefaultSnippets(), 8U);
  });
  worker.join();
  // A separate manager reads the stored file, so the 8 comes from disk and not from the worker's
  // memory.
  SettingsManager stored(folder.path() / OsselConfig::DEFAULT_SO);
  EXPECT_EQ(stored.getProperty("countDefaultSnippets", 0), 8);

  std::thread laterStart([] {
    EXPECT_EQ(OsselConfig::countDefaultSnippets(), 0U);
    // The stored count reaches this thread with this call; until then it stands at 0.
    OsselConfig::retrieveSettingCount();
    EXPECT_EQ(OsselConfig::countDefaultSnippets(), 8U);
    EXPECT_EQ(OsselConfig::countDefaultTab(), 0U);
  });
  laterStart.join();
}

TEST(OsselConfigTest, RunTimeStateIsPerThread) {
  OsselConfig::setStoragePaths("/data/app");
  EXPECT_EQ(OsselConfig::URL_DATABASE, "/data/app/ossel/Ossel.db");
  EXPECT_EQ(OsselConfig::URL_IMAGES, "/data/app/ossel/images");
  OsselConfig::currentTrayId = 42;
  Config::system = "windows";
  std::thread other([] {
    // The new thread sees the starting values, not the ones assigned above.
    EXPECT_EQ(OsselConfig::currentTrayId, -1);
    EXPECT_EQ(OsselConfig::URL_DATABASE, "");
    EXPECT_EQ(Config::system, "linux");
  });
  other.join();
  OsselConfig::currentTrayId = -1;
  Config::system = "linux";
}

TEST(OsselConfigTest, DeviceAccountPasswordIsASettingWithBuiltInDefault) {
  test::TempFolder folder;
  StorageDirectory::setRoot(folder.path());
  std::thread worker([] {
    // Nothing has been saved in the new folder yet, so the built-in value is the answer. Once a
    // value is saved, it takes over.
    EXPECT_EQ(OsselConfig::deviceAccountPassword(), OsselConfig::DEVICE_ACCOUNT_PASSWORD);
    SettingsManager::getInstance().saveProperty(SettingsManager::KEY_DEVICE_ACCOUNT_PASSWORD,
                                                "24680");
    EXPECT_EQ(OsselConfig::deviceAccountPassword(), "24680");
  });
  worker.join();
}

TEST(OsselFormatsTest, TrayFormatsFollowTheStandardFontSize) {
  OsselConfig::standardFontSize = 25;
  // The formats take their size when they are built, so a change of the standard size shows after
  // another call. That is why the test builds them again after setting 50.
  OsselFormats::build();
  EXPECT_EQ(OsselFormats::TRAY_TALLY_FORMAT_WHITE.font, "myradpro_semibold");
  EXPECT_EQ(OsselFormats::TRAY_TALLY_FORMAT_WHITE.size, 25);
  EXPECT_EQ(OsselFormats::TRAY_TALLY_FORMAT_WHITE.color, 0xFFFFFFU);
  EXPECT_EQ(OsselFormats::TRAY_TALLY_FORMAT_WHITE.horizontalAlign, TextAlign::Right);
  EXPECT_EQ(OsselFormats::TRAY_BLACKTEXT_FORMAT.horizontalAlign, TextAlign::Left);
  EXPECT_EQ(OsselFormats::TRAY_BLACKTEXT_FORMAT.color, 0x000000U);
  OsselConfig::standardFontSize = 50;
  OsselFormats::build();
}

}  // namespace
}  // namespace ossel
