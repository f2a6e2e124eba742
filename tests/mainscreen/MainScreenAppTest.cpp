// The main screen of the real application, as a user meets it: the seeded wheel,
// turning it, the tutorials of a new user, renaming a slice across a restart, the
// back key, and pictures of the screen at two sizes.
#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>

#include "configurations/ModelEvents.h"
#include "configurations/OsselConfig.h"
#include "featuremodule/TutorialModule.h"
#include "manager/PopupManagerOsselPortrait.h"
#include "mvc/controller/RurarudController.h"
#include "mvc/model/OsselModel.h"
#include "mvc/model/vODataObject.h"
#include "mvc/view/OsselApplication.h"
#include "mvc/view/components/LayerComponentOssel.h"
#include "mvc/view/components/OsselSearchComponent.h"
#include "mvc/view/components/OsselStaticHelpComponent.h"
#include "mvc/view/components/RurarudComponent.h"
#include "mvc/view/components/RurarudHitterComponent.h"
#include "mvc/view/scenes/StartScene.h"
#include "platform/display/Button.h"
#include "platform/display/Image.h"
#include "platform/ui/TextInput.h"
#include "shell/SceneNeighboursTestSupport.h"
#include "support/AppHarness.h"
#include "support/PhoneScreens.h"
#include "support/PictureChecks.h"
#include "workers/WorkerManager.h"

