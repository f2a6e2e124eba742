// A tutorial that cannot be shown never leaves the main screen deaf: the touch gate
// opens again for a missing picture, behind a busy module, and after a time-out.
#include <gtest/gtest.h>

#include "MainScreenSupport.h"
#include "featuremodule/TutorialModule.h"
#include "featuremodule/TutorialRequest.h"
#include "lib/QuorAnimator.h"
#include "platform/display/AssetManager.h"
#include "platform/display/Sprite.h"
#include "utils/MyResource.h"

namespace ossel::mainscreen {
namespace {

class TutorialGateTest : public MainScreenFixture {
 protected:
  void SetUp() override {
    MainScreenFixture::SetUp();
    OsselConfig::hasTutorial = true;
    for (const auto& entry : OsselConfig::TUTORIAL_LIST) SettingsManager::getInstance().saveProperty(entry.name, 0);
    SettingsManager::getInstance().saveProperty(SettingsManager::KEY_INITIAL_TOUCH, true);
    harness.stage().addChild(layer);
    module = std::make_unique<TutorialModule>(model, layer);
    module->initialize();
  }

  void ask(std::int32_t id) {
    TutorialRequest request;
    request.id = id;
    model->broadcastAction(ModelEvents::GLOBAL_SHOW_TUTORIAL, OsselConfig::getTutorialDataById(id)->name, request);
  }

  std::shared_ptr<Sprite> layer = std::make_shared<Sprite>();
  std::unique_ptr<TutorialModule> module;
};

TEST_F(TutorialGateTest, ATutorialWithoutItsPictureCountsAsSeenAndTheWheelTurnsOnTheNextTap) {
  startWorker();
  buildWheel();
  // A store that lacks every picture of the tutorials.
  const auto store = std::make_shared<AssetManager>(1);
  const auto previous = MyResource::assetStore();
  MyResource::setAssetStore(store);
  harness.tap(onWheel(-72).x, onWheel(-72).y);
  MyResource::setAssetStore(previous);
  EXPECT_EQ(count(ModelEvents::GLOBAL_SHOW_TUTORIAL), 1);
  EXPECT_FALSE(OsselConfig::hasTriggeredTutorial);
  EXPECT_EQ(setting("wheelTutorial"), 1);
  EXPECT_EQ(model->tutorialState(), 0);

  harness.tap(onWheel(-72).x, onWheel(-72).y);
  harness.advanceSeconds(0.5);
  EXPECT_NEAR(rotationDegrees(), 72, 1e-9);
}

TEST_F(TutorialGateTest, ARequestWhileAnotherShowsLeavesTheGateToThatOne) {
  ask(OsselConfig::TUTORIAL_ID_QUICKHELP);
  ASSERT_TRUE(OsselConfig::hasTriggeredTutorial);
  ask(OsselConfig::TUTORIAL_ID_WHEEL);
  EXPECT_EQ(module->state(), OsselConfig::TUTORIAL_ID_QUICKHELP);
  harness.advanceSeconds(1);
  harness.tap(40, 40);
  harness.advanceSeconds(0.3);
  EXPECT_FALSE(OsselConfig::hasTriggeredTutorial);
  EXPECT_EQ(setting("wheelTutorial"), 0) << "the dropped one can be asked again";
}

TEST_F(TutorialGateTest, ATutorialWhosePictureNeverOpensGivesTheScreenBackAfterItsTimeOut) {
  ask(OsselConfig::TUTORIAL_ID_WHEEL);
  ASSERT_TRUE(OsselConfig::hasTriggeredTutorial);
  // The picture's opening stalls.
  const auto tooltipGroup = std::dynamic_pointer_cast<Sprite>(layer->getChildAt(2));
  ASSERT_TRUE(tooltipGroup);
  QuorAnimator::removeTween(tooltipGroup->getChildAt(0).get());
  harness.advanceSeconds(TutorialModule::PREPARE_TIMEOUT_SECONDS - 0.5);
  EXPECT_TRUE(OsselConfig::hasTriggeredTutorial);
  harness.advanceSeconds(1);
  EXPECT_FALSE(OsselConfig::hasTriggeredTutorial);
  EXPECT_FALSE(module->hasModuleShowed());
  EXPECT_EQ(setting("wheelTutorial"), 0);

  // A tutorial that opens in time is not cut short by its time-out.
  ask(OsselConfig::TUTORIAL_ID_DOMAIN);
  harness.advanceSeconds(TutorialModule::PREPARE_TIMEOUT_SECONDS + 1);
  EXPECT_TRUE(module->hasModuleShowed());
}

}  // namespace
}  // namespace ossel::mainscreen
