// The tutorials on the running application, as a new user meets them: the overlay
// over the real screen, the back key while it shows, the key it leaves behind, and
// the first start's walk through the wheel's tutorials, pictured at 1080 x 1920.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "configurations/ModelEvents.h"
#include "configurations/OsselConfig.h"
#include "featuremodule/TutorialModule.h"
#include "featuremodule/TutorialRequest.h"
#include "manager/PopupManagerOsselPortrait.h"
#include "manager/SettingsManager.h"
#include "mvc/model/OsselModel.h"
#include "mvc/controller/SettingsSingleController.h"
#include "mvc/model/vODataObject.h"
#include "mvc/view/OsselApplication.h"
#include "mvc/view/components/LayerComponentOssel.h"
#include "mvc/view/components/OsselSearchComponent.h"
#include "mvc/view/components/RurarudComponent.h"
#include "mvc/view/components/TrayComponent.h"
#include "mvc/view/scenes/StartScene.h"
#include "platform/display/Button.h"
#include "platform/display/Image.h"
#include "platform/ui/TextInput.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"
#include "platform/MessageCodec.h"
#include "support/AppHarness.h"
#include "workers/OsselWorker.h"
#include "workers/WorkerManager.h"

namespace ossel {
namespace {

constexpr double PI = std::numbers::pi;

class TutorialApp : public ::testing::Test {
 protected:
  // Boots the app and waits until the wheel stands filled and the first run's intro
  // has been tapped away; the tutorial layer has faded out after the start.
  void SetUp() override {
    ASSERT_TRUE(app.waitForStart());
    root().osselModel()->signal().add([this](const std::string& action, const std::string&, const std::any& data) {
      const auto* request = std::any_cast<TutorialRequest>(&data);
      if (action == ModelEvents::GLOBAL_SHOW_TUTORIAL && request != nullptr) asked.push_back(*request);
    });
    ASSERT_TRUE(app.waitUntil([&] { return wheel().domainList().size() == 10; }));
    ASSERT_TRUE(app.passIntro());
    ASSERT_FALSE(root().tutorialContainer()->visible());
  }

  OsselApplication& root() { return *app.app(); }
  TutorialModule& module() { return *root().tutorialModule(); }
  StartScene& scene() { return *root().startScene(); }
  RurarudComponent& wheel() { return *scene().wheel(); }
  static Value key(const std::string& name) { return SettingsManager::getInstance().getProperty(name, -7); }

  // A point halfway out on slice i where the wheel stands now.
  Point slicePoint(int index) {
    const double degrees = -72 + 36 * index + wheel().rurarud()->rotation() * 180 / PI;
    const Point center = OsselConfig::centerPtRoulette;
    const double distance = 0.5 * wheel().radius();
    return {center.x + distance * std::cos(degrees * PI / 180), center.y + distance * std::sin(degrees * PI / 180)};
  }
  void tapSlice(int index) {
    const Point point = slicePoint(index);
    app.tap(point.x, point.y);
  }

  // Taps the slice, waits for the tutorial it asks for and pictures the screen as it
  // stands before the overlay shows.
  QImage tapSliceAsking(int index, std::int32_t id) {
    tapSlice(index);
    EXPECT_TRUE(app.waitUntil([&] { return module().state() == id; }, 3));
    EXPECT_TRUE(!root().tutorialContainer()->visible() || root().tutorialContainer()->alpha() == 0);
    return app.stage().drawToImage();
  }

  // Waits until the tutorial on show has its picture open, then pictures the screen.
  QImage shownTutorial(std::int32_t id, const std::string& screenshot) {
    EXPECT_EQ(module().state(), id);
    EXPECT_TRUE(app.waitUntil([&] { return module().canClick() && module().isSoftened(); }, 5));
    app.screenshot(screenshot);
    return app.stage().drawToImage();
  }
  void dismiss() {
    app.tap(60, 60);
    ASSERT_TRUE(app.waitUntil([&] { return !module().hasModuleShowed(); }, 3));
  }