namespace ossel {
namespace {

constexpr double PI = std::numbers::pi;

StartScene& scene(AppHarness& app) { return *app.app()->startScene(); }
RurarudComponent& wheel(AppHarness& app) { return *scene(app).wheel(); }
RurarudController& controller(AppHarness& app) { return *wheel(app).rurarudController(); }
double rotationDegrees(AppHarness& app) { return wheel(app).rurarud()->rotation() * 180 / PI; }

// Boots the app and waits for the wheel to stand filled with the slices. The first
// run drops the wheel in over 5.5 s under the intro, which is then tapped away.
void boot(AppHarness& app) {
  ASSERT_TRUE(app.waitForStart());
  ASSERT_TRUE(app.waitUntil([&] { return wheel(app).domainList().size() == 10; }));
  ASSERT_TRUE(app.passIntro());
}

// A point halfway out on slice i where the wheel stands now.
Point slicePoint(AppHarness& app, int index) {
  const double degrees = -72 + 36 * index + rotationDegrees(app);
  const Point center = OsselConfig::centerPtRoulette;
  const double distance = 0.5 * wheel(app).radius();
  return {center.x + distance * std::cos(degrees * PI / 180), center.y + distance * std::sin(degrees * PI / 180)};
}

void tapSlice(AppHarness& app, int index) {
  const Point point = slicePoint(app, index);
  app.tap(point.x, point.y);
}

// Opens the label of slice i for a new name by a long press; the label.
const std::shared_ptr<TextInput>& longPressLabel(AppHarness& app, int index) {
  const Point point = slicePoint(app, index);
  app.stageHarness().longPress(point.x, point.y, 1.1);
  app.pump();
  return wheel(app).hitters()[static_cast<std::size_t>(index)]->userLabel();
}

// Dismisses the tutorial on show once its picture has opened.
void dismissTutorial(AppHarness& app) {
  const auto& module = app.app()->tutorialModule();
  ASSERT_TRUE(app.waitUntil([&] { return module->canClick(); }, 3));
  app.tap(60, 60);
  ASSERT_TRUE(app.waitUntil([&] { return !module->hasModuleShowed(); }, 3));
}

using MainScreenApp = ::testing::Test;

TEST_F(MainScreenApp, AFreshStartShowsTheSeededSlicesAndATapTurnsAndOpensTheSlice) {
  AppHarness app;
  boot(app);
  const auto& hitters = wheel(app).hitters();
  ASSERT_EQ(hitters.size(), 10U);
  for (int index = 0; index < 10; ++index) {
    EXPECT_EQ(hitters[index]->userLabel()->text(), OsselConfig::SEEDED_DOMAINS[index].name) << index;
    EXPECT_NEAR(std::remainder(hitters[index]->rotation() - (-72 + 36 * index) * PI / 180, 2 * PI), 0, 1e-9);
  }
  EXPECT_EQ(wheel(app).rurarud()->alpha(), 1);
  EXPECT_EQ(scene(app).tm()->alpha(), 1) << "the first run's drop-in ends with the mark shown";

  OsselConfig::hasTutorial = false;
  tapSlice(app, 0);
  app.advanceSeconds(0.2);
  EXPECT_GT(rotationDegrees(app), 10);
  EXPECT_LT(rotationDegrees(app), 71);
  app.advanceSeconds(0.2);
  EXPECT_NEAR(rotationDegrees(app), 72, 1e-9);
  ASSERT_TRUE(app.waitUntil([&] { return !scene(app).activeLayers().empty(); }, 2));
  const auto& layer = scene(app).activeLayers().front();
  ASSERT_TRUE(layer->data());
  EXPECT_EQ(layer->data()->domainId, 1);
  EXPECT_EQ(layer->layerIndex(), 0);
  EXPECT_EQ(layer->parent(), scene(app).listContainer().get());
  EXPECT_FALSE(controller(app).hasProcess());
}

TEST_F(MainScreenApp, ANewUserIsGuidedThroughTheQuickHelpTheWheelAndTheSlice) {
  AppHarness app;
  boot(app);
  const auto& module = app.app()->tutorialModule();
  ASSERT_TRUE(OsselConfig::hasTutorial);

  tapSlice(app, 0);  // the first touch ever: the quick help's tutorial
  EXPECT_EQ(module->state(), OsselConfig::TUTORIAL_ID_QUICKHELP);
  EXPECT_NEAR(rotationDegrees(app), 0, 1e-9);
  dismissTutorial(app);

  tapSlice(app, 0);  // the wheel's tutorial, before any turn
  EXPECT_EQ(module->state(), OsselConfig::TUTORIAL_ID_WHEEL);
  EXPECT_NEAR(rotationDegrees(app), 0, 1e-9);
  dismissTutorial(app);
  EXPECT_EQ(app.app()->osselModel()->tutorialState(), 0);

  tapSlice(app, 0);  // turns, then the slice's tutorial
  app.advanceSeconds(0.5);
  EXPECT_NEAR(rotationDegrees(app), 72, 1e-9);
  EXPECT_EQ(module->state(), OsselConfig::TUTORIAL_ID_DOMAIN);
  EXPECT_TRUE(scene(app).activeLayers().empty());
  dismissTutorial(app);

  tapSlice(app, 0);  // and now its trays
  ASSERT_TRUE(app.waitUntil([&] { return !scene(app).activeLayers().empty(); }, 2));
  EXPECT_EQ(scene(app).activeLayers().front()->data()->domainId, 1);
}

TEST_F(MainScreenApp, ASliceRenamedByALongPressKeepsItsNameAfterARestart) {
  shelltest::StorageFolder storage;
  AppHarness::Options options;
  options.storage = storage.path();
  {
    AppHarness app(options);
    boot(app);
    OsselConfig::hasTutorial = false;
    // Slice 2 rests on the right before any turn.
    const auto& label = longPressLabel(app, 2);
    ASSERT_TRUE(label->hasFocus());
    app.stageHarness().pressKey('A', "a", false, true);  // select the old name
    app.stageHarness().typeText("Work");
    EXPECT_EQ(label->text(), "Work");
    app.tap(60, 1800);  // anywhere else ends the edit
    EXPECT_FALSE(label->hasFocus());
    ASSERT_TRUE(app.waitUntil([] { return !OsselConfig::hasCurrentObjectInFocus; }, 2));
    EXPECT_EQ(label->text(), "Work");
    EXPECT_EQ(wheel(app).domainList()[2]->name, "Work");
    EXPECT_EQ(app.app()->osselModel()->domainList()[2]->name, "Work");
    EXPECT_EQ(app.app()->osselModel()->domainList()[2]->content, "Work");
  }
  AppHarness again(options);
  boot(again);
  EXPECT_EQ(wheel(again).hitters()[2]->userLabel()->text(), "Work");
  EXPECT_EQ(again.app()->osselModel()->domainList()[2]->name, "Work");
  EXPECT_EQ(again.app()->osselModel()->domainList()[2]->content, "Work");
  EXPECT_EQ(wheel(again).hitters()[1]->userLabel()->text(), "Home");
}

// The slice at rest on the right is marked: the overlay dims the other nine.
bool restingSliceMarked(AppHarness& app) {
  const auto& cover = wheel(app).grayCover();
  return cover->visible() && cover->alpha() == 1;
}

TEST_F(MainScreenApp, TheRestingSliceStaysMarkedAfterATutorialAndAfterARename) {
  AppHarness app;
  boot(app);
  ASSERT_TRUE(OsselConfig::hasTutorial);
  EXPECT_TRUE(restingSliceMarked(app));
  tapSlice(app, 0);  // the quick help's tutorial
  dismissTutorial(app);
  EXPECT_TRUE(restingSliceMarked(app));
  tapSlice(app, 0);  // the wheel's tutorial: the wheel does not turn
  dismissTutorial(app);
  app.advanceSeconds(0.5);
  EXPECT_TRUE(restingSliceMarked(app)) << "after the wheel's tutorial";

  OsselConfig::hasTutorial = false;
  const Point shopping = slicePoint(app, 2);
  app.stageHarness().longPress(shopping.x, shopping.y, 1.1);
  app.pump();
  const auto& label = wheel(app).hitters()[2]->userLabel();
  ASSERT_TRUE(label->hasFocus());
  app.stageHarness().pressKey('A', "a", false, true);
  app.stageHarness().typeText("Errands");
  app.stageHarness().pressKey(StageHarness::KEY_RETURN);
  ASSERT_TRUE(app.waitUntil([] { return !OsselConfig::hasCurrentObjectInFocus; }, 2));
  EXPECT_EQ(label->text(), "Errands");
  app.advanceSeconds(0.5);
  EXPECT_TRUE(restingSliceMarked(app)) << "after the rename";
  const QImage image(QString::fromStdString(app.screenshot("wheel_after_rename_1080x1920")));
  ASSERT_FALSE(image.isNull());
}

TEST_F(MainScreenApp, ANameThatCannotBeSavedComesBackAndTheUserIsTold) {
  AppHarness app;
  boot(app);
  OsselConfig::hasTutorial = false;
  const auto& label = longPressLabel(app, 2);
  ASSERT_TRUE(label->hasFocus());
  app.stageHarness().pressKey('A', "a", false, true);
  app.stageHarness().typeText("Errands");
  app.app()->workerManager()->stop();
  ASSERT_TRUE(app.waitUntil([&] { return !app.app()->workerManager()->isRunning(); }, 5));
  app.stageHarness().pressKey(StageHarness::KEY_RETURN);  // ends the edit, as leaving does
  EXPECT_FALSE(label->hasFocus());
  EXPECT_FALSE(OsselConfig::hasCurrentObjectInFocus);
  EXPECT_EQ(label->text(), "Shopping");
  EXPECT_EQ(wheel(app).domainList()[2]->name, "Shopping");
  ASSERT_TRUE(app.app()->popupManager()->hasPopup());
  app.advanceSeconds(3);
  app.screenshot("slice_rename_failed_1080x1920");
}

TEST_F(MainScreenApp, TheBackKeyClosesTheSearchBarThenTheHelpThenTheLayerThenAsksToExit) {
  AppHarness app;
  boot(app);
  OsselConfig::hasTutorial = false;
  auto& search = *scene(app).searchBar();
  auto& help = *scene(app).staticHelp();

  // The Settings slice: its stored trays open without a new tray taking the focus
  // (an empty slice's new tray would be removed when the search eye takes it).
  tapSlice(app, 4);
  ASSERT_TRUE(app.waitUntil([&] { return scene(app).activeLayers().size() == 1; }, 2));

  app.tap(*search.eye());
  app.advanceSeconds(0.6);
  ASSERT_TRUE(search.isSearchOn());
  EXPECT_FALSE(help.visible()) << "the quick help steps aside for the search bar";
  EXPECT_TRUE(app.back());
  app.advanceSeconds(0.6);
  EXPECT_FALSE(search.isSearchOn());
  EXPECT_FALSE(search.searchAllowed());
  EXPECT_TRUE(help.visible());
  EXPECT_EQ(scene(app).activeLayers().size(), 1U);

  app.tap(*help.button());
  ASSERT_TRUE(help.isStaticHelpOn());
  EXPECT_TRUE(app.back());
  EXPECT_FALSE(help.isStaticHelpOn());
  EXPECT_EQ(scene(app).activeLayers().size(), 1U);

  EXPECT_TRUE(app.back());
  EXPECT_TRUE(scene(app).activeLayers().empty());
  EXPECT_FALSE(app.app()->popupManager()->hasPopup());

  EXPECT_TRUE(app.back());
  EXPECT_TRUE(app.app()->popupManager()->hasPopup());
  EXPECT_FALSE(app.hasExited());
}

// --------------------------------------------------------------- pictures

using Screen = test::PhoneScreen;

class MainScreenShots : public ::testing::TestWithParam<Screen> {};

QImage shot(AppHarness& app, const std::string& name) { return test::screenshotImage(app.screenshot(name)); }

// The share of pixels near a colour in a box of the picture (stage coordinates
// scaled to the picture), every third pixel.
double shareNear(const QImage& image, const Rectangle& box, QRgb color, double scale) {
  return test::shareNear(image, box, color, scale, 3);
}

TEST_P(MainScreenShots, TheWheelAtRestWithASelectionAndTheHelpPicture) {
  AppHarness app(GetParam().options());
  ASSERT_TRUE(app.waitForStart());
  ASSERT_TRUE(app.waitUntil([&] { return wheel(app).domainList().size() == 10; }));
  ASSERT_TRUE(app.passIntro());
  OsselConfig::hasTutorial = false;
  const std::string size = GetParam().name();
  const double scale = app.stageHarness().screenScale();
  const Point center = OsselConfig::centerPtRoulette;
  const double radius = wheel(app).radius();

  const QImage rest = shot(app, "wheel_rest_" + size);
  // Slice 2 (0xA66300) rests on the right under its label; slice 7 (0x4E342E) on the left.
  const Rectangle right{center.x + 0.78 * radius, center.y - 0.05 * radius, 0.12 * radius, 0.1 * radius};
  const Rectangle left{center.x - 0.9 * radius, center.y - 0.05 * radius, 0.12 * radius, 0.1 * radius};
  EXPECT_GT(shareNear(rest, right, qRgb(0xA6, 0x63, 0x00), scale), 0.5);
  EXPECT_GT(shareNear(rest, left, qRgb(0x3A, 0x28, 0x24), scale), 0.5) << "dimmed by the overlay";
  // The hub shows the eye's dark pupil.
  EXPECT_GT(shareNear(rest, {center.x - 6, center.y - 6, 12, 12}, qRgb(0x0B, 0x21, 0x40), scale), 0.5);

  // Mid-turn the wheel is drawn from one cached picture.
  tapSlice(app, 5);
  app.stageHarness().advanceFrames(8);
  EXPECT_TRUE(wheel(app).isTurning());
  const QImage turning = shot(app, "wheel_turning_" + size);
  EXPECT_GT(shareNear(turning, {center.x - 6, center.y - 6, 12, 12}, qRgb(0x0B, 0x21, 0x40), scale), 0.5);
  ASSERT_TRUE(app.waitUntil([&] { return !scene(app).activeLayers().empty(); }, 2));
  EXPECT_FALSE(wheel(app).isTurning());
  app.advanceSeconds(0.2);
  const QImage selected = shot(app, "wheel_selection_" + size);
  EXPECT_GT(shareNear(selected, right, qRgb(0x6A, 0x1B, 0x9A), scale), 0.5) << "School on the right";

  app.tap(*scene(app).staticHelp()->button());
  ASSERT_TRUE(scene(app).staticHelp()->isStaticHelpOn());
  const QImage help = shot(app, "quick_help_open_" + size);
  const Rectangle card = scene(app).staticHelp()->helpPicture()->getBounds(nullptr);
  EXPECT_GT(shareNear(help, {card.x + 40, card.y + 200, card.width - 80, 40}, qRgb(0xFF, 0xFF, 0xFF), scale), 0.5);
  EXPECT_LT(card.height, app.stageHarness().stageHeight());
  // The help covers everything below it: the scene beside the card, the open layer's
  // trays and add bar among it, is dimmed, not drawn as it was.
  const Rectangle layer = scene(app).activeLayers().front()->getBounds(nullptr);
  const double stageWidth = app.stageHarness().stageWidth();
  const double stageHeight = app.stageHarness().stageHeight();
  const std::vector<Rectangle> beside = {{0, 0, stageWidth, card.y - 4},
                                         {0, card.y + card.height + 4, stageWidth, stageHeight - card.y - card.height - 4},
                                         {0, card.y, card.x - 4, card.height},
                                         layer};
  for (const Rectangle& box : beside) {
    double before = 0;
    double after = 0;
    int samples = 0;
    for (double y = box.y + 2; y < box.y + box.height - 2; y += 7) {
      for (double x = box.x + 2; x < box.x + box.width - 2; x += 7) {
        if (card.contains({x, y})) continue;
        before += selected.pixelColor(static_cast<int>(x * scale), static_cast<int>(y * scale)).lightness();
        after += help.pixelColor(static_cast<int>(x * scale), static_cast<int>(y * scale)).lightness();
        ++samples;
      }
    }
    if (samples == 0) continue;
    EXPECT_LT(after / samples, 0.7 * before / samples) << "dimmed beside the card at " << box.x << "," << box.y;
  }
}

// A slice renamed with a long name: while it is typed, the label shows it from its
// first letter, drawn as the label will show it at rest, not slid under the hub.
TEST_P(MainScreenShots, ASliceBeingRenamedStaysReadableFromItsFirstLetter) {
  AppHarness app(GetParam().options());
  boot(app);
  OsselConfig::hasTutorial = false;
  const std::string size = GetParam().name();
  const double scale = app.stageHarness().screenScale();
  // Slice 2 rests on the right, its label level.
  const auto& label = longPressLabel(app, 2);
  ASSERT_TRUE(label->hasFocus());
  app.stageHarness().pressKey('A', "a", false, true);
  app.stageHarness().typeText("Cafés & bars");
  ASSERT_EQ(label->text(), "Cafés & bars");
  app.advanceSeconds(0.6);  // the caret's blink does not matter; the text does
  const Rectangle box = label->getBounds(nullptr);
  const QImage typing = shot(app, "slice_label_typing_" + size);
  app.tap(60, 1800);
  ASSERT_TRUE(app.waitUntil([] { return !OsselConfig::hasCurrentObjectInFocus; }, 2));
  app.advanceSeconds(0.3);
  const QImage resting = shot(app, "slice_label_rested_" + size);
  // The words stand where they will stand at rest: the two pictures of the label differ
  // only by the caret.
  int differing = 0;
  int inked = 0;
  for (int y = static_cast<int>(box.y * scale); y < static_cast<int>((box.y + box.height) * scale); ++y) {
    for (int x = static_cast<int>(box.x * scale); x < static_cast<int>((box.x + box.width) * scale); ++x) {
      const QColor rest = resting.pixelColor(x, y);
      if (rest.lightness() > 200) ++inked;
      if (!test::closeTo(typing.pixelColor(x, y), rest.rgb(), 60)) ++differing;
    }
  }
  ASSERT_GT(inked, 200) << "the name is written at rest";
  EXPECT_LT(differing, inked / 5) << differing << " of " << inked;
}

INSTANTIATE_TEST_SUITE_P(Sizes, MainScreenShots, test::phoneScreens(), test::phoneScreenName);

}  // namespace
}  // namespace ossel
