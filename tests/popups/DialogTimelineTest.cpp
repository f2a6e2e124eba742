// The animated dialog's entrance, taps and closing on the manual clock, at both
// screen shapes the app is laid out for.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "PopupFixture.h"
#include "configurations/OsselConfig.h"
#include "platform/display/Stage.h"
#include "support/PhoneScreens.h"

namespace ossel::popuptest {
namespace {

using Screen = test::PhoneScreen;

// Tests name moments on the entrance's own timetable, counted from show(), so one body can step
// through it in order at either screen shape.
class DialogTimeline : public PopupFixture, public ::testing::WithParamInterface<Screen> {
 protected:
  DialogTimeline() : PopupFixture(GetParam().width, GetParam().height) {}

  // Seconds of the manual clock since the dialog was asked for.
  void advanceTo(double seconds) {
    // The target is a time since show(), not a step: advanceTo(2.3) and then advanceTo(2.4) moves
    // the clock by 0.1 s. A target already passed moves nothing.
    const double now = harness.clock().seconds() - shownAt;
    if (seconds > now) harness.advanceSeconds(seconds - now);
  }
  void show() {
    // Taken afresh on each call, so after a second show() the same times describe the replay.
    shownAt = harness.clock().seconds();
    askConfirmation();
  }

  double W() const { return harness.stageWidth(); }
  double H() const { return harness.stageHeight(); }

