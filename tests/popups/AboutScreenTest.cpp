// The about screen: its figures on the running app, its size line, and what it counts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <QImage>

#include "RunningAppFixture.h"
#include "configurations/Config.h"
#include "configurations/OsselConfig.h"
#include "manager/DataManager.h"
#include "manager/OsselSceneManager.h"
#include "mvc/view/AboutUsScene.h"
#include "shell/SceneNeighboursTestSupport.h"
#include "support/PhoneScreens.h"

namespace ossel::popuptest {
namespace {

// Builds the exact text the about screen should show, which the tests compare with the real one.
// On the running app a showing starts with the settings counters and then takes over the figures
// that a "dataQuery" reply from the worker brings, so tests wait until no result is pending before
// they read the text. One fixture runs this on several phone screens, another covers a reply that
// arrives after the screen was left. The last two parts need no worker: the scene alone with a
// database file of chosen size, and the row count as a plain function.
std::string figuresText(const std::string& size, int trays, int subTrays, int jots, int snippets) {
  // The blank after each count is part of the text, and the last line has no line break;
  // whole-text comparisons fail without either detail.
  return "Version: 1.0.0\nInfobase: " + size + "\nTabs: " + std::to_string(trays) + " \nSub-Tabs: " +
         std::to_string(subTrays) + " \nNuggets: " + std::to_string(jots) + " \nSnippets: " +
         std::to_string(snippets) + " ";
}

using Screen = test::PhoneScreen;

class AboutScreen : public RunningAppFixture, public ::testing::WithParamInterface<Screen> {
 protected:
  // The parameter is already set when the fixture is constructed, so the app can start with the
  // chosen screen's options.
  AboutScreen() : RunningAppFixture(GetParam().options()) {}

  AboutUsScene& about() { return *app().aboutUsScene(); }
  // Shows the about screen and waits for its figures from the worker.
  void showAbout() {
    app().sceneManager()->changeScreen(Config::PAGE_ABOUT_US);
    // Time has to pass before the wait: while the request has not gone out, the number of waiting
    // results is already 0 and the wait would end at once.
    harness.advanceSeconds(0.35);
    // A failed assertion leaves only this helper; the calling test carries on.
    ASSERT_TRUE(harness.waitUntil([&] { return app().workerManager()->waitingResults("dataQuery") == 0; }, 5));
    harness.advanceFrames(1);
  }
  std::string screenName() const {
    return GetParam().name();
  }
};

TEST_P(AboutScreen, AFreshInstallCountsNothingOfItsOwnAndLaterCountsWhatTheUserAdded) {
  showAbout();
  EXPECT_EQ(about().statsText(), figuresText(DataManager::getInstance().getInfoBase(), 0, 0, 0, 0));
  EXPECT_DOUBLE_EQ(about().alpha(), 1);
  const std::string shot = harness.screenshot("about_" + screenName());
  const QImage image(QString::fromStdString(shot));
  ASSERT_FALSE(image.isNull());
  // The brand-blue figures are drawn at the right of the card; the card is white.
  const auto box = about().specsText()->getBounds(nullptr);
  // Converts stage units to screenshot pixels. With a stage 400 wide and an image 800 wide, for
  // example, the factor is 2.
  const double toScreen = image.width() / harness.stage().stageWidth();
  int blue = 0;
  // Scans only the top 30 percent of the text box.
  for (int y = static_cast<int>(box.y * toScreen); y < static_cast<int>((box.y + 0.3 * box.height) * toScreen); ++y) {
    for (int x = static_cast<int>(box.x * toScreen); x < static_cast<int>(box.right() * toScreen); ++x) {
      const QColor pixel = image.pixelColor(x, y);
      // White fails this test because its red is 255, so the card's background does not add to the
      // count.
      blue += pixel.blue() > 100 && pixel.red() < 60 && pixel.green() < 110 ? 1 : 0;
    }
  }
  EXPECT_GT(blue, 200);
  // The sample point lies 8 stage units above the text box, clear of any figure.
  EXPECT_EQ(image.pixelColor(static_cast<int>((box.x + 4) * toScreen), static_cast<int>((box.y - 8) * toScreen)),
            QColor(Qt::white));

  harness.tap(20, 20);  // back to the start scene
  harness.advanceSeconds(0.4);
  ASSERT_EQ(app().sceneManager()->getCurrentScene()->name(), Config::PAGE_START);
  const auto home = add(0, 2, 0, 0, "Kitchen");
  add(0, 9, 0, 0, "Cinema");
  add(2, 2, home.id, home.id, "Light bulbs");
  showAbout();
  // The two rows of type 0 without a parent are the 2 tabs, and the row of type 2 under Kitchen is
  // the 1 snippet.
  EXPECT_EQ(about().statsText(), figuresText(DataManager::getInstance().getInfoBase(), 2, 0, 0, 1));
  harness.screenshot("about_with_data_" + screenName());
}

TEST_P(AboutScreen, TheBackKeyReturnsToTheStartScene) {
  showAbout();
  EXPECT_TRUE(harness.back());
  EXPECT_EQ(app().sceneManager()->getCurrentScene()->name(), Config::PAGE_START);
  // The current scene changes at once, but the old one is expected to be hidden only after this
  // time has run.
  harness.advanceSeconds(0.4);
  EXPECT_FALSE(about().visible());
}

INSTANTIATE_TEST_SUITE_P(Screens, AboutScreen, test::phoneScreens(), test::phoneScreenName);

class AboutScreenLate : public RunningAppFixture {};

TEST_F(AboutScreenLate, AReplyAfterLeavingChangesNothing) {
  add(0, 3, 0, 0, "Market");
  app().sceneManager()->changeScreen(Config::PAGE_ABOUT_US);
  // Frames without running the waiting events: the request goes out, its reply waits.
  auto& stage = harness.stageHarness();
  ASSERT_TRUE(stage.waitUntil([&] { return app().workerManager()->waitingResults("dataQuery") == 1; }, 60));
  // Kept as a copy, to be compared once the late reply has been delivered.
  const std::string shown = app().aboutUsScene()->statsText();
  EXPECT_NE(shown.find("Tabs: 0 "), std::string::npos);  // the settings counters, at once
  app().sceneManager()->changeScreen(Config::PAGE_START);
  // Now the waiting reply is delivered, while the start scene is the current one.
  ASSERT_TRUE(harness.waitUntil([&] { return app().workerManager()->waitingResults("dataQuery") == 0; }, 5));
  EXPECT_EQ(app().aboutUsScene()->statsText(), shown);

  app().sceneManager()->changeScreen(Config::PAGE_ABOUT_US);  // a fresh showing counts afresh
  harness.advanceSeconds(0.35);
  ASSERT_TRUE(harness.waitUntil([&] { return app().workerManager()->waitingResults("dataQuery") == 0; }, 5));
  EXPECT_NE(app().aboutUsScene()->statsText().find("Tabs: 1 "), std::string::npos);
}

// The screen alone, without a worker: the figures of the settings counters and the
// size of the database file.
class AboutScreenAlone : public shelltest::ShellFixture {
 protected:
  void SetUp() override {
    ShellFixture::SetUp();
    // Set before initialize() and after the base set-up, whose storage folder the path is built
    // from.
    OsselConfig::URL_DATABASE = (storage.path() / "Ossel.db").string();
    about->setName(Config::PAGE_ABOUT_US);
    harness.stage().addChild(about);
    about->initialize();
  }
  void TearDown() override {
    // The path is static and would otherwise still point into this test's storage in later tests.
    OsselConfig::URL_DATABASE.clear();
    ShellFixture::TearDown();
  }

