// The start scene: its containers, the layer stack it opens and removes on the model's
// actions, the back key, the layer list's shift, the first touch and the quick help
// beside the search bar.
#include <gtest/gtest.h>

#include "MainScreenSupport.h"
#include "classes/Aligner.h"
#include "configurations/EventConfig.h"
#include "featuremodule/TutorialRequest.h"
#include "manager/OsselSceneManager.h"
#include "mvc/view/components/OsselSearchComponent.h"
#include "mvc/view/components/OsselStaticHelpComponent.h"
#include "mvc/view/scenes/StartScene.h"
#include "platform/display/Button.h"
#include "platform/display/Image.h"
#include "platform/ui/TextInput.h"

namespace ossel::mainscreen {
namespace {

// Drives a start scene through two inputs, actions broadcast on the model and simulated touches,
// and reads the results back from the scene's layers, containers, settings and recorded
// broadcasts. SetUp shows the scene first and fills the model's tray lists afterwards, so the
// layers opened by a test find trays waiting. Opening and closing go through one shared layer
// pool, which outlives a single layer and lets a test recognise a reused object by its pointer.
// Animations move only with the harness clock, so a test has to advance it before it checks a
// faded or turned end state.
class StartSceneTest : public MainScreenFixture {
 protected:
  void SetUp() override {
    MainScreenFixture::SetUp();
    scene = addStartScene(sceneManager);
    sceneManager->changeScreen("startscene");
    // List 0 feeds the primary layer and list 1 the sub layer. Their sizes differ, three and two,
    // so the tests can tell which list a layer was filled from.
    model->setConceptList({trayRecords(1, {3, 1, 2}), trayRecords(1, {8, 9})});
  }

  // Domain ids count from 1 and the list from 0, so slice(1) is entry 0. There is no range check:
  // an id of 0 or one past the list is undefined behaviour.
  [[nodiscard]] std::shared_ptr<vODataObject> slice(int domainId) const { return model->domainList()[domainId - 1]; }
  // The sub layer is requested second because it goes over an open primary one. The ASSERT leaves
  // only this helper when it fails; the calling test carries on.
  void openBoth() {
    model->broadcastAction(ModelEvents::RURARUD_SELECTED, "", slice(1));
    model->broadcastAction(ModelEvents::LAYER_ADD_SUB_LAYER, "", model->conceptList()[0][0]);
    ASSERT_EQ(scene->activeLayers().size(), 2U);
  }
  [[nodiscard]] std::size_t open() const { return scene->activeLayers().size(); }

