/*
 * Tests how the scene managers switch between registered scenes, by name or through a model
 * action. changeScreen() shows the named scene and has others hidden, and the test scenes count
 * their hooks, so a hook call can be told apart from a change of visibility. OsselSceneManager is
 * also set against the plain SceneManager, which hides and updates scenes less selectively. Fades
 * run on the shared animation clock, so a fading scene disappears only once a test steps that
 * clock.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "configurations/ModelEvents.h"
#include "lib/AnimationClock.h"
#include "lib/QuorAnimator.h"
#include "manager/OsselSceneManager.h"
#include "mvc/model/OsselModel.h"
#include "mvc/view/BaseScene.h"
#include "platform/display/ManualFrameClock.h"
#include "platform/display/Stage.h"
#include "utils/MyResource.h"

namespace ossel {
namespace {

// Counts its hooks and keeps the default onHide, so it stays visible under others.
class CountingScene : public BaseScene {
 public:
  void onShow() override {
    BaseScene::onShow();
    ++shows;
  }
  void onHide() override {
    BaseScene::onHide();
    ++hides;
  }
  void onUpdate() override { ++updates; }
  // Only records the offset and does not move the scene, so y stays as the test set it.
  void adjustScene(double offsetY) override { offsets.push_back(offsetY); }

  int shows = 0;
  int hides = 0;
  int updates = 0;
  std::vector<double> offsets;
};

// Fades out when hidden and turns invisible once the fade ends.
class FadingScene : public CountingScene {
 public:
  void onShow() override {
    CountingScene::onShow();
    // Undoes the fade of an earlier hide. Without it a scene shown for the second time would be
    // visible but fully transparent.
    setAlpha(1);
  }
  void onHide() override {
    CountingScene::onHide();
    // Hiding only starts here: the scene stays visible until the tween ends and calls
    // onHideComplete(). The callback uses a raw `this`, which relies on the animator dropping the
    // callback of a tween whose target is gone.
    QuorAnimator::justTween(this, {{"alpha", 0}}, 0.25, "easeOut", [this](DisplayObject*) { onHideComplete(); });
  }
};

class SceneManagerTest : public ::testing::Test {
 protected:
  // The order matters: the manager is built on the model, and makeScene() needs the stage, the
  // model and the manager to exist already.
  void SetUp() override {
    clock = std::make_shared<AnimationClock>();
    MyResource::setAnimationClock(clock);
    stage = std::make_shared<Stage>(1080, 1920, std::make_shared<ManualFrameClock>());
    model = std::make_shared<OsselModel>();
    manager = std::make_unique<OsselSceneManager>(model);
    start = makeScene<CountingScene>("startscene");
    about = makeScene<FadingScene>("aboutUs");
  }
  void TearDown() override {
    // Drops unfinished fades while their scenes still exist, as the members are destroyed only
    // after this.
    clock->purge();
    MyResource::setAnimationClock(nullptr);
  }

  // A scene as its owner builds it: named, given the model, added, initialised, registered.
  template <typename Scene>
  std::shared_ptr<Scene> makeScene(const std::string& name, SceneManager* target = nullptr) {
    auto scene = std::make_shared<Scene>();
    scene->setName(name);
    scene->setModel(model);
    stage->addChild(scene);
    scene->initialize();
    scene->initContainers();
    (target != nullptr ? target : manager.get())->addScene(scene);
    return scene;
  }

  std::shared_ptr<AnimationClock> clock;
  std::shared_ptr<Stage> stage;
  // Declared before the manager and so destroyed after it, since the manager takes its handler off
  // the model's signal when it goes.
  std::shared_ptr<OsselModel> model;
  std::unique_ptr<OsselSceneManager> manager;
  std::shared_ptr<CountingScene> start;
  std::shared_ptr<FadingScene> about;
};

TEST_F(SceneManagerTest, RegisteredScenesStayHiddenUntilNamed) {
  EXPECT_FALSE(start->visible());
  EXPECT_FALSE(about->visible());
  EXPECT_EQ(manager->getCurrentScene(), nullptr);
  // Without a current scene the update reaches no scene and leaves the counters alone.
  manager->onUpdate();
  EXPECT_EQ(start->updates, 0);

  manager->changeScreen("startscene");
  EXPECT_TRUE(start->visible());
  EXPECT_FALSE(about->visible());
  EXPECT_EQ(manager->getCurrentScene(), start);
}

TEST_F(SceneManagerTest, AboutOverStartThenBackToStart) {
  manager->changeScreen("startscene");
  manager->onUpdate();
  EXPECT_EQ(start->updates, 1);

  // The start scene does get its onHide(), but it keeps the default hook, so `hides` goes to 1
  // while visible() stays true.
  manager->changeScreen("aboutUs");
  EXPECT_EQ(manager->getCurrentScene(), about);
  EXPECT_TRUE(about->visible());
  EXPECT_TRUE(start->visible()) << "the start scene stays visible under the about scene";
  EXPECT_EQ(start->hides, 1);
  manager->onUpdate();
  EXPECT_EQ(start->updates, 1) << "no per-frame update while the about scene is current";
  // OsselSceneManager does not pass the frame on to the about scene either, although it is the
  // current one.
  EXPECT_EQ(about->updates, 0);

  manager->changeScreen("startscene");
  EXPECT_EQ(manager->getCurrentScene(), start);
  EXPECT_EQ(start->shows, 2);
  EXPECT_TRUE(about->visible()) << "the about scene fades out first";
  // The fade lasts 0.25 s, so this single step finishes it and runs onHideComplete().
  clock->update(0.25);
  EXPECT_FALSE(about->visible());
  EXPECT_TRUE(start->visible());
  manager->onUpdate();
  EXPECT_EQ(start->updates, 2);
}

TEST_F(SceneManagerTest, NamingTheCurrentSceneShowsItAgain) {
  manager->changeScreen("startscene");
  manager->changeScreen("startscene");
  // There is no shortcut for a scene that is already current: the second call runs onShow() again.
  EXPECT_EQ(start->shows, 2);
  EXPECT_EQ(about->hides, 0) << "a hidden scene is not hidden again";
}

TEST_F(SceneManagerTest, UnknownSceneNameKeepsTheCurrentScene) {
  manager->changeScreen("startscene");
  manager->changeScreen("nowhere");
  EXPECT_EQ(manager->getCurrentScene(), start);
  EXPECT_TRUE(start->visible());
  // The update still reaches the start scene, so the failed lookup has left the current scene in
  // place and not just its visibility.
  manager->onUpdate();
  EXPECT_EQ(start->updates, 1);
}

TEST_F(SceneManagerTest, BaseManagerHidesEveryOtherSceneAndUpdatesAnyCurrentScene) {
  // The two scenes are registered with this plain manager alone. It updates whichever scene is
  // current, where OsselSceneManager passes over the about scene.
  SceneManager plain(model);
  auto first = makeScene<CountingScene>("first", &plain);
  auto second = makeScene<CountingScene>("second", &plain);
  plain.changeScreen("second");
  EXPECT_EQ(first->hides, 1) << "the base manager hides scenes that are already invisible";
  plain.onUpdate();
  EXPECT_EQ(second->updates, 1);
}

TEST_F(SceneManagerTest, LaterSceneOfTheSameNameTakesTheEntry) {
  // The fixture has already registered `start` under this name. The new scene takes over the
  // entry, while the old object lives on in `start` and gets no onShow().
  auto replacement = makeScene<CountingScene>("startscene");
  manager->changeScreen("startscene");
  EXPECT_EQ(manager->getCurrentScene(), replacement);
  EXPECT_EQ(start->shows, 0);
}

TEST_F(SceneManagerTest, ModelActionChangesTheScene) {
  manager->changeScreen("startscene");
  // The scene name travels in the data, not in the message. It is accepted as a std::string and,
  // further down, as a literal, which std::any stores as const char*.
  model->broadcastAction(ModelEvents::GLOBAL_CHANGE_SCENE, "", std::string("aboutUs"));
  EXPECT_EQ(manager->getCurrentScene(), about);
  model->broadcastAction(ModelEvents::GLOBAL_CHANGE_SCENE, "", "startscene");
  EXPECT_EQ(manager->getCurrentScene(), start);
  model->broadcastAction(ModelEvents::GLOBAL_CHANGE_SCENE, "", 42);
  EXPECT_EQ(manager->getCurrentScene(), start) << "data that is no scene name is ignored";
}

TEST_F(SceneManagerTest, ManagerStopsListeningWhenDestroyed) {
  // The handler on the shared model has to go with the manager, or the broadcast below would call
  // into a destroyed object.
  manager.reset();
  EXPECT_TRUE(model->signal().empty());
  model->broadcastAction(ModelEvents::GLOBAL_CHANGE_SCENE, "", std::string("aboutUs"));
  EXPECT_FALSE(about->visible());
}

TEST_F(SceneManagerTest, KeyboardLiftMovesTheCurrentSceneRelativeToItsOwnY) {
  manager->adjustScene(100);
  manager->normalizeScene();
  EXPECT_TRUE(start->offsets.empty()) << "no current scene: nothing happens";

  manager->changeScreen("startscene");
  start->setY(20);
  manager->adjustScene(300);
  manager->normalizeScene();
  // The scene rests at y 20, so a lift of 300 arrives as 20 - 300 = -280, and normalising arrives
  // as 0.
  EXPECT_EQ(start->offsets, (std::vector<double>{-280, 0}));
}

}  // namespace
}  // namespace ossel