  AppHarness app;
  std::vector<TutorialRequest> asked;
};

// A screen is dimmed where it is darker than the same screen without the overlay.
bool dimmed(const QImage& overlay, const QImage& plain, int x, int y) {
  return QColor(overlay.pixel(x, y)).lightness() + 12 < QColor(plain.pixel(x, y)).lightness();
}
bool clear(const QImage& overlay, const QImage& plain, int x, int y) {
  return std::abs(QColor(overlay.pixel(x, y)).lightness() - QColor(plain.pixel(x, y)).lightness()) <= 6;
}

TEST_F(TutorialApp, TheAddTrayTutorialShowsOnceAndTheBackKeyWaitsForItsFadeOut) {
  const QImage plain = app.stage().drawToImage();
  TutorialRequest request;
  request.id = OsselConfig::TUTORIAL_ID_ADDTAB;
  request.rectangle = {380, 740, 120, 120};
  root().osselModel()->broadcastAction(ModelEvents::GLOBAL_SHOW_TUTORIAL, "newTabTutorial", request);
  const QImage shown = shownTutorial(OsselConfig::TUTORIAL_ID_ADDTAB, "tutorial_add_tray_request_1080x1920");
  EXPECT_TRUE(root().tutorialContainer()->visible());
  EXPECT_TRUE(clear(shown, plain, 440, 800)) << "the spot is left clear";
  EXPECT_TRUE(dimmed(shown, plain, 540, 1700));

  EXPECT_TRUE(app.back());
  EXPECT_FALSE(root().popupManager()->hasPopup()) << "the back key does nothing while it shows";
  dismiss();
  EXPECT_EQ(key("newTabTutorial"), 1);

  // Once it has gone the back key works again: the exit question.
  EXPECT_TRUE(app.back());
  EXPECT_TRUE(root().popupManager()->hasPopup());
  root().popupManager()->forceCloseOnBackPress();
  app.advanceSeconds(1);

  root().osselModel()->broadcastAction(ModelEvents::GLOBAL_SHOW_TUTORIAL, "newTabTutorial", request);
  app.advanceSeconds(1);
  EXPECT_FALSE(root().tutorialContainer()->visible()) << "a tutorial seen does not come again";
  EXPECT_FALSE(module().hasModuleShowed());
  EXPECT_FALSE(OsselConfig::hasTriggeredTutorial);
}

TEST_F(TutorialApp, TheBackKeyIsIgnoredUntilAQuarterSecondAfterTheDismissingTap) {
  TutorialRequest request;
  request.id = OsselConfig::TUTORIAL_ID_ADDTAB;
  request.rectangle = {380, 740, 120, 120};
  root().osselModel()->broadcastAction(ModelEvents::GLOBAL_SHOW_TUTORIAL, "newTabTutorial", request);
  ASSERT_TRUE(app.waitUntil([&] { return module().canClick(); }, 5));
  app.tap(60, 60);
  app.advanceSeconds(TutorialModule::FADE_SECONDS - 0.05);
  app.back();
  EXPECT_FALSE(root().popupManager()->hasPopup());
  app.advanceSeconds(0.1);
  app.back();
  EXPECT_TRUE(root().popupManager()->hasPopup());
}

TEST_F(TutorialApp, AFirstStartWalksThroughTheQuickHelpTheWheelTheSliceTheTrayAndTheAddBar) {
  const auto centre = OsselConfig::centerPtRoulette;
  const int cx = static_cast<int>(centre.x);
  const int cy = static_cast<int>(centre.y);
  const int radius = static_cast<int>(1.15 * OsselConfig::sliceWidth * 0.97);

  QImage plain = tapSliceAsking(0, OsselConfig::TUTORIAL_ID_QUICKHELP);  // the first touch ever
  QImage shown = shownTutorial(OsselConfig::TUTORIAL_ID_QUICKHELP, "tutorial_quick_help_1080x1920");
  EXPECT_TRUE(dimmed(shown, plain, 20, 20)) << "no spot: the whole screen is dimmed";
  EXPECT_TRUE(dimmed(shown, plain, 20, 1900));
  dismiss();
  EXPECT_EQ(key("quickHelp"), 1);

  plain = tapSliceAsking(0, OsselConfig::TUTORIAL_ID_WHEEL);  // before any turn
  shown = shownTutorial(OsselConfig::TUTORIAL_ID_WHEEL, "tutorial_wheel_1080x1920");
  EXPECT_TRUE(clear(shown, plain, cx + radius / 2, cy + radius / 3)) << "inside the decagon";
  EXPECT_TRUE(dimmed(shown, plain, cx, cy + radius + 60)) << "below the wheel";
  EXPECT_TRUE(dimmed(shown, plain, 60, 1860));
  dismiss();
  EXPECT_EQ(root().osselModel()->tutorialState(), 0);

  plain = tapSliceAsking(0, OsselConfig::TUTORIAL_ID_DOMAIN);  // the wheel turns first
  shown = shownTutorial(OsselConfig::TUTORIAL_ID_DOMAIN, "tutorial_domain_1080x1920");
  EXPECT_TRUE(clear(shown, plain, cx + static_cast<int>(0.6 * OsselConfig::sliceWidth), cy)) << "the slice";
  EXPECT_TRUE(dimmed(shown, plain, cx - static_cast<int>(0.6 * OsselConfig::sliceWidth), cy)) << "its opposite";
  dismiss();
  EXPECT_EQ(root().osselModel()->tutorialState(), 1);

  // The slice opens with a new tray to name; selected, it shows the tray help.
  tapSlice(0);
  ASSERT_TRUE(app.waitUntil([&] { return !scene().activeLayers().empty(); }, 3));
  const auto layer = scene().activeLayers().front();
  ASSERT_FALSE(layer->trayDisplayList().empty());
  const auto tray = layer->trayDisplayList().front();
  app.advanceSeconds(0.5);
  EXPECT_FALSE(module().hasModuleShowed());
  EXPECT_FALSE(tray->textInput()->hasFocus()) << "the new tray waits for its help";
  const Rectangle bar = tray->bg()->getBounds(nullptr);
  app.tap(bar.x + 0.3 * bar.width, bar.y + bar.height / 2);
  ASSERT_TRUE(app.waitUntil([&] { return module().state() == OsselConfig::TUTORIAL_ID_EDITTAB; }, 3));
  shown = shownTutorial(OsselConfig::TUTORIAL_ID_EDITTAB, "tutorial_tray_1080x1920");
  app.tap(60, 60);
  dismiss();  // this second tap comes during the fade-out: the overlay catches it
  EXPECT_EQ(root().osselModel()->tutorialState(), 2);
  EXPECT_TRUE(tray->textInput()->hasFocus()) << "then it opens its name for typing";
  app.stageHarness().typeText("Work\n");
  ASSERT_TRUE(app.waitUntil([&] { return tray->isSaved() && !OsselConfig::hasCurrentObjectInFocus; }, 5));
  app.advanceSeconds(0.5);
  if (module().hasModuleShowed()) {  // the open tray's help may follow
    EXPECT_EQ(module().state(), OsselConfig::TUTORIAL_ID_ACTIVETAB);
    ASSERT_TRUE(app.waitUntil([&] { return module().canClick(); }, 5));
    dismiss();
  }

  // The add bar's tray button: its first tap only explains it.
  const auto& button = layer->addButtons().at(LayerComponentOssel::PLUS_BUTTON);
  ASSERT_TRUE(button);
  plain = app.stage().drawToImage();
  app.tap(*button);
  ASSERT_TRUE(app.waitUntil([&] { return module().state() == OsselConfig::TUTORIAL_ID_ADDTAB; }, 3));
  shown = shownTutorial(OsselConfig::TUTORIAL_ID_ADDTAB, "tutorial_add_tray_1080x1920");
  const Point middle = StageHarness::centerOf(*button);
  EXPECT_TRUE(clear(shown, plain, static_cast<int>(middle.x), static_cast<int>(middle.y))) << "the button";
  dismiss();
  EXPECT_EQ(key("newTabTutorial"), 1);
  EXPECT_EQ(root().osselModel()->tutorialState(), 4);

  // Every request on the way carried the picture of the tutorial table.
  ASSERT_GE(asked.size(), 5U);
  for (const TutorialRequest& request : asked) {
    EXPECT_EQ(request.texturename, OsselConfig::getTutorialDataById(request.id)->source) << request.id;
  }
}

TEST_F(TutorialApp, TheSearchBarsFirstShowingLightsTheBar) {
  app.advanceSeconds(1.5);  // the eye comes in after the intro
  const auto& bar = scene().searchBar();
  ASSERT_TRUE(bar && bar->eye());
  app.tap(*bar->eye());
  ASSERT_TRUE(app.waitUntil([&] { return module().state() == OsselConfig::TUTORIAL_ID_SEARCH; }, 3));
  ASSERT_FALSE(asked.empty());
  const Rectangle spot = asked.back().rectangle;
  EXPECT_EQ(asked.back().texturename, "Help/brivet");
  const QImage shown = shownTutorial(OsselConfig::TUTORIAL_ID_SEARCH, "tutorial_search_1080x1920");
  // The same screen without the overlay.
  root().tutorialContainer()->setVisible(false);
  const QImage live = app.stage().drawToImage();
  root().tutorialContainer()->setVisible(true);
  EXPECT_TRUE(clear(shown, live, static_cast<int>(spot.x + 0.1 * spot.width), static_cast<int>(spot.y + spot.height / 2)))
      << "the bar";
  EXPECT_TRUE(dimmed(shown, live, 540, 1700));
  dismiss();
  EXPECT_EQ(key("searchTutorial"), 1);
}

TEST_F(TutorialApp, TheTutorialRowOffThenOnMarksEveryTutorialSeenThenDueAndTheWheelComesAgain) {
  // The seeded "Tutorial" row of the Settings slice, as the worker stores it.
  std::optional<vODataObject> row;
  bool answered = false;
  root().osselModel()->workerManager()->command(
      OsselWorker::DATA_QUERY, nullptr,
      [&](const Value& values) {
        answered = true;
        const auto list = values.is_array() && !values.empty() ? MessageCodec::fromByteArray(values[0]) : std::nullopt;
        if (!list || !list->is_array()) return;
        for (const Value& entry : *list) {
          const vODataObject record = vODataObject::fromValue(entry);
          if (record.name == OsselConfig::SETTINGS_LABEL_HELP_TUTORIAL && record.typeId == 2) row = record;
        }
      },
      ModelEvents::DATA_REQUEST_ALL);
  ASSERT_TRUE(app.waitUntil([&] { return answered; }, 5));
  ASSERT_TRUE(row);
  auto& router = SettingsSingleController::getInstance();

  tapSliceAsking(0, OsselConfig::TUTORIAL_ID_QUICKHELP);
  ASSERT_TRUE(app.waitUntil([&] { return module().canClick(); }, 5));
  router.executeWithParams(row->id, row->name, 2, false);  // off, while the quick help shows
  EXPECT_FALSE(OsselConfig::hasTriggeredTutorial) << "the switch opens the gates at once";
  for (const auto& entry : OsselConfig::TUTORIAL_LIST) EXPECT_EQ(key(entry.name), 1) << entry.name;
  dismiss();
  tapSlice(0);
  app.advanceSeconds(0.5);
  EXPECT_FALSE(module().hasModuleShowed()) << "tutorials off: the wheel just turns";
  EXPECT_NE(module().state(), OsselConfig::TUTORIAL_ID_WHEEL);

  router.executeWithParams(row->id, row->name, 2, true);  // on again
  for (const auto& entry : OsselConfig::TUTORIAL_LIST) EXPECT_EQ(key(entry.name), 0) << entry.name;
  EXPECT_EQ(root().osselModel()->tutorialState(), -1);
  scene().removeLayers(StartScene::ALL_LAYERS);
  app.advanceSeconds(0.5);
  tapSliceAsking(3, OsselConfig::TUTORIAL_ID_WHEEL);
  ASSERT_TRUE(app.waitUntil([&] { return module().canClick(); }, 5));
  dismiss();
  EXPECT_EQ(key("wheelTutorial"), 1);
}

}  // namespace
}  // namespace ossel