  std::shared_ptr<AboutUsScene> about = std::make_shared<AboutUsScene>();
};

TEST_F(AboutScreenAlone, TheSizeLineFollowsTheDatabaseFile) {
  // 101376 bytes are 99 x 1024 and stay in KB, while 102400, exactly 100 KB, is already given in
  // MB. That is 0.0977 MB and appears as 0.09, so the decimals are cut off, not rounded.
  const std::pair<std::uintmax_t, const char*> cases[] = {
      {0, "Infobase: 0 KB"}, {101376, "Infobase: 99 KB"}, {102400, "Infobase: 0.09 MB"},
      {1572864, "Infobase: 1.5 MB"}, {2097152, "Infobase: 2 MB"}};
  // The test has not written a file yet: this reads "0 bytes", whereas an existing empty file
  // reads "0 KB".
  about->updateStats();
  EXPECT_NE(about->statsText().find("Infobase: 0 bytes\n"), std::string::npos);
  for (const auto& [bytes, line] : cases) {
    SCOPED_TRACE(bytes);
    // The temporary stream is closed at the end of this statement, so the full size is on disk
    // before updateStats() asks for it.
    std::ofstream(OsselConfig::URL_DATABASE, std::ios::binary | std::ios::trunc) << std::string(bytes, 'x');
    about->updateStats();
    EXPECT_NE(about->statsText().find(std::string(line) + "\n"), std::string::npos) << about->statsText();
  }
}

TEST_F(AboutScreenAlone, TheFirstFiguresComeFromTheSettingsCounters) {
  auto& settings = SettingsManager::getInstance();
  // Four different numbers, so that two counters swapped on the screen would be noticed.
  settings.saveProperty(SettingsManager::KEY_CONCEPT_COUNT, 4);
  settings.saveProperty(SettingsManager::KEY_SUB_CONCEPT_COUNT, 3);
  settings.saveProperty(SettingsManager::KEY_NUGGET_COUNT, 2);
  settings.saveProperty(SettingsManager::KEY_SNIPPET_COUNT, 1);
  about->updateStats();
  EXPECT_EQ(about->statsText(), figuresText("0 bytes", 4, 3, 2, 1));
  EXPECT_EQ(about->specsText()->numChildren(), 12);  // a label and a value on each of six lines
}

TEST(AboutScreenCount, OnlyTheUsersOwnRowsCount) {
  auto row = [](int type, int domain, int parent) {
    return Value{{"typeId", type}, {"domainId", domain}, {"parentId", parent}};
  };
  // Rows in domain 5 and rows of type 4 or 3 add to no figure. A type 0 row is a tray when its
  // parent is 0 and a sub-tray otherwise, so parents 0, 0 and 40 give two trays and one sub-tray.
  // Types 1 and 2 are jots and snippets.
  const Value rows = Value::array({
      row(4, 1, 0), row(4, 5, 0),                 // slices
      row(0, 5, 0), row(0, 5, 12), row(2, 5, 14),  // Settings rows
      row(0, 2, 0), row(0, 3, 0), row(0, 2, 40),   // two trays, a sub-tray
      row(1, 2, 40), row(1, 3, 41), row(2, 2, 40),  // two jots, a snippet
      row(3, 2, 40),                              // a photo group
  });
  const auto figures = AboutUsScene::countUserRows(rows);
  EXPECT_EQ(figures.trays, 2);
  EXPECT_EQ(figures.subTrays, 1);
  EXPECT_EQ(figures.jots, 2);
  EXPECT_EQ(figures.snippets, 1);
  const auto none = AboutUsScene::countUserRows(Value::array({row(0, 5, 0), row(2, 5, 7)}));
  EXPECT_EQ(none.trays + none.subTrays + none.jots + none.snippets, 0);
}

}  // namespace
}  // namespace ossel::popuptest