  // This initialiser runs when the fixture is constructed, before SetUp, so it takes the model as
  // the base class constructor left it.
  std::shared_ptr<OsselSceneManager> sceneManager = std::make_shared<OsselSceneManager>(model);
  std::shared_ptr<StartScene> scene;
};

TEST_F(StartSceneTest, TheContentStandsInItsStackingOrderAndTheMarkLetsTapsThrough) {
  // The index counts within the child's own parent, so the numbers below compare only among
  // siblings. That is why 0 turns up once for each container.
  auto childIndex = [](const DisplayObject& child) {
    return child.parent()->getChildIndex(&child);
  };
  EXPECT_EQ(childIndex(*scene->backgroundContainer()), 0);
  EXPECT_EQ(childIndex(*scene->mainContainer()), 1);
  EXPECT_EQ(childIndex(*scene->staticHelp()), 2) << "the quick help above everything";
  EXPECT_EQ(scene->container()->parent(), scene->mainContainer().get());
  EXPECT_EQ(childIndex(*scene->container()), 0);
  EXPECT_EQ(childIndex(*scene->conceptsContainer()), 1);
  EXPECT_EQ(childIndex(*scene->topAnimationContainer()), 2);
  EXPECT_EQ(childIndex(*scene->listContainer()), 0);
  EXPECT_EQ(childIndex(*scene->searchContainer()), 1);
  EXPECT_EQ(childIndex(*scene->wheel()), 0);
  EXPECT_EQ(childIndex(*scene->hitArea()), 1);
  EXPECT_EQ(childIndex(*scene->tm()), 2);

  const Rectangle wheelBox = scene->wheel()->getRurarudImageCoords();
  EXPECT_DOUBLE_EQ(scene->tm()->x(), wheelBox.x + 0.33 * wheelBox.width);
  EXPECT_DOUBLE_EQ(scene->tm()->y(), wheelBox.y + 0.24 * wheelBox.height);
  // The mark is the topmost sibling, yet a hit test at its centre must return the hit area below
  // it. If the mark took touches, it would leave a dead spot on the wheel.
  const Rectangle mark = scene->tm()->getBounds(nullptr);
  EXPECT_EQ(harness.stage().hitTestStage({mark.x + mark.width / 2, mark.y + mark.height / 2}), scene->hitArea().get());

  const double searchBottom = 80 + scene->searchBar()->barHeight();
  EXPECT_DOUBLE_EQ(scene->searchBar()->y(), 80);
  // Both heights are cut to whole pixels, and the layer limit keeps one pixel more clear of the
  // search bar. With a bar 100 high the bottom is 180, which gives 1739 here and 1740 for
  // maxHeight.
  EXPECT_EQ(OsselConfig::maxLayerHeight, static_cast<int>(1920 - (searchBottom + 1)));
  EXPECT_EQ(scene->maxHeight(), static_cast<int>(1920 - searchBottom));
  EXPECT_DOUBLE_EQ(scene->aligner().ceiling(), searchBottom);
}

TEST_F(StartSceneTest, TheModelAndTheWheelEachGetTheirOwnCopyOfTheDomainList) {
  ASSERT_EQ(model->domainList().size(), 10U);
  ASSERT_EQ(scene->wheel()->domainList().size(), 10U);
  EXPECT_EQ(scene->wheel()->domainList()[4]->name, "Settings");
  // Shared pointers compare by address, so this checks for separate records, not for different
  // contents. A rename in one list must not show up in the other.
  EXPECT_NE(model->domainList()[4], scene->wheel()->domainList()[4]);
}

TEST_F(StartSceneTest, LayersOpenFromThePoolOneOverTheOtherAndNeverMoreThanTwo) {
  model->broadcastAction(ModelEvents::RURARUD_SELECTED, "", slice(1));
  ASSERT_EQ(open(), 1U);
  const auto primary = scene->activeLayers()[0];
  EXPECT_EQ(primary->layerIndex(), 0);
  EXPECT_FALSE(primary->asSubLayer());
  EXPECT_EQ(primary->maxContainerHeight(), scene->maxHeight());
  EXPECT_EQ(primary->data()->domainId, 1);
  EXPECT_EQ(primary->trayDataList().size(), 3U);
  EXPECT_NE(primary->trayDataList()[0], model->conceptList()[0][0]) << "the layer gets a copy";
  EXPECT_EQ(primary->parent(), scene->listContainer().get());
  EXPECT_EQ(scene->aligner().layerAt(0), primary);
  const Point center = OsselConfig::centerPtRoulette;
  // The y axis points down, so subtracting 0.6 of the radius puts the first layer's point above
  // the wheel's centre.
  EXPECT_EQ(scene->primaryLayerPt(), (Point{center.x, center.y - 0.6 * scene->wheel()->radius()}));
  EXPECT_EQ(scene->aligner().basePoint(), scene->primaryLayerPt());

  model->broadcastAction(ModelEvents::LAYER_ADD_SUB_LAYER, "", model->conceptList()[0][0]);
  ASSERT_EQ(open(), 2U);
  const auto sub = scene->activeLayers()[1];
  EXPECT_EQ(sub->layerIndex(), 1);
  EXPECT_TRUE(sub->asSubLayer());
  EXPECT_EQ(sub->trayDataList().size(), 2U);
  EXPECT_EQ(scene->listContainer()->getChildIndex(sub.get()), 1);
  EXPECT_EQ(scene->aligner().layerAt(1), sub);

  // With two layers open, a new selection and a new sub layer request are both ignored. The
  // pointer check on the sub layer also rules out a silent replacement.
  model->broadcastAction(ModelEvents::RURARUD_SELECTED, "", slice(2));
  model->broadcastAction(ModelEvents::LAYER_ADD_SUB_LAYER, "", model->conceptList()[0][1]);
  EXPECT_EQ(open(), 2U);
  EXPECT_EQ(scene->activeLayers()[1], sub);
}

TEST_F(StartSceneTest, ClosingTakesTheTopLayerOffAndHandsItBackToThePool) {
  openBoth();
  const auto primary = scene->activeLayers()[0];
  const auto sub = scene->activeLayers()[1];
  // The pool is a singleton and may already hold idle layers, so the test compares against this
  // count instead of a fixed number.
  const auto idle = OsselPoolManager::getInstance().layerPool().size();
  model->broadcastAction(ModelEvents::LAYER_CLOSE);
  ASSERT_EQ(open(), 1U);
  EXPECT_EQ(scene->activeLayers()[0], primary);
  EXPECT_EQ(sub->parent(), nullptr);
  EXPECT_EQ(sub->layerIndex(), -1) << "reset for the pool";
  EXPECT_EQ(OsselPoolManager::getInstance().layerPool().size(), idle + 1);
  EXPECT_EQ(scene->aligner().layerAt(1), nullptr);

  model->broadcastAction(ModelEvents::LAYER_CLOSE_SUB_LAYER);  // none open: nothing
  EXPECT_EQ(open(), 1U);
  model->broadcastAction(ModelEvents::LAYER_CLOSE);
  EXPECT_EQ(open(), 0U);
  // A close with an empty stack has to be harmless, since the broadcast can arrive when no layer
  // is left.
  model->broadcastAction(ModelEvents::LAYER_CLOSE);
  EXPECT_EQ(open(), 0U);

  // The sub layer went back to the pool before the primary one, so first in, first out hands it
  // out again, now as the primary layer.
  model->broadcastAction(ModelEvents::RURARUD_SELECTED, "", slice(3));
  EXPECT_EQ(scene->activeLayers()[0], sub) << "the oldest idle layer comes back first";
}

TEST_F(StartSceneTest, WhileATextIsEditedOnlyTheWheelAndTheSearchCloseLayers) {
  openBoth();
  // The flag is static and holds back the two close actions, but not opening: openBoth succeeds
  // further down while it is still set.
  OsselConfig::hasCurrentObjectInFocus = true;
  model->broadcastAction(ModelEvents::LAYER_CLOSE);
  model->broadcastAction(ModelEvents::LAYER_CLOSE_SUB_LAYER);
  EXPECT_EQ(open(), 2U);
  // One broadcast empties the whole stack, where LAYER_CLOSE takes off a single layer.
  model->broadcastAction(ModelEvents::RURARUD_WHEEL_ACTIVATED);
  EXPECT_EQ(open(), 0U);
  openBoth();
  model->broadcastAction(EventConfig::SEARCH_RESULT, "Fuel", 8);
  EXPECT_EQ(open(), 0U);
  OsselConfig::hasCurrentObjectInFocus = false;
  EXPECT_EQ(scene->wheel()->rurarudController()->selectType(), RurarudController::SelectType::Align);
  harness.advanceSeconds(0.3);
  // Domain 8 is slice index 7, whose resting angle is 180. The alignment has to finish within the
  // 0.3 seconds advanced above.
  EXPECT_EQ(scene->wheel()->rurarudController()->selectedAngle(), 180) << "the wheel turned to the slice of domain 8";
  model->broadcastAction(ModelEvents::TRAY_TO_SORT);  // nothing open: nothing to sort
  EXPECT_EQ(open(), 0U);
}

TEST_F(StartSceneTest, TheBackKeyClosesOneThingAtATime) {
  int exitAsked = 0;
  // The callback stands for leaving the app. It may run only when the back key finds nothing left
  // to close, so the counter stays at 0 through the first two presses.
  const auto back = [&] { scene->backButtonPressed([&exitAsked] { ++exitAsked; }); };
  openBoth();
  back();
  EXPECT_EQ(open(), 1U);
  back();
  EXPECT_EQ(open(), 0U);
  EXPECT_EQ(exitAsked, 0);
  back();
  EXPECT_EQ(exitAsked, 1);

  openBoth();
  harness.advanceSeconds(1.1);  // the eye is in
  harness.tap(*scene->searchBar()->eye());
  harness.advanceSeconds(0.6);
  ASSERT_TRUE(scene->searchBar()->isSearchOn());
  back();
  EXPECT_EQ(open(), 2U) << "only the search bar closes";
  harness.advanceSeconds(0.6);
  EXPECT_FALSE(scene->searchBar()->isSearchOn());

  // With both layers open again, the help must take the back key before them, just as the search
  // bar did.
  harness.tap(*scene->staticHelp()->button());
  ASSERT_TRUE(scene->staticHelp()->isStaticHelpOn());
  back();
  EXPECT_FALSE(scene->staticHelp()->isStaticHelpOn());
  EXPECT_EQ(open(), 2U);
  EXPECT_EQ(exitAsked, 1);
}

TEST_F(StartSceneTest, TheLayerListShiftIsUndoneByANormalizeOrTheNextLayerChange) {
  model->broadcastAction(ModelEvents::RURARUD_SELECTED, "", slice(1));
  const auto& list = scene->listContainer();
  model->broadcastAction(ModelEvents::GLOBAL_FOCUS_BELOW_APPCENTER);
  // The second, identical action must not add to the first: the list stands one stage height up,
  // at -1920, and not at -3840.
  model->broadcastAction(ModelEvents::GLOBAL_FOCUS_BELOW_APPCENTER);
  EXPECT_DOUBLE_EQ(list->y(), -1920);
  model->broadcastAction(ModelEvents::GLOBAL_NORMALIZE_YPOS_SCENE, "", 0.0);
  EXPECT_DOUBLE_EQ(list->y(), 0);
  model->broadcastAction(ModelEvents::GLOBAL_FOCUS_BELOW_APPCENTER);
  model->broadcastAction(ModelEvents::LAYER_CLOSE);
  EXPECT_DOUBLE_EQ(list->y(), 0);
}

TEST_F(StartSceneTest, TheFirstTouchAsksForTheQuickHelpOnceWhileTutorialsAreOn) {
  // With tutorials off the touch is not even recorded, so the first touch is still to come once
  // they are switched on.
  model->broadcastAction(ModelEvents::GLOBAL_FIRST_CLICK);  // tutorials off
  EXPECT_FALSE(SettingsManager::getInstance().getProperty(SettingsManager::KEY_INITIAL_TOUCH, false).get<bool>());

  OsselConfig::hasTutorial = true;
  // A stored 1 means the quick help was seen. The touch is then recorded, but no tutorial is
  // requested.
  SettingsManager::getInstance().saveProperty("quickHelp", 1);
  model->broadcastAction(ModelEvents::GLOBAL_FIRST_CLICK);
  EXPECT_TRUE(SettingsManager::getInstance().getProperty(SettingsManager::KEY_INITIAL_TOUCH, false).get<bool>());
  EXPECT_EQ(count(ModelEvents::GLOBAL_SHOW_TUTORIAL), 0) << "already seen";

  // Both marks go back to their starting values, because the broadcast before has used up the
  // first touch.
  SettingsManager::getInstance().saveProperty(SettingsManager::KEY_INITIAL_TOUCH, false);
  SettingsManager::getInstance().saveProperty("quickHelp", 0);
  model->broadcastAction(ModelEvents::GLOBAL_FIRST_CLICK);
  ASSERT_EQ(count(ModelEvents::GLOBAL_SHOW_TUTORIAL), 1);
  EXPECT_EQ(last(ModelEvents::GLOBAL_SHOW_TUTORIAL)->message, "quickHelp");
  const auto request = std::any_cast<TutorialRequest>(last(ModelEvents::GLOBAL_SHOW_TUTORIAL)->data);
  EXPECT_EQ(request.id, 16);
  EXPECT_EQ(request.texturename, "Help/quick_help");
  EXPECT_DOUBLE_EQ(request.radius, 1.15 * OsselConfig::sliceWidth);
  // quickHelp is still stored as 0 here, so a seen mark is not what keeps the count at one.
  model->broadcastAction(ModelEvents::GLOBAL_FIRST_CLICK);
  EXPECT_EQ(count(ModelEvents::GLOBAL_SHOW_TUTORIAL), 1);
}

TEST_F(StartSceneTest, TheQuickHelpFadesInAtTheShowAndStepsAsideForTheSearchBar) {
  const auto& help = *scene->staticHelp();
  // Visibility is set from the start and only the alpha is animated, so visible() alone does not
  // tell that the fade has ended.
  EXPECT_TRUE(help.visible());
  harness.advanceSeconds(1.1);
  EXPECT_EQ(help.alpha(), 1);
  EXPECT_FALSE(help.isStaticHelpOn());
  EXPECT_TRUE(help.button()->visible());

  harness.tap(*scene->searchBar()->eye());
  // The help hides at the tap itself, without waiting for the search bar's animation, and comes
  // back just as promptly at the closing tap.
  EXPECT_FALSE(help.visible());
  harness.advanceSeconds(0.6);
  harness.tap(*scene->searchBar()->eye());
  EXPECT_TRUE(help.visible());
  EXPECT_FALSE(scene->searchBar()->searchAllowed());

  // A touch on the picture, or beside it, closes it; the wheel underneath feels nothing.
  harness.tap(*help.button());
  ASSERT_TRUE(help.isStaticHelpOn());
  EXPECT_FALSE(help.button()->visible());
  // The wheel's centre lies under the open picture, so this tap would reach the wheel if the help
  // let touches through. The count at the end checks that it did not.
  harness.tap(OsselConfig::centerPtRoulette.x, OsselConfig::centerPtRoulette.y);
  EXPECT_FALSE(help.isStaticHelpOn());
  harness.tap(*help.button());
  harness.tap(5, 1900);
  EXPECT_FALSE(help.isStaticHelpOn());
  EXPECT_EQ(count(ModelEvents::RURARUD_WHEEL_ACTIVATED), 0);
}

TEST_F(StartSceneTest, TheMarkFadesInOnALaterRun) {
  harness.advanceSeconds(1);
  EXPECT_GT(scene->tm()->alpha(), 0);
  EXPECT_LT(scene->tm()->alpha(), 1);
  // The fade is still under way after one second and must be complete after 3.6 seconds in all.
  harness.advanceSeconds(2.6);
  EXPECT_EQ(scene->tm()->alpha(), 1);
}

}  // namespace
}  // namespace ossel::mainscreen
