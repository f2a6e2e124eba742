/*
 * Runs the start and about scenes under the scene manager, with a worker that answers the domain
 * list query. Building a start scene sends that query if the model holds a running worker, so a
 * test that wants an answer starts the worker first. The reply returns through the run loop and is
 * awaited there, while fades and lifts move with the harness clock. Some expected values come from
 * process-wide state, such as the request counter and the worker's report delay, which the fixture
 * sets anew or puts back.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>

#include "SceneNeighboursTestSupport.h"
#include "support/PictureChecks.h"
#include "configurations/ModelEvents.h"
#include "manager/OsselSceneManager.h"
#include "mvc/model/OsselModel.h"
#include "mvc/model/vODataObject.h"
#include "mvc/view/AboutUsScene.h"
#include "mvc/view/scenes/StartScene.h"
#include "platform/MessageCodec.h"
#include "platform/WorkerThread.h"
#include "platform/display/Image.h"
#include "platform/display/TextField.h"
#include "workers/WorkerManager.h"

namespace ossel::shelltest {
namespace {

using namespace std::chrono_literals;

// Atomic because the worker raises it while the test reads it. SetUp() puts it back to zero.
std::atomic<int> domainListRequests{0};

// Answers "dataQuery" "requestDomainList" with two slices, or with null.
class DomainListRoot : public WorkerRoot {
 public:
  // Keeps a reference to the channel, which therefore has to outlive this object.
  DomainListRoot(WorkerChannel& channel, bool answerNull) : _channel(channel), _answerNull(answerNull) {}
  void onMessage(const Value& message) override {
    // The size is tested first, so a shorter message is dropped before its elements are read.
    if (message.size() < 2 || message[0] != "dataQuery" || message[1] != "requestDomainList") return;
    // Counted before the answer is chosen, so queries answered with null are counted too.
    ++domainListRequests;
    if (_answerNull) {
      _channel.send(Value::array({"dataQuery", nullptr}));
      return;
    }
    Value slices = Value::array();
    // Gives two slices, 1 "Calendar" and 2 "Home", both of type 4. The tests check the first name
    // and the second id, which also proves the order.
    for (int id : {1, 2}) {
      vODataObject slice;
      slice.id = id;
      slice.domainId = id;
      slice.typeId = 4;
      slice.name = id == 1 ? "Calendar" : "Home";
      slices.push_back(slice.toValue());
    }
    // The list travels as encoded bytes inside the message, so the receiver has to decode it; the
    // null answer above is sent as a plain value.
    _channel.send(Value::array({"dataQuery", MessageCodec::toByteArray(slices)}));
  }

 private:
  WorkerChannel& _channel;
  bool _answerNull;
};

class StartSceneTest : public ShellFixture {
 protected:
  // The size is a parameter so that a derived fixture can run on another screen.
  explicit StartSceneTest(double screenWidth = 1080, double screenHeight = 1920)
      : ShellFixture(screenWidth, screenHeight) {}

  void SetUp() override {
    ShellFixture::SetUp();
    // The delay is shared by the whole process, so the old value is kept for TearDown(). Ten
    // milliseconds keeps the waits for a state change short.
    previousDelay = WorkerThread::stateReportDelay();
    WorkerThread::setStateReportDelay(10ms);
    domainListRequests = 0;
  }
  void TearDown() override {
    // A test without a worker has a null pointer here. The worker is stopped before the delay and
    // the base fixture are put back.
    if (worker) worker->stop();
    WorkerThread::setStateReportDelay(previousDelay);
    ShellFixture::TearDown();
  }

  // Starts the worker and hands it to the model once it runs, because a scene does not ask a
  // worker that is not running. A failed wait leaves this helper but not the calling test, and the
  // model then gets no worker.
  void startWorker(bool answerNull = false) {
    worker = std::make_shared<WorkerManager>([answerNull](WorkerChannel& channel) {
      return std::make_unique<DomainListRoot>(channel, answerNull);
    });
    worker->start();
    ASSERT_TRUE(RunLoop::current().runUntil([this] { return worker->isRunning(); }));
    model->setWorkerManager(worker);
  }

  // Built as the root application builds its scenes.
  std::shared_ptr<StartScene> buildStartScene() {
    // Name, model and stage are in place before initialize(), which sends the query through the
    // model. Registering comes last, and the scene is hidden from then on.
    auto scene = std::make_shared<StartScene>();
    scene->setName("startscene");
    scene->setModel(model);
    harness.stage().addChild(scene);
    scene->initialize();
    sceneManager->addScene(scene);
    return scene;
  }

  std::shared_ptr<OsselModel> model = std::make_shared<OsselModel>();
  // Built from the model, so it has to be declared after it.
  std::shared_ptr<OsselSceneManager> sceneManager = std::make_shared<OsselSceneManager>(model);
  std::shared_ptr<WorkerManager> worker;
  std::chrono::milliseconds previousDelay{};
};

TEST_F(StartSceneTest, AsksTheWorkerForTheDomainListAndKeepsItInTheModel) {
  startWorker();
  buildStartScene();
  ASSERT_TRUE(RunLoop::current().runUntil([this] { return model->domainList().size() == 2; }));
  EXPECT_EQ(domainListRequests, 1);
  EXPECT_EQ(model->domainList()[0]->name, "Calendar");
  EXPECT_EQ(model->domainList()[1]->id, 2);
}

// Goes through three cases: no worker in the model, a worker that answers null, and a stopped one.
// One request in total shows that just the second build had asked by then.
TEST_F(StartSceneTest, ANullReplyOrAStoppedWorkerLeavesTheDomainListAlone) {
  buildStartScene();  // no worker handle at all
  startWorker(true);
  // One dummy entry, so a list wrongly emptied or replaced by the null reply would change the
  // size.
  model->setDomainList({std::make_shared<vODataObject>()});
  buildStartScene();
  // Waits until the reply has been taken in; checking earlier would pass without testing anything.
  ASSERT_TRUE(RunLoop::current().runUntil([this] { return worker->waitingResults("dataQuery") == 0; }));
  EXPECT_EQ(domainListRequests, 1);
  EXPECT_EQ(model->domainList().size(), 1u);
  worker->stop();
  ASSERT_TRUE(RunLoop::current().runUntil([this] { return !worker->isRunning(); }));
  buildStartScene();
  EXPECT_EQ(worker->waitingResults("dataQuery"), 0u);  // not asked while not running
}

TEST_F(StartSceneTest, ShowsItsBackgroundOverTheWholeStageAndCountsEveryShow) {
  const auto scene = buildStartScene();
  EXPECT_FALSE(scene->visible());  // registered scenes start hidden
  sceneManager->changeScreen("startscene");
  // The scene is already shown, yet this call counts as well, which gives the launch count of 2
  // below.
  sceneManager->changeScreen("startscene");
  EXPECT_TRUE(scene->visible());
  const auto& background = scene->background();
  ASSERT_TRUE(background);
  EXPECT_EQ(background->name(), "background");
  EXPECT_EQ(background->parent(), scene->backgroundContainer().get());
  EXPECT_EQ(background->texture(), projectAssets()->getTexture("background_app"));
  EXPECT_NEAR(background->width(), harness.stageWidth(), 1e-6);
  EXPECT_NEAR(background->height(), harness.stageHeight(), 1e-6);
  EXPECT_EQ(SettingsManager::getInstance().getProperty(SettingsManager::KEY_APP_LAUNCH_COUNT, 0), 2);
  test::expectStartSceneBackground(test::Picture(harness.screenshot("start_scene_1080x1920")));
}

// A lift has a fixed target and does not add to the current position. The second one starts 0.1 s
// into the first and still ends at -300, not at -600. Just the main container moves; the scene and
// its background stay at 0.
TEST_F(StartSceneTest, TwoLiftsOf300BothTargetMinus300AndANormalizeReturnsTo0) {
  const auto scene = buildStartScene();
  sceneManager->changeScreen("startscene");
  sceneManager->adjustScene(300);
  harness.advanceSeconds(0.1);
  sceneManager->adjustScene(300);
  harness.advanceSeconds(0.5);
  EXPECT_NEAR(scene->mainContainer()->y(), -300, 1e-6);
  EXPECT_DOUBLE_EQ(scene->y(), 0);
  EXPECT_DOUBLE_EQ(scene->backgroundContainer()->y(), 0);
  // A lift from the raised position must change nothing either.
  sceneManager->adjustScene(300);
  harness.advanceSeconds(0.5);
  EXPECT_NEAR(scene->mainContainer()->y(), -300, 1e-6);

  sceneManager->normalizeScene();
  harness.advanceSeconds(0.5);
  EXPECT_NEAR(scene->mainContainer()->y(), 0, 1e-6);
}

// Turns back 0.1 s into a lift, then waits 0.5 s, which is enough for the lift's own ending to
// have come due. The container has to be at 0 all the same.
TEST_F(StartSceneTest, ANormalizeRightAfterALiftIsNotCutShortByTheLiftsCleanUp) {
  const auto scene = buildStartScene();
  sceneManager->changeScreen("startscene");
  sceneManager->adjustScene(300);
  harness.advanceSeconds(0.1);
  sceneManager->normalizeScene();
  harness.advanceSeconds(0.5);
  EXPECT_NEAR(scene->mainContainer()->y(), 0, 1e-6);
}

TEST_F(StartSceneTest, TheBackKeyWithNothingOpenAsksTheExitQuestion) {
  const auto scene = buildStartScene();
  int asked = 0;
  scene->backButtonPressed([&asked] { ++asked; });
  EXPECT_EQ(asked, 1);
}

// The same fixture on a taller screen. Tests of the base fixture are not repeated for it, so it
// needs its own.
class TallStartSceneTest : public StartSceneTest {
 protected:
  TallStartSceneTest() : StartSceneTest(1080, 2340) {}
};

TEST_F(TallStartSceneTest, TheBackgroundCoversATallerScreen) {
  const auto scene = buildStartScene();
  sceneManager->changeScreen("startscene");
  EXPECT_NEAR(scene->background()->width(), harness.stageWidth(), 1e-6);
  EXPECT_NEAR(scene->background()->height(), 1920, 1e-6);
  test::expectStartSceneBackground(test::Picture(harness.screenshot("start_scene_1080x2340")));
}

class AboutUsSceneTest : public StartSceneTest {
 protected:
  // Adds the about scene to a start scene that is already registered and shown, so there is a
  // scene to come from and to go back to.
  void SetUp() override {
    StartSceneTest::SetUp();
    // Points into the fresh storage folder, so no database from elsewhere affects the reported
    // size of 0 bytes.
    OsselConfig::URL_DATABASE = (storage.path() / "ossel" / "Ossel.db").string();
    start = buildStartScene();
    about = std::make_shared<AboutUsScene>();
    about->setName("aboutUs");
    about->setModel(model);
    about->addSceneManager(sceneManager);
    harness.stage().addChild(about);
    about->initialize();
    sceneManager->addScene(about);
    sceneManager->changeScreen("startscene");
  }

  std::shared_ptr<StartScene> start;
  std::shared_ptr<AboutUsScene> about;
};

// Samples the fade at three moments: nearly clear at the switch, part way at 0.1 s and fully
// opaque at 0.4 s.
TEST_F(AboutUsSceneTest, FadesInThenShowsTheInfobaseSize) {
  sceneManager->changeScreen("aboutUs");
  EXPECT_TRUE(about->visible());
  EXPECT_LT(about->alpha(), 0.01);
  harness.advanceSeconds(0.1);
  EXPECT_GT(about->alpha(), 0.01);
  EXPECT_LT(about->alpha(), 1);
  harness.advanceSeconds(0.3);
  EXPECT_DOUBLE_EQ(about->alpha(), 1);
  ASSERT_TRUE(about->specsText());
  EXPECT_NE(about->specsText()->text().find("Infobase: 0 bytes"), std::string::npos);
  EXPECT_NE(about->specsText()->text().find("Version: "), std::string::npos);
}

TEST_F(AboutUsSceneTest, AFinishedTouchAnywhereReturnsToTheStartScene) {
  sceneManager->changeScreen("aboutUs");
  // Waits until the fade-in is over, as timed in the test above, before touching.
  harness.advanceSeconds(0.4);
  harness.tap(30, 40);
  // The current scene changes with the tap itself, while the visibility is checked after another
  // 0.4 s, when the change has played out.
  EXPECT_EQ(sceneManager->getCurrentScene(), start);
  harness.advanceSeconds(0.4);
  EXPECT_FALSE(about->visible());
  EXPECT_TRUE(start->visible());
}

}  // namespace
}  // namespace ossel::shelltest
