// A tutorial that cannot be shown never leaves the main screen deaf: a missing
// picture counts as seen and the wheel takes the next tap.
#include <gtest/gtest.h>

#include "MainScreenSupport.h"
#include "featuremodule/TutorialModule.h"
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

}  // namespace
}  // namespace ossel::mainscreen