  double shownAt = 0;
};

TEST_P(DialogTimeline, TapsCountOnlyOnceTheConfirmButtonHasLanded) {
  show();
  auto& popup = confirmation();
  // Just short of the end of the entrance. The same spot is tapped again at 2.4 s, so only the
  // time can explain the different outcome.
  advanceTo(2.3);
  harness.tap(onTheWheel(popup));
  EXPECT_EQ(accepted, 0);
  EXPECT_TRUE(popup.visible());
  EXPECT_TRUE(popup.isAnimating());

  advanceTo(2.4);
  EXPECT_FALSE(popup.isAnimating());
  harness.tap(onTheWheel(popup));
  // One and not two: the early tap was dropped, not kept back and delivered once the entrance
  // ended.
  EXPECT_EQ(accepted, 1);
  EXPECT_EQ(left, 0);
  EXPECT_FALSE(popup.visible());
}

TEST_P(DialogTimeline, TheWheelRisesToItsLayoutPointAndTheMessageHangsFromTheReferenceLine) {
  show();
  auto& popup = confirmation();
  EXPECT_NEAR(popup.rurarud()->x(), OsselConfig::centerPtRoulette.x, 1e-9);
  EXPECT_NEAR(popup.rurarud()->y(), OsselConfig::centerPtRoulette.y, 1e-9);
  advanceTo(1.45);
  // The end points are fractions of the stage, so they hold for both shapes; a stage of 1440 by
  // 2560 would put the wheel at 726.5 and 763.5. Half a point of tolerance absorbs rounding to
  // whole points.
  EXPECT_NEAR(popup.rurarud()->x(), 0.5045138888888889 * W(), 0.5);
  EXPECT_NEAR(popup.rurarud()->y(), 0.2982421875 * H(), 0.5);
  // Texture size times scale stays the same while the wheel turns, which its bounds would not.
  const double wheelHeight = popup.rurarud()->texture()->height() * popup.rurarud()->scaleY();
  EXPECT_NEAR(popup.baseY(), popup.rurarudPt().y - 0.3 * wheelHeight, 1e-9);

  advanceTo(PAST_ENTRANCE + 1);  // past the clean-up as well
  const auto& picture = *popup.copyImage();
  EXPECT_NEAR(picture.scaleX(), Config::scaleWidth, 1e-9);
  EXPECT_NEAR(picture.alpha(), 1, 1e-9);
  EXPECT_NEAR(picture.getBounds(nullptr).y, popup.baseY(), 0.5);
  // (The dialog lays out on the stage size cut to whole points.)
  EXPECT_NEAR(picture.x(), 0.49375 * W(), 0.5);
  EXPECT_NEAR(popup.cat()->y(), 0.716015625 * H(), 0.5);
  // The button is placed by its top left corner, so half its size is added to compare centres.
  EXPECT_NEAR(popup.confirmBtn()->y() + popup.confirmBtn()->height() / 2, 0.911328125 * H(), 0.5);
  EXPECT_NEAR(popup.confirmBtn()->x() + popup.confirmBtn()->width() / 2, W() / 2, 0.5);

  // The wheel keeps turning by 0.02 rad a frame.
  const double turned = popup.rurarud()->rotation();
  // Measured as a difference, because the angle reached by now depends on how many frames have
  // already run.
  harness.advanceFrames(10);
  EXPECT_NEAR(popup.rurarud()->rotation() - turned, 10 * DiririzPopup::SPIN_PER_FRAME, 1e-9);
  harness.screenshot("dialog_exit_question_" + std::to_string(static_cast<int>(GetParam().height)));
}

TEST_P(DialogTimeline, TheBackKeyClosesAtOnceAndTheNextShowReplaysFromTheStart) {
  show();
  auto& popup = confirmation();
  // Earlier than 1.45 s, when the wheel has arrived, so the back key cuts into a running entrance.
  advanceTo(1.0);
  manager->forceCloseOnBackPress();
  EXPECT_FALSE(popup.visible());
  EXPECT_EQ(popup.alpha(), 0);
  // The top of the bounds lies past the stage's lower edge, so no part of the mascot or the button
  // is left on screen.
  EXPECT_GT(popup.cat()->getBounds(nullptr).y, H());
  EXPECT_GT(popup.confirmBtn()->getBounds(nullptr).y, H());
  EXPECT_FALSE(popup.isAnimating());
  EXPECT_FALSE(popup.isSpinning());
  advanceTo(PAST_ENTRANCE);  // no step of the cut-short entrance comes back
  EXPECT_FALSE(popup.visible());
  EXPECT_EQ(popup.alpha(), 0);

  show();
  EXPECT_TRUE(popup.visible());
  EXPECT_TRUE(popup.isAnimating());
  // The starting values must be set again on every show; what the cut-short run left behind would
  // otherwise be the start of the replay.
  EXPECT_NEAR(popup.copyImage()->scaleX(), 0.2, 1e-9);
  EXPECT_EQ(popup.copyImage()->alpha(), 0);
  EXPECT_NEAR(popup.rurarud()->y(), OsselConfig::centerPtRoulette.y, 1e-9);
  advanceTo(1.45);
  EXPECT_NEAR(popup.rurarud()->y(), 0.2982421875 * H(), 0.5);
  advanceTo(2.4);
  harness.tap(*popup.confirmBtn());
  // Exactly one, so the forced close before it did not count as an answer.
  EXPECT_EQ(accepted, 1);
}

INSTANTIATE_TEST_SUITE_P(Screens, DialogTimeline, test::phoneScreens(), test::phoneScreenName);

class DialogTaps : public PopupFixture {
 protected:
  // Taps are ignored until the entrance is over, so each test starts with the dialog already at
  // rest.
  void SetUp() override {
    PopupFixture::SetUp();
    askConfirmation();
    harness.advanceSeconds(PAST_ENTRANCE);
  }
};

// A touch counts as a tap only when it lifts on the element it went down on, close to
// where it went down.
TEST_F(DialogTaps, DragsAreNotTaps) {
  auto& popup = confirmation();
  const Point wheel = onTheWheel(popup);
  const Point mascot{popup.cat()->x(), popup.cat()->y()};
  struct Case {
    const char* what;
    Point from;
    Point to;
  };
  const Case cases[] = {
      {"from the wheel to the background", wheel, onTheBackground()},
      {"from the wheel to the mascot", wheel, mascot},
      {"along the wheel, further than the slop", wheel, {wheel.x + 120, wheel.y}},
      {"from the background to the wheel", onTheBackground(), wheel},
      {"from the mascot along the mascot", mascot, {mascot.x, mascot.y + 90}},
  };
  // The rows share one open dialog. A row that closed it would leave the later ones testing
  // nothing, hence the visibility check after each.
  for (const Case& row : cases) {
    SCOPED_TRACE(row.what);
    harness.drag(row.from, row.to);
    // The sum covers both answers, accepting and leaving, in one check.
    EXPECT_EQ(accepted + left, 0);
    EXPECT_TRUE(popup.visible());
  }
  // A finger that wobbles a little on the wheel still accepts.
  harness.drag(wheel, {wheel.x + 15, wheel.y + 10}, 3);
  // The wobble of 15 by 10 is about 18 points long, against the 120 that was too far above.
  EXPECT_EQ(accepted, 1);
}

TEST_F(DialogTaps, TheMessagePictureTakesNoTap) {
  auto& popup = confirmation();
  harness.tap(popup.copyImage()->x(), popup.copyImage()->y());
  EXPECT_EQ(accepted + left, 0);
  EXPECT_TRUE(popup.visible());
}

TEST_F(DialogTaps, AFingerThatWentDownDuringTheEntranceDoesNotTapAfterIt) {
  auto& popup = confirmation();
  // SetUp has already played the entrance through, so a new one is started for the finger to go
  // down in.
  manager->forceCloseOnBackPress();
  askConfirmation();
  harness.advanceSeconds(2.0);
  const Point wheel = onTheWheel(popup);
  harness.touchDown(wheel.x, wheel.y);
  harness.advanceSeconds(1.0);
  // Without this the lift could still fall inside the entrance, and the test would pass for the
  // wrong reason.
  ASSERT_FALSE(popup.isAnimating());
  harness.touchUp(wheel.x, wheel.y);
  harness.advanceFrames(1);
  EXPECT_EQ(accepted, 0);
  EXPECT_TRUE(popup.visible());
}

}  // namespace
}  // namespace ossel::popuptest
