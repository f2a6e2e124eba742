// The back key, the scene lift and the application's lifecycle on the running app.
#include <gtest/gtest.h>

#include <any>
#include <chrono>

#include "support/AppHarness.h"
#include "configurations/Config.h"
#include "configurations/ModelEvents.h"
#include "featuremodule/TutorialModule.h"
#include "featuremodule/TutorialRequest.h"
#include "manager/OsselSceneManager.h"
#include "manager/PopupManagerOsselPortrait.h"
#include "mvc/model/OsselModel.h"
#include "mvc/view/OsselApplication.h"
#include "mvc/view/popups/PopupRequest.h"
#include "mvc/view/popups/UniversalConfirmationPopup.h"
#include "mvc/view/scenes/StartScene.h"
#include "platform/ScriptedLocalNotifications.h"
#include "platform/display/AppLifecycle.h"
#include "platform/display/Button.h"
#include "platform/display/Image.h"

namespace ossel {
namespace {

// Drives a started application through the harness with model events, the back key, taps and
// lifecycle changes. Results are read from the scene and popup managers, the recorded exit
// requests and the notification logs. SetUp brings the fixture's harness to the started state
// before a test body runs, so the bodies begin on the start scene. The last test builds its own
// harness instead, because it needs the time before that state.
class RunningApp : public ::testing::Test {
 protected:
  // A fatal failure here makes GoogleTest skip the test body, so the helpers below may dereference
  // app() unchecked.
  void SetUp() override { ASSERT_TRUE(harness.waitForStart()); }

  OsselApplication& app() { return *harness.app(); }
  std::string currentScene() { return app().sceneManager()->getCurrentScene()->name(); }
  // Null both when the manager returns no popup and when the popup is of another class, so callers
  // assert on it before use.
  std::shared_ptr<UniversalConfirmationPopup> confirmation() {
    return std::dynamic_pointer_cast<UniversalConfirmationPopup>(
        app().popupManager()->getPopup(PopupManagerOsselPortrait::POPUPNAME_UNIVERSAL_CONFIRMATION));
  }
  void showMessage() {
    PopupRequest request;
    request.name = PopupManagerOsselPortrait::POPUPNAME_UNIVERSAL_CONFIRMATION;
    request.textureName = "Messages/message_close";
    app().osselModel()->broadcastAction(ModelEvents::POPUPEVENT_SHOW_POPUP, "a message", request);
    harness.advanceSeconds(0.1);
  }

