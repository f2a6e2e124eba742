// The first run's logo intro over the start scene: where its pieces come to rest, the
// slogans taking turns, taps that wait for the animation, the dismissing tap that
// hands the screen over, and a fly-out that leaves other components' calls alone.
#include <gtest/gtest.h>

#include "MainScreenSupport.h"
#include "configurations/Config.h"
#include "lib/QuorAnimator.h"
#include "manager/OsselSceneManager.h"
#include "mvc/controller/OsselSearchController.h"
#include "mvc/view/components/IntroAnimationComponent.h"
#include "mvc/view/components/OsselSearchComponent.h"
#include "mvc/view/components/OsselStaticHelpComponent.h"
#include "mvc/view/scenes/StartScene.h"
#include "platform/display/Image.h"
#include "platform/display/Quad.h"

namespace ossel::mainscreen {
namespace {

using Intro = IntroAnimationComponent;

// Builds a start scene with a running intro and measures time from the moment it was shown.
class IntroTest : public MainScreenFixture {
 protected:
  // The first-run setting is stored before the scene is built, because the scene has an intro only
  // on a first run. The listener is added before the screen changes, and the start time is read
  // right after it, so at() counts from the show.
  void SetUp() override {
    MainScreenFixture::SetUp();
    SettingsManager::getInstance().saveProperty(SettingsManager::KEY_AS_FIRST_MENU_RUN, true);
    OsselConfig::hasTutorial = false;
    scene = addStartScene(sceneManager);
    intro = scene->introAnimation();
    ASSERT_TRUE(intro);
    intro->addEventListener(Intro::ANIMATION_CLEAR, [this](Event&) { ++cleared; });
    sceneManager->changeScreen("startscene");  // the intro starts: time 0
    started = harness.clock().seconds();
  }
  // The intro and the scene are let go first, while the things set up by the base fixture still
  // exist.
  void TearDown() override {
    intro.reset();
    scene.reset();
    MainScreenFixture::TearDown();
  }

  // Usable only while the intro is on the scene: once it has flown out, piece() gives null and
  // there is nothing to refer to.
  [[nodiscard]] Image& piece(const char* name) const { return *intro->piece(name); }
  // Advances the clock to `seconds` after the intro started.
  void at(double seconds) { harness.advanceSeconds(started + seconds - harness.clock().seconds()); }
  void tapIntro() { harness.tap(540, 1500); }
  // The default is true, so a false can come only from a value that the intro has stored.
  [[nodiscard]] bool firstRunSetting() const {
    return SettingsManager::getInstance().getProperty(SettingsManager::KEY_AS_FIRST_MENU_RUN, true).get<bool>();
  }

