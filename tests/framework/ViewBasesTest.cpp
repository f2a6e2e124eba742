/*
 * Tests what the view base classes do by default: one-time setup, the show and hide hooks, the
 * placing of assets and the link between a component and its controller. Most views are built on
 * their own, and a stage is made only where reaching it is what is tested. Hiding has two steps,
 * since onHide() leaves a view visible and onHideComplete() turns it invisible, which gives
 * subclasses room for an animation in between.
 */
#include <gtest/gtest.h>

#include <memory>

#include "configurations/Config.h"
#include "lib/AnimationClock.h"
#include "mvc/controller/BaseComponentController.h"
#include "mvc/view/ApplicationView.h"
#include "mvc/view/BaseScene.h"
#include "mvc/view/Component.h"
#include "platform/display/Image.h"
#include "platform/display/ManualFrameClock.h"
#include "platform/display/Stage.h"
#include "platform/display/Texture.h"
#include "utils/MyResource.h"

namespace ossel {
namespace {

// Makes the protected init() hook observable by counting its calls.
class InitCountingView : public BaseView {
 public:
  int inits = 0;

 protected:
  void init() override { ++inits; }
};

TEST(BaseView, InitRunsOnceWhenTheViewFirstReachesTheStage) {
  const auto stage = std::make_shared<Stage>(1080, 1920, std::make_shared<ManualFrameClock>());
  const auto view = std::make_shared<InitCountingView>();
  EXPECT_EQ(view->inits, 0);
  stage->addChild(view);
  EXPECT_EQ(view->inits, 1);
  // Leaving the stage and coming back must not run init() again, or a view that builds its content
  // there would build it twice.
  view->removeFromParent();
  stage->addChild(view);
  EXPECT_EQ(view->inits, 1);
}

TEST(BaseView, InitializeTakesTheHubTheClockAndTheWholeStageSize) {
  const auto clock = std::make_shared<AnimationClock>();
  MyResource::setAnimationClock(clock);
  // The bounds are static, so they are saved here and put back at the end. Later tests would
  // otherwise see the narrower width.
  const Rectangle reference = Config::appBounds;
  // The divisor is 2340 / 1920 = 1.21875: the height stays at 1920 and the width shrinks by that
  // factor. appWidth() then gives the whole number 886.
  Config::appBounds = {0, 0, 1080.0 / 1.21875, 1920};  // a 1080 by 2340 screen: 886.15...
  const auto view = std::make_shared<BaseView>();
  view->initialize();
  EXPECT_EQ(view->myResource(), &MyResource::getInstance());
  EXPECT_EQ(view->animationClock(), clock);
  EXPECT_EQ(view->appWidth(), 886);
  EXPECT_EQ(view->appHeight(), 1920);
  Config::appBounds = reference;
  MyResource::setAnimationClock(nullptr);
}

TEST(BaseView, DefaultContainersAreFourLayersInOrder) {
  const auto view = std::make_shared<BaseView>();
  // The layers are made by initContainers(), so before that call a layer reads as null.
  EXPECT_EQ(view->layer0(), nullptr);
  view->initContainers();
  ASSERT_EQ(view->numChildren(), 4);
  EXPECT_EQ(view->getChildAt(0), view->layer0());
  EXPECT_EQ(view->getChildAt(3), view->layer3());
}

TEST(BaseScene, ShowAndHideHookDefaults) {
  const auto scene = std::make_shared<ApplicationView>();
  scene->initContainers();
  ASSERT_NE(scene->container(), nullptr);
  // ApplicationView makes a single container where BaseView makes four layers.
  EXPECT_EQ(scene->numChildren(), 1);
  EXPECT_EQ(scene->id(), -1);

  scene->deactivate();
  scene->onShow();
  EXPECT_TRUE(scene->visible());
  scene->onHide();
  EXPECT_TRUE(scene->visible()) << "the default onHide leaves the scene visible";
  scene->onHideComplete();
  EXPECT_FALSE(scene->visible());
}

TEST(BaseScene, ConfigureAssetScalesPlacesAndCentresWhenAsked) {
  const auto centred = std::make_shared<Image>(Texture::fromColor(100, 40, 0xFF000000));
  BaseScene::configureAsset(*centred, 0.5, 300, 400);
  // The pivot is the middle of the unscaled texture, 100 / 2 and 40 / 2, whatever the scale of
  // 0.5. The point 300, 400 is therefore where the image's centre lands.
  EXPECT_DOUBLE_EQ(centred->pivotX(), 50);
  EXPECT_DOUBLE_EQ(centred->pivotY(), 20);
  EXPECT_DOUBLE_EQ(centred->scaleX(), 0.5);
  EXPECT_DOUBLE_EQ(centred->scaleY(), 0.5);
  EXPECT_DOUBLE_EQ(centred->x(), 300);
  EXPECT_DOUBLE_EQ(centred->y(), 400);

  const auto kept = std::make_shared<Image>(Texture::fromColor(100, 40, 0xFF000000));
  kept->setPivot(5, 6);
  // The final false turns centring off, so the pivot set before is kept while scale and position
  // are still applied.
  BaseScene::configureAsset(*kept, 2, 10, 20, false);
  EXPECT_DOUBLE_EQ(kept->pivotX(), 5);
  EXPECT_DOUBLE_EQ(kept->pivotY(), 6);
  EXPECT_DOUBLE_EQ(kept->scaleX(), 2);
}

TEST(Component, DefaultsAndHooks) {
  const auto component = std::make_shared<Component>();
  EXPECT_EQ(component->type(), -1);
  EXPECT_EQ(component->orderType(), -1);
  EXPECT_EQ(component->id(), 10000);
  EXPECT_EQ(component->labelString(), "");
  EXPECT_EQ(component->controller(), nullptr);

  component->deactivate();
  component->onShow();
  EXPECT_TRUE(component->visible());
  component->onHide();
  EXPECT_TRUE(component->visible());
  component->onHideComplete();
  EXPECT_FALSE(component->visible());

  component->relocate(12, 34);
  EXPECT_DOUBLE_EQ(component->x(), 12);
  EXPECT_DOUBLE_EQ(component->y(), 34);
  component->relocateAndResize(1, 2, 0.75);
  EXPECT_DOUBLE_EQ(component->x(), 1);
  EXPECT_DOUBLE_EQ(component->scaleX(), 0.75);
  EXPECT_DOUBLE_EQ(component->scaleY(), 0.75);
  // Leaving out the scale means 1, not "keep the current one", so the 0.75 from before is
  // replaced.
  component->relocateAndResize(0, 0);
  EXPECT_DOUBLE_EQ(component->scaleX(), 1);
}

TEST(Component, ControllerThatOutlivesItsViewNoLongerPointsAtIt) {
  auto component = std::make_shared<Component>();
  const auto controller = std::make_shared<BaseComponentController>(nullptr);
  // The link runs both ways: the controller is given a raw pointer to the view, while the
  // component is given a shared pointer to the controller.
  controller->setView(component.get());
  component->setController(controller);
  EXPECT_EQ(component->controller(), controller);
  // The controller lives on through the test's own pointer. The component has to clear the
  // controller's view as it is destroyed, or view() would return a dangling pointer.
  component.reset();
  EXPECT_EQ(controller->view(), nullptr);
}

}  // namespace
}  // namespace ossel