  AppHarness harness;
};

TEST_F(RunningApp, BackKeyFollowsItsTable) {
  // A tutorial showing: nothing happens.
  TutorialRequest tutorial;
  tutorial.id = 0;
  app().osselModel()->broadcastAction(ModelEvents::GLOBAL_SHOW_TUTORIAL, "wheelTutorial", tutorial);
  ASSERT_TRUE(app().tutorialModule()->hasModuleShowed());
  // True means that the application handled the key itself; the last test shows the false case.
  EXPECT_TRUE(harness.back());
  EXPECT_FALSE(app().popupManager()->hasPopup());
  EXPECT_EQ(currentScene(), Config::PAGE_START);
  // The tutorial has to be gone before the next case, or it would still swallow the key; hence the
  // wait until the module reports itself hidden.
  app().tutorialModule()->onHide();
  ASSERT_TRUE(harness.waitUntil([&] { return !app().tutorialModule()->hasModuleShowed(); }, 2));

  // A popup showing: every popup closes and nothing else happens.
  showMessage();
  ASSERT_TRUE(app().popupManager()->hasPopup());
  EXPECT_TRUE(harness.back());
  EXPECT_FALSE(app().popupManager()->hasPopup());
  EXPECT_EQ(currentScene(), Config::PAGE_START);
  EXPECT_FALSE(harness.hasExited());

  // The about screen: back to the start scene.
  app().sceneManager()->changeScreen(Config::PAGE_ABOUT_US);
  ASSERT_EQ(currentScene(), Config::PAGE_ABOUT_US);
  EXPECT_TRUE(harness.back());
  EXPECT_EQ(currentScene(), Config::PAGE_START);
  EXPECT_FALSE(app().popupManager()->hasPopup());

  // The start scene with nothing open: the exit question.
  EXPECT_TRUE(harness.back());
  ASSERT_TRUE(app().popupManager()->hasPopup());
  const auto popup = confirmation();
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->message(), "Are you sure you\n\nwant to close Ossel?");
  EXPECT_FALSE(harness.hasExited());
}

TEST_F(RunningApp, AcceptingTheExitQuestionExitsAndLeavingItDoesNot) {
  harness.back();
  const auto popup = confirmation();
  ASSERT_NE(popup, nullptr);
  // The buttons are fetched only after this wait, and checked for null because the tap
  // dereferences them.
  harness.advanceSeconds(3);
  ASSERT_NE(popup->cat(), nullptr);
  harness.tap(*popup->cat());
  harness.advanceSeconds(1);
  EXPECT_FALSE(harness.hasExited());
  EXPECT_FALSE(app().popupManager()->hasPopup());

  harness.back();
  harness.advanceSeconds(3);
  // This is still the pointer from the first question, so the test relies on the manager showing
  // the same popup object again.
  ASSERT_NE(popup->confirmBtn(), nullptr);
  harness.tap(*popup->confirmBtn());
  // Exactly one request also proves that the first round asked for no exit, and it guards the
  // index below.
  ASSERT_EQ(harness.exitRequests().size(), 1U);
  EXPECT_EQ(harness.exitRequests()[0], 0);
}

TEST_F(RunningApp, LiftTargetsDoNotAddUp) {
  const auto& content = app().startScene()->mainContainer();
  for (int lift = 0; lift < 2; ++lift) {
    app().osselModel()->broadcastAction(ModelEvents::GLOBAL_LIFT_YPOS_SCENE, "", 300.0);
    harness.advanceSeconds(0.3);
    // The event carries a target, not a step: 300 puts the container at -300 on both passes, where
    // adding up would give -600 on the second. The scene itself stays at 0.
    EXPECT_DOUBLE_EQ(content->y(), -300) << "lift " << lift;
    EXPECT_DOUBLE_EQ(app().startScene()->y(), 0);
  }
  app().osselModel()->broadcastAction(ModelEvents::GLOBAL_NORMALIZE_YPOS_SCENE);
  harness.advanceSeconds(0.3);
  EXPECT_DOUBLE_EQ(content->y(), 0);
}

TEST_F(RunningApp, DeactivationSchedulesTheReminderAndComingBackCancelsIt) {
  using std::chrono::milliseconds;
  auto& notifications = harness.notifications();
  // The activate round goes first because it leaves the stage started, which is the state the
  // second deactivation needs.
  for (const bool byInvoke : {false, true}) {
    // The log keeps entries from the earlier round, so the check is for one more entry than
    // before, not for a fixed size.
    const std::size_t scheduled = notifications.scheduledLog().size();
    harness.deactivate();
    EXPECT_FALSE(harness.stage().isStarted());
    ASSERT_EQ(notifications.scheduledLog().size(), scheduled + 1);
    const auto& reminder = notifications.scheduledLog().back();
    EXPECT_EQ(reminder.notification.id, 100);
    const auto ahead = std::chrono::duration_cast<milliseconds>(reminder.notification.fireDate - reminder.scheduledAt);
    // Twelve hours in milliseconds: 12 x 3600 x 1000 = 43,200,000, with one second of leeway
    // either way.
    EXPECT_NEAR(static_cast<double>(ahead.count()), 43'200'000.0, 1000.0);
    EXPECT_EQ(notifications.pending().size(), 1U);

    if (byInvoke) {
      AppLifecycle::instance().dispatchInvoke({});
      harness.pump();
    } else {
      harness.activate();
      EXPECT_TRUE(harness.stage().isStarted());
    }
    EXPECT_TRUE(notifications.pending().empty()) << (byInvoke ? "invoke" : "activate");
    ASSERT_FALSE(notifications.cancelledLog().empty());
    EXPECT_EQ(notifications.cancelledLog().back(), 100);
  }
}

TEST(AppBackKey, BeforeTheAssetsHaveLoadedTheKeyGetsThePlatformDefault) {
  AppHarness harness;
  // Nothing has waited for the start yet, so the key is reported as not handled; the same press
  // after the start is.
  EXPECT_FALSE(harness.back());
  ASSERT_TRUE(harness.waitForStart());
  EXPECT_TRUE(harness.back());
}

}  // namespace
}  // namespace ossel