  std::shared_ptr<OsselSceneManager> sceneManager = std::make_shared<OsselSceneManager>(model);
  std::shared_ptr<StartScene> scene;
  // This shared pointer keeps the intro alive after the scene has dropped it, so a test can still
  // look at its parent and its pieces.
  std::shared_ptr<Intro> intro;
  // A count instead of a flag, so that a second dismissal would show.
  int cleared = 0;
  double started = 0;
};

TEST_F(IntroTest, ThePiecesComeToRestWhereTheLayoutAndTheWordMarkSpacingPutThem) {
  EXPECT_EQ(intro->parent(), scene->topAnimationContainer().get());
  EXPECT_LT(piece(Intro::LOGO_OSS).x(), 0) << "the first piece starts left of the stage";
  EXPECT_GT(piece(Intro::LOGO_E).x(), 1080) << "the last piece starts right of it";
  EXPECT_EQ(piece(Intro::LOGO_I).alpha(), 0);
  EXPECT_DOUBLE_EQ(piece(Intro::EYE_MARK).x(), OsselConfig::centerPtRoulette.x);
  EXPECT_DOUBLE_EQ(piece(Intro::EYE_MARK).y(), OsselConfig::centerPtRoulette.y);

  // The run ends at 7.5 s, so at 8 s the pieces have come to rest.
  at(8);
  const Image& first = piece(Intro::LOGO_OSS);
  const Image& middle = piece(Intro::LOGO_I);
  const Image& last = piece(Intro::LOGO_E);
  EXPECT_NEAR(first.x(), 424.9125, 1e-9);
  EXPECT_NEAR(first.y(), 181.05, 1e-9);
  EXPECT_EQ(first.scaleX(), 1);
  EXPECT_EQ(first.alpha(), 1);
  // The pieces hang together in a chain: the middle one is placed from the first and the last one
  // from the middle, each by a fixed share of the two widths. A change to the first piece's place
  // or width therefore moves the others too.
  EXPECT_NEAR(middle.x(), first.x() + 0.405894519131334 * (first.width() + middle.width()), 1e-9);
  EXPECT_NEAR(middle.y(), 202.125, 1e-9);
  EXPECT_NEAR(last.x(), middle.x() + 0.3161825726141081 * (middle.width() + last.width()), 1e-9);
  EXPECT_NEAR(last.y(), 181.05, 1e-9);
  const Image& eye = piece(Intro::EYE_MARK);
  EXPECT_NEAR(eye.x(), middle.x(), 1e-9);
  // This is 960 - 890.7 = 69.3, near the top of the stage and straight above the middle piece.
  EXPECT_NEAR(eye.y(), 960 - 0.46390624999999996 * 1920, 1e-9);
  EXPECT_EQ(eye.alpha(), 1);
  EXPECT_EQ(eye.parent()->getChildIndex(&eye), eye.parent()->numChildren() - 1)
      << "the wheel's arrival brought the eye above every piece";
  EXPECT_NEAR(piece(Intro::MAKER_LOGO).x(), 539.25, 1e-9);
  EXPECT_NEAR(piece(Intro::MAKER_LOGO).y(), 1731, 1e-9);
  EXPECT_EQ(piece(Intro::MAKER_LOGO).alpha(), 1);
  // The first slogan is checked for place and scale but not for alpha, because at 8 s it is the
  // second slogan's turn.
  EXPECT_NEAR(piece(Intro::SLOGAN_1).y(), 484.5375, 1e-9);
  EXPECT_EQ(piece(Intro::SLOGAN_1).scaleY(), 1);
  // The letters of the word-mark stand on one line and do not overlap.
  const Rectangle o = first.getBounds(nullptr);
  const Rectangle e = middle.getBounds(nullptr);
  const Rectangle l = last.getBounds(nullptr);
  // The middle piece ends 9.85 above the line on which the outer two stand.
  EXPECT_NEAR(o.y + o.height - 9.85, e.y + e.height, 1e-6);
  EXPECT_NEAR(l.y + l.height, o.y + o.height, 1e-6);
}

// Each change is caught between two samples, 0.05 s before and after its moment, so a shift in the
// timeline of more than that fails the test.
TEST_F(IntroTest, TheEyeLeavesTheWheelAtFiveAndAHalfAndTheRunIsOverAtSevenAndAHalf) {
  at(5.45);
  EXPECT_EQ(count(ModelEvents::EYE_READY_ANIMATION), 0);
  at(5.55);
  // This signal may come more than once, so the check asks for at least one; the one at the end of
  // the run must come exactly once.
  EXPECT_GE(count(ModelEvents::EYE_READY_ANIMATION), 1);
  EXPECT_EQ(scene->wheel()->eyeLogo()->alpha(), 0) << "the wheel hides its own eye while ours flies";
  EXPECT_EQ(piece(Intro::EYE_MARK).alpha(), 1) << "ours shows from the moment the wheel is in place";
  at(7.45);
  EXPECT_TRUE(intro->hasAnimation());
  // The setting stays true until the run is over, so an intro that is cut short plays again at the
  // next start.
  EXPECT_TRUE(firstRunSetting());
  EXPECT_EQ(count(ModelEvents::EYE_SHOW_ONRURARUD), 0);
  at(7.55);
  EXPECT_FALSE(intro->hasAnimation());
  EXPECT_FALSE(firstRunSetting()) << "the next start shows no intro";
  EXPECT_EQ(count(ModelEvents::EYE_SHOW_ONRURARUD), 1);
}

// A turn is 2.0 s at full strength and 0.6 s of change, so the second slogan stands from 6.6 and
// the first again from 6.6 + 2.6 = 9.2.
TEST_F(IntroTest, TheSlogansTakeTurnsEveryTwoPointSixSeconds) {
  struct Moment {
    double seconds;
    double slogan1;
    double slogan2;
  };
  // Alone until 6.0; then the second from 6.6 to 8.6, the first from 9.2 to 11.2, ...
  for (const Moment moment : {Moment{3.6, 0, 0}, Moment{5.9, 1, 0}, Moment{6.65, 0, 1}, Moment{8.55, 0, 1},
                              Moment{9.25, 1, 0}, Moment{11.15, 1, 0}, Moment{11.85, 0, 1}}) {
    // The moments have to be in ascending order, because at() steps the clock on by the
    // difference: from 3.6 to 5.9 it advances 2.3 s.
    at(moment.seconds);
    EXPECT_DOUBLE_EQ(piece(Intro::SLOGAN_1).alpha(), moment.slogan1) << moment.seconds;
    EXPECT_DOUBLE_EQ(piece(Intro::SLOGAN_2).alpha(), moment.slogan2) << moment.seconds;
  }
}

TEST_F(IntroTest, TapsWaitForTheAnimationAndTheFirstTapAfterItHandsTheScreenOver) {
  const auto& search = *scene->searchBar();
  const auto& help = *scene->staticHelp();
  // All three taps fall before the end of the run at 7.5 s, the last one by just 0.1 s.
  for (const double seconds : {0.5, 3.0, 7.4}) {
    at(seconds);
    tapIntro();
    EXPECT_EQ(cleared, 0) << seconds;
  }
  // Had this show started the animation over, the run would not be finished at 7.6 s and the tap
  // there would be ignored.
  intro->onShow();  // a second show while it runs changes nothing
  EXPECT_EQ(count(ModelEvents::RURARUD_WHEEL_ACTIVATED), 0) << "nothing under the intro felt the taps";
  EXPECT_FALSE(search.eye()->visible());
  EXPECT_EQ(help.alpha(), 0);

  at(7.6);
  tapIntro();
  EXPECT_EQ(cleared, 1);
  // The touch area goes at the tap itself, not at the end of the fly-out, which is why the wheel
  // below can be tapped straight away.
  EXPECT_FALSE(intro->touchArea());
  EXPECT_TRUE(search.hasTransition()) << "the eye comes in";
  EXPECT_TRUE(help.visible());
  harness.tap(OsselConfig::centerPtRoulette.x + 200, OsselConfig::centerPtRoulette.y);
  EXPECT_EQ(count(ModelEvents::RURARUD_WHEEL_ACTIVATED), 1) << "the wheel takes touches during the fly-out";

  // The eye and the help have finished coming in by now, while the intro is still on its way out;
  // the two overlap.
  harness.advanceSeconds(1.05);
  EXPECT_DOUBLE_EQ(search.eye()->alpha(), OsselSearchComponent::EYE_DIM_ALPHA);
  EXPECT_EQ(help.alpha(), 1);
  ASSERT_EQ(scene->introAnimation(), intro) << "still flying out";
  harness.advanceSeconds(0.9);
  EXPECT_FALSE(scene->introAnimation()) << "gone 2.0 s after the tap";
  EXPECT_EQ(intro->parent(), nullptr);
  EXPECT_EQ(scene->topAnimationContainer()->numChildren(), 0);
  EXPECT_EQ(intro->piece(Intro::LOGO_OSS), nullptr) << "its pieces are let go";
  // The end of the fly-out does not announce the dismissal a second time.
  EXPECT_EQ(cleared, 1);
}

TEST_F(IntroTest, TheFlyOutCancelsOnlyTheIntrosOwnCalls) {
  at(8);
  tapIntro();
  std::vector<std::string> ran;
  // Calls of other components, made while the intro flies out and due after it left.
  harness.advanceSeconds(1.0);
  // Counted from the tap, the calls fall due at 2.2, 3.0, 1.1 and 2.7 s. The first popup step
  // therefore runs during the fly-out, and the other three are still waiting when the intro leaves
  // at about 2 s. A clean-up that deleted every pending call would lose those three.
  QuorAnimator::delayedCall(OsselSearchController::SEARCH_FAIL_CALL, [&] { ran.emplace_back("searchFail"); }, 1.2);
  QuorAnimator::delayedCall("tutorialTimeOut", [&] { ran.emplace_back("tutorial"); }, 2.0);
  QuorAnimator::delayedCall("popup.steps", [&] { ran.emplace_back("popup"); }, 0.1, true);
  // Both popup steps share one name and both must run, so this call may not replace the earlier
  // one.
  QuorAnimator::delayedCall("popup.steps", [&] { ran.emplace_back("popup2"); }, 1.7, true);
  harness.advanceSeconds(1.1);
  ASSERT_FALSE(scene->introAnimation());
  // The intro's own calls must be gone once it has left, since they would act on pieces that have
  // been let go.
  for (const char* own : {Intro::CALL_FLIP_ALPHA, Intro::CALL_MOVE_EYE, Intro::CALL_SLOGAN_2, Intro::BATCH_REMOVE}) {
    EXPECT_FALSE(QuorAnimator::hasDelayedCall(own)) << own;
  }
  harness.advanceSeconds(1);
  // The order follows the due times and not the order in which the calls were made: the tutorial
  // was scheduled second but runs last.
  EXPECT_EQ(ran, (std::vector<std::string>{"popup", "searchFail", "popup2", "tutorial"}));
  // The calls are kept by name outside this test and refer to its local list, so the names are
  // cleared before that list disappears.
  QuorAnimator::deleteDelayedCall("tutorialTimeOut");
  QuorAnimator::deleteBatchedDelayedCalls("popup.steps");
}

}  // namespace
}  // namespace ossel::mainscreen
