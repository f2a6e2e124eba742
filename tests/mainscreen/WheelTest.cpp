// The domain wheel and its controller: the angle table, taps, drags, flings, long
// presses, the two-finger and double-tap gestures, the tutorial gates and the
// selection that fetches a slice's trays.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "MainScreenSupport.h"
#include "featuremodule/TutorialRequest.h"
#include "mvc/controller/RurarudHitterController.h"
#include "mvc/view/components/RurarudHitterComponent.h"
#include "platform/display/Image.h"
#include "platform/ui/TextInput.h"

namespace ossel::mainscreen {
namespace {

// Checks the wheel on two levels: the static angle functions alone, then a built wheel with its
// controller and a worker behind it. A touch becomes a tap, a drag or a fling, the wheel turns to
// a slice's resting angle, a tray list request goes out, and its answer fills the model and
// announces the selection. Advancing the harness clock moves the wheel, while answerAll delivers
// the answers, so a test can stop between request and answer. The tutorial tests reuse the same
// fixture with tutorials switched on, which puts gates in front of these steps.
constexpr double PI = std::numbers::pi;

// --------------------------------------------------------------- the angle table

TEST(WheelAngles, EveryWholeDegreeFallsInExactlyOneSliceAndTheEdgesAreWhereTheTableSays) {
  for (int angle = 0; angle <= 360; ++angle) {
    int rows = 0;
    // Both ends of a row are inclusive and endAngle is the smaller one. Each match adds 1, so a
    // gap in the table shows as 0 and an overlap as 2.
    for (const auto& row : RurarudComponent::hardCodeAngles) rows += row.endAngle <= angle && angle <= row.startAngle;
    // 0 and 360 are one direction, listed in two rows of slice 2.
    EXPECT_EQ(rows, 1) << angle;
    ASSERT_NE(RurarudComponent::sliceForAngle(angle), nullptr) << angle;
  }
  struct Case {
    int angle;
    int slice;
  };
  // Slice numbers fall as the angle rises, and slice 2 spans the wrap from 342 through 360 and 0
  // to 17. The slices are not equally wide: slice 1 covers 18 to 52, which is 35 whole degrees,
  // and slice 0 covers 53 to 89, which is 37.
  for (const Case& edge : {Case{0, 2}, Case{360, 2}, Case{17, 2}, Case{18, 1}, Case{52, 1}, Case{53, 0},
                           Case{89, 0}, Case{90, 9}, Case{125, 9}, Case{126, 8}, Case{160, 7}, Case{197, 7},
                           Case{198, 6}, Case{305, 4}, Case{306, 3}, Case{341, 3}, Case{342, 2}}) {
    EXPECT_EQ(RurarudComponent::sliceForAngle(edge.angle)->index, edge.slice) << edge.angle;
  }
  // Angles are not wrapped by the lookup. A caller has to bring them into 0 to 360 first or handle
  // the null.
  EXPECT_EQ(RurarudComponent::sliceForAngle(-1), nullptr);
  EXPECT_EQ(RurarudComponent::sliceForAngle(361), nullptr);
}

TEST(WheelAngles, NormalAnglesByIndex) {
  // The values follow 72 - 36 * index, wrapped into 0 to 359: index 3 gives -36, which is 324.
  // They cancel the hitter's own rotation, since index 3 sits at 36 degrees and 36 + 324 is a full
  // turn, so the chosen slice comes to rest at 0, on the right.
  const int expected[] = {72, 36, 0, 324, 288, 252, 216, 180, 144, 108};
  for (int index = 0; index < 10; ++index) {
    EXPECT_EQ(RurarudComponent::getAngularRotationFromIndex(index), expected[index]) << index;
    EXPECT_NEAR(RurarudComponent::hitterRotation(index), (-72 + 36 * index) * PI / 180, 1e-12);
  }
  // An index outside the table also yields 0, the same value as slice 2, so the result cannot
  // serve as an error check.
  EXPECT_EQ(RurarudComponent::getAngularRotationFromIndex(-1), 0);
  EXPECT_EQ(RurarudComponent::getAngularRotationFromIndex(10), 0);
}

// --------------------------------------------------------------- the controller

class WheelTest : public MainScreenFixture {
 protected:
  void SetUp() override {
    MainScreenFixture::SetUp();
    startWorker();
    buildWheel();
  }

  // A drag around the wheel that lifts with the given speed (whole degrees of the
  // last move): down, 70 degrees round (past FINGER_MAX), then two moves whose last
  // step is `speed` and a half degrees, which the controller cuts to `speed`.
  void flingWith(int speed, double startDegrees = -60) {
    // 0.78 of the radius lies inside the touch radius of 0.83, so all points of this drag count as
    // on the wheel.
    const double distance = 0.78 * wheel->radius();
    const Point down = pointAt(startDegrees, distance);
    harness.touchDown(down.x, down.y);
    const Point out = pointAt(startDegrees + 70, distance);
    harness.touchMove(out.x, out.y);  // starts the drag
    ASSERT_TRUE(controller().isDragging());
    // The half degree takes the sign of the speed, so cutting towards zero gives back the wanted
    // number both ways: a last step of 5.5 becomes 5, and one of -5.5 becomes -5.
    const double half = speed < 0 ? -0.5 : 0.5;
    const Point a = pointAt(startDegrees + 70.2, distance);
    const Point b = pointAt(startDegrees + 70.2 + speed + half, distance);
    harness.touchMove(a.x, a.y);
    harness.touchMove(b.x, b.y);
    harness.touchUp(b.x, b.y);
    ASSERT_EQ(controller().speed(), speed);
  }
};

TEST_F(WheelTest, ATapTowardsSliceZeroTurnsTheWheelTo72InATenthOfASecondsFourAndFetchesItsTrays) {
  // The scripted reply must be in place before the tap, because the request goes out as soon as
  // the turn is over.
  script->trayListReply = Value::array({trayRecords(1, {7})[0]->toValue()});
  harness.tap(onWheel(-72).x, onWheel(-72).y);
  EXPECT_EQ(count(ModelEvents::RURARUD_WHEEL_ACTIVATED), 1);
  // Halfway through the 0.4 second turn the angle is checked only loosely, so the easing curve is
  // left open. No request may have gone out yet: trays are fetched on arrival.
  harness.advanceSeconds(0.2);
  EXPECT_GT(rotationDegrees(), 10);
  EXPECT_LT(rotationDegrees(), 71);
  EXPECT_TRUE(script->requestsOf(ModelEvents::DATA_REQUEST_TRAYLIST).empty());
  harness.advanceSeconds(0.2);
  EXPECT_NEAR(rotationDegrees(), 72, 1e-9);
  EXPECT_EQ(controller().selectedAngle(), 72);
  EXPECT_EQ(wheel->grayCover()->alpha(), 1);

  // The request log is read only after the answers are in. The payload is the third part of the
  // message, and slice 0 appears in it as domain 1.
  answerAll();
  const auto requests = script->requestsOf(ModelEvents::DATA_REQUEST_TRAYLIST);
  ASSERT_EQ(requests.size(), 1U);
  const auto payload = MessageCodec::fromByteArray(requests[0][2]);
  ASSERT_TRUE(payload);
  EXPECT_EQ(*payload, (Value{{"layerLevel", 0}, {"domainId", 1}, {"typeId", 0}}));

  ASSERT_EQ(model->conceptList()[0].size(), 1U);
  EXPECT_EQ(model->conceptList()[0][0]->id, 7);
  const auto* selected = last(ModelEvents::RURARUD_SELECTED);
  ASSERT_NE(selected, nullptr);
  const auto record = std::any_cast<std::shared_ptr<vODataObject>>(selected->data);
  EXPECT_EQ(record->domainId, 1);
  // The receiver gets a separate record, so changing it does not alter the controller's current
  // selection.
  EXPECT_NE(record, controller().selectedData()) << "the announcement carries a clone";
  EXPECT_FALSE(controller().hasProcess());
}

TEST_F(WheelTest, FractionsOfADegreeAreDroppedBeforeTheLookUp) {
  // Lookup angle = 360 - wrap(screen angle - rotation): screen -89.6 gives 89.6 -> 89.
  EXPECT_EQ(controller().lookupAngleOfPoint(onWheel(-89.6)), 89);
  harness.tap(onWheel(-89.6).x, onWheel(-89.6).y);
  // Rounding 89.6 to 90 instead of dropping the fraction would land in slice 9, which is domain
  // 10.
  EXPECT_EQ(controller().selectedDomainId(), 1);
  // The turn has to end before the second tap, whose lookup depends on a rotation of exactly 72.
  harness.advanceSeconds(0.5);
  answerAll();
  harness.tap(onWheel(-17.9).x, onWheel(-17.9).y);  // rotation is 72 now: lookup 89.9 -> 89
  EXPECT_EQ(controller().selectedDomainId(), 1);
  harness.advanceSeconds(0.5);
  answerAll();
  // Tapping the slice that is already selected fetches and announces it once more.
  EXPECT_EQ(count(ModelEvents::RURARUD_SELECTED), 2);
}

TEST_F(WheelTest, FlingsSlowDownFrameByFrameAndAlign) {
  struct Case {
    int speed;
    std::vector<double> turns;  // radians per frame until the align
  };
  // A frame lowers the speed first and then turns by 0.22 radians per unit left. From 10 it runs
  // 8, 6, 4, 3, 2, 1, so it falls by two above 5 and by one from 5 down. The first turn is
  // therefore 8 * 0.22 = 1.76, and a speed of 1 reaches 0 without any turn.
  for (const Case& fling : {Case{5, {0.88, 0.66, 0.44, 0.22}}, Case{1, {}}, Case{-5, {-0.88, -0.66, -0.44, -0.22}},
                            Case{10, {1.76, 1.32, 0.88, 0.66, 0.44, 0.22}}}) {
    SCOPED_TRACE(fling.speed);
    // The cases share one wheel, so each fling starts from the angle where the one before came to
    // rest. The answers are delivered at the end of each round so that no pending selection blocks
    // the next align.
    flingWith(fling.speed);
    for (double turn : fling.turns) {
      const double before = wheel->rurarud()->rotation();
      harness.advanceFrames(1);
      // The remainder folds the difference into half a turn either way. The largest step, 1.76
      // radians, is below pi, so its sign stays reliable.
      const double step = std::remainder(wheel->rurarud()->rotation() - before, 2 * PI);
      EXPECT_NEAR(step, turn, 1e-9);
      EXPECT_EQ(controller().selectType(), RurarudController::SelectType::Idle);
    }
    harness.advanceFrames(1);  // speed reaches 0: the align starts
    EXPECT_EQ(controller().selectType(), RurarudController::SelectType::Align);
    harness.advanceSeconds(0.3);
    answerAll();
    const int rest = controller().selectedAngle();
    // The rotation can be negative or hold full turns, so it is compared with the selected angle
    // modulo 360.
    EXPECT_NEAR(std::remainder(rotationDegrees() - rest, 360), 0, 1e-6);
  }
}

TEST_F(WheelTest, ADragAcrossTheLeftEdgeStillFlingsTheShortWayRound) {
  // Around 180 degrees the screen angle jumps from 180 to -180.
  const double distance = 0.78 * wheel->radius();
  const Point down = pointAt(120, distance);
  harness.touchDown(down.x, down.y);
  // The step from 178 to 182.5 is 4.5 degrees, but on screen the angle goes to -177.5, a raw
  // difference of -355.5. The controller has to fold it back and cut it to 4, and the first frame
  // then turns by 3 * 0.22.
  for (double degrees : {175.0, 178.0, 182.5}) {
    const Point point = pointAt(degrees, distance);
    harness.touchMove(point.x, point.y);
  }
  EXPECT_EQ(controller().speed(), 4);
  const double before = wheel->rurarud()->rotation();
  harness.touchUp(pointAt(182.5, distance).x, pointAt(182.5, distance).y);
  harness.advanceFrames(1);
  EXPECT_NEAR(std::remainder(wheel->rurarud()->rotation() - before, 2 * PI), 3 * 0.22, 1e-9);
}

TEST_F(WheelTest, TheFingerKeepsItsPointOfTheWheelWhileDragging) {
  const double distance = 0.78 * wheel->radius();
  harness.touchDown(pointAt(0, distance).x, pointAt(0, distance).y);
  harness.touchMove(pointAt(50, distance).x, pointAt(50, distance).y);  // past FINGER_MAX: no turn yet
  ASSERT_TRUE(controller().isDragging());
  // The move that crosses the threshold only starts the drag. Turning by those 50 degrees would
  // make the wheel jump under the finger.
  EXPECT_NEAR(rotationDegrees(), 0, 1e-9);
  harness.touchMove(pointAt(51.5, distance).x, pointAt(51.5, distance).y);
  EXPECT_NEAR(rotationDegrees(), 51, 1e-9) << "whole degrees";
  harness.touchMove(pointAt(40.2, distance).x, pointAt(40.2, distance).y);
  // The fraction is dropped at the moves along the way as well, so the wheel ends at 39 although
  // the finger stands at 40.2.
  EXPECT_NEAR(rotationDegrees(), 39, 1e-9);
  // Each slice is told about the drag too, not just the controller.
  for (const auto& hitter : wheel->hitters()) EXPECT_TRUE(hitter->hitterController()->isRurarudDragging());
  EXPECT_TRUE(wheel->isDragging());
  EXPECT_TRUE(wheel->isTurning());
  harness.touchUp(pointAt(40.2, distance).x, pointAt(40.2, distance).y);
  EXPECT_FALSE(wheel->isDragging());
}

TEST_F(WheelTest, TapOrDragIsDecidedByFingerMax) {
  EXPECT_EQ(controller().fingerMax(), 303);
  // Straight above the centre (slice 9), moved exactly FINGER_MAX: a tap.
  const Point down{OsselConfig::centerPtRoulette.x, 700};
  harness.touchDown(down.x, down.y);
  // The limit itself still counts as a tap and the drag begins one pixel later, at 304. The finger
  // ends up elsewhere, yet the slice is the one under the touch down: slice 9, domain 10, with a
  // resting angle of 108.
  harness.touchMove(down.x, down.y + 303);
  harness.touchUp(down.x, down.y + 303);
  EXPECT_EQ(controller().selectType(), RurarudController::SelectType::Tap);
  EXPECT_EQ(controller().selectedDomainId(), 10);
  harness.advanceSeconds(0.5);
  answerAll();
  EXPECT_NEAR(rotationDegrees(), 108, 1e-9);

  // Past it and lifted without a further move: no turn by the finger, an align.
  harness.touchDown(down.x, down.y);
  harness.touchMove(down.x, down.y + 304);
  EXPECT_TRUE(controller().isDragging());
  harness.touchUp(down.x, down.y + 304);
  // Without a further move there is no speed to fling with, so the lift goes straight to the
  // align. The wheel already rests at 108 and stays there, but the aligning flag still has to
  // clear at the end.
  EXPECT_TRUE(controller().isAutoAligning());
  EXPECT_EQ(controller().selectType(), RurarudController::SelectType::Align);
  harness.advanceSeconds(0.3);
  answerAll();
  EXPECT_FALSE(controller().isAutoAligning());
  EXPECT_NEAR(rotationDegrees(), 108, 1e-9);
}

TEST_F(WheelTest, OnlyTouchesWithinTheTouchRadiusAreOnTheWheel) {
  const double radius = controller().touchRadius();
  EXPECT_NEAR(radius, 0.83 * wheel->radius(), 1e-9);
  // The two points bracket the limit, 0.01 inside and 2 outside, so rounding cannot move either of
  // them across it.
  const Point edge = pointAt(0, radius - 0.01);
  harness.tap(edge.x, edge.y);
  EXPECT_EQ(count(ModelEvents::RURARUD_WHEEL_ACTIVATED), 1);
  harness.advanceSeconds(0.5);
  answerAll();

  // A little farther is off the wheel: a double tap there closes the top layer.
  const Point off = pointAt(0, radius + 2);
  harness.doubleTap(off.x, off.y);
  // The count is still the one from the tap before, so the double tap never reached the wheel.
  EXPECT_EQ(count(ModelEvents::RURARUD_WHEEL_ACTIVATED), 1);
  EXPECT_EQ(count(ModelEvents::LAYER_CLOSE), 1);
}

TEST_F(WheelTest, TwoFingersThatMoveAskForTheTraysToBeSorted) {
  harness.pinch(OsselConfig::centerPtRoulette, 200, 500);
  EXPECT_EQ(count(ModelEvents::TRAY_TO_SORT), 1);
  EXPECT_NEAR(rotationDegrees(), 0, 1e-9);
  // Two fingers that only come down and go up make no pinch.
  const Point center = OsselConfig::centerPtRoulette;
  // Both fingers begin in one batch and end in the next, with no moved phase between them, which
  // is what separates this from the pinch above.
  harness.stage().injectTouches({{0, TouchPhase::Began, center.x - 100, center.y}, {1, TouchPhase::Began, center.x + 100, center.y}});
  harness.stage().injectTouches({{0, TouchPhase::Ended, center.x - 100, center.y}, {1, TouchPhase::Ended, center.x + 100, center.y}});
  EXPECT_EQ(count(ModelEvents::TRAY_TO_SORT), 1);
}

TEST_F(WheelTest, ALongPressOnTheSelectedSliceOpensItsLabelAndAShortOneIsATap) {
  // Before any selection slice 2 (Shopping) rests at the selection position.
  const Point shopping = onWheel(0);
  // The label opens somewhere between 0.9 and 1.1 seconds, so the two presses sit on either side
  // of that limit.
  harness.longPress(shopping.x, shopping.y, 0.9);
  EXPECT_EQ(count(ModelEvents::UPDATE_RURARUD_SLICE_FOCUS_IN), 0);
  EXPECT_EQ(controller().selectType(), RurarudController::SelectType::Tap) << "the lift acts as a tap";
  // The first press was a tap and started a selection. It has to finish before the second press,
  // which otherwise would meet a wheel that is still busy.
  harness.advanceSeconds(0.5);
  answerAll();

  harness.longPress(shopping.x, shopping.y, 1.1);
  ASSERT_EQ(count(ModelEvents::UPDATE_RURARUD_SLICE_FOCUS_IN), 1);
  EXPECT_EQ(std::any_cast<int>(last(ModelEvents::UPDATE_RURARUD_SLICE_FOCUS_IN)->data), 0);
  EXPECT_TRUE(wheel->hitters()[2]->userLabel()->hasFocus());
  EXPECT_TRUE(OsselConfig::hasCurrentObjectInFocus);
  EXPECT_FALSE(wheel->isTurning()) << "a label being typed into is drawn afresh";
  // The one announcement belongs to the short press. A second one would mean that lifting the
  // finger after the label opened had also selected the slice.
  EXPECT_EQ(count(ModelEvents::RURARUD_SELECTED), 1) << "the lift of that press is ignored";
}

TEST_F(WheelTest, ALongPressOnASliceAwayFromTheSelectionOrOnSettingsOpensNoLabel) {
  harness.longPress(onWheel(-72).x, onWheel(-72).y, 1.2);  // slice 0 is not at rest on the right
  EXPECT_EQ(count(ModelEvents::UPDATE_RURARUD_SLICE_FOCUS_IN), 0);
  harness.advanceSeconds(0.5);
  answerAll();

  // Domain 5 is slice index 4 with a resting angle of 288. Once aligned it sits at 0 degrees,
  // where a long press would open any other label.
  wheel->autoPointToId(5);
  harness.advanceSeconds(0.3);
  answerAll();
  ASSERT_EQ(controller().selectedAngle(), 288);
  harness.longPress(onWheel(0).x, onWheel(0).y, 1.2);
  // The focus action is still broadcast for this slice; only the label stays closed. Listeners
  // must not take the action as proof that a text is being edited.
  EXPECT_EQ(count(ModelEvents::UPDATE_RURARUD_SLICE_FOCUS_IN), 1);
  EXPECT_FALSE(OsselConfig::hasCurrentObjectInFocus) << "the Settings label never opens this way";
}

TEST_F(WheelTest, ASearchHitTurnsTheWheelToItsSliceUnlessASelectionIsPending) {
  wheel->autoPointToId(4);
  EXPECT_EQ(controller().selectType(), RurarudController::SelectType::Align);
  harness.advanceSeconds(0.25);
  // Domain 4 is slice index 3, which rests at 324. The wheel may get there as -36, hence the
  // comparison modulo 360.
  EXPECT_NEAR(std::remainder(rotationDegrees() - 324, 360), 0, 1e-9);
  answerAll();
  EXPECT_EQ(std::any_cast<std::shared_ptr<vODataObject>>(last(ModelEvents::RURARUD_SELECTED)->data)->domainId, 4);

  wheel->autoPointToId(99);  // no slice has it
  // An unknown id starts no align, so the wheel keeps its current slice.
  EXPECT_EQ(controller().selectType(), RurarudController::SelectType::Idle);

  // The wheel stands at 324, so the lookup is 360 - wrap(-72 - 324) = 360 - 324 = 36. That is
  // slice 1, domain 2, and not the slice 0 this point gives on an unturned wheel.
  harness.tap(onWheel(-72).x, onWheel(-72).y);
  const int tapped = controller().selectedDomainId();
  harness.advanceSeconds(0.5);  // the request is out, its answer not yet read
  wheel->autoPointToId(8);
  harness.advanceSeconds(0.3);
  answerAll();
  // If the tap had happened to pick domain 8, the check below would pass whether or not the search
  // hit was ignored.
  EXPECT_NE(tapped, 8);
  EXPECT_EQ(std::any_cast<std::shared_ptr<vODataObject>>(last(ModelEvents::RURARUD_SELECTED)->data)->domainId, tapped);
}

TEST_F(WheelTest, AnAnswerForASliceThatIsNoLongerUnderTheFingerIsNotAnnounced) {
  script->trayListReply = Value::array({trayRecords(1, {3})[0]->toValue()});
  harness.tap(onWheel(-72).x, onWheel(-72).y);
  harness.advanceSeconds(0.5);  // asked, not yet answered
  // The touch must come before the answer is read. At a rotation of 72, screen angle 90 gives 360
  // - 18 = 342, which is slice 2, while the request was for slice 0.
  harness.touchDown(onWheel(90).x, onWheel(90).y);  // another slice
  answerAll();
  EXPECT_EQ(count(ModelEvents::RURARUD_SELECTED), 0);
  EXPECT_EQ(model->conceptList()[0].size(), 1U) << "the trays are still kept";
  EXPECT_FALSE(controller().hasProcess()) << "the wheel takes taps again";
  harness.touchUp(onWheel(90).x, onWheel(90).y);
  EXPECT_EQ(controller().selectType(), RurarudController::SelectType::Tap);
}

TEST_F(WheelTest, ANullAnswerEmptiesBothTrayListsAndStillOpensTheSlice) {
  // Both lists are filled first, so finding them empty afterwards shows that the null answer
  // cleared them.
  model->setConceptList({trayRecords(1, {1}), trayRecords(1, {2})});
  script->trayListReply = nullptr;
  harness.tap(onWheel(-72).x, onWheel(-72).y);
  harness.advanceSeconds(0.5);
  answerAll();
  EXPECT_TRUE(model->conceptList()[0].empty());
  EXPECT_TRUE(model->conceptList()[1].empty());
  EXPECT_EQ(count(ModelEvents::RURARUD_SELECTED), 1);
}

TEST_F(WheelTest, ASliceWithoutANameOpensItsLabelInsteadOfItsTrays) {
  // The name is cleared in the shared record itself, so whoever holds a pointer to this entry sees
  // the change.
  wheel->domainList()[0]->name.clear();
  harness.tap(onWheel(-72).x, onWheel(-72).y);
  harness.advanceSeconds(0.5);
  answerAll();
  EXPECT_EQ(count(ModelEvents::RURARUD_SELECTED), 0);
  EXPECT_TRUE(wheel->hitters()[0]->userLabel()->hasFocus());
  EXPECT_FALSE(controller().hasProcess());
}

TEST_F(WheelTest, NewHitterEntryWithoutAMatchingLabelWritesNothing) {
  auto stranger = std::make_shared<vODataObject>();
  stranger->id = 42;
  stranger->name = "Stranger";
  // This copies the vector but not its records, so the comparisons check which records are held
  // and in what order, not their contents.
  const auto before = wheel->domainList();
  wheel->newHitterEntry(stranger);
  EXPECT_EQ(wheel->domainList(), before);
  for (const auto& hitter : wheel->hitters()) EXPECT_NE(hitter->data(), stranger);
  EXPECT_EQ(controller().domainList(), before);
  EXPECT_FALSE(OsselConfig::hasCurrentObjectInFocus);
}

TEST_F(WheelTest, TheWheelNeverLocks) {
  // A drag lifted without speed while a selection waits for its answer: the align is
  // dropped and the touches are taken again at once.
  harness.tap(onWheel(-72).x, onWheel(-72).y);
  harness.advanceSeconds(0.5);
  ASSERT_TRUE(controller().hasProcess());
  const Point down = onWheel(100);
  harness.touchDown(down.x, down.y);
  // 320 pixels are past the limit of 303, so this is a drag. It has no second move and so no
  // speed, and the lift would normally start an align.
  harness.touchMove(down.x, down.y - 320);
  harness.touchUp(down.x, down.y - 320);
  EXPECT_FALSE(controller().isAutoAligning());
  answerAll();
  EXPECT_FALSE(controller().hasProcess());

  // The worker stops: nothing can be sent, the selection ends, the next tap works.
  worker->stop();
  // Stopping is asynchronous. Until the run loop has seen the worker end, a tap could still send
  // its request and the test would not meet the failing send.
  ASSERT_TRUE(RunLoop::current().runUntil([this] { return !worker->isRunning(); }));
  harness.tap(onWheel(-72).x, onWheel(-72).y);
  harness.advanceSeconds(0.5);
  EXPECT_FALSE(controller().hasProcess());
  EXPECT_FALSE(controller().isAutoAligning());
  // A selection that ended without an answer must leave nothing behind, or this tap would be
  // ignored.
  harness.tap(onWheel(-72).x, onWheel(-72).y);
  EXPECT_EQ(controller().selectType(), RurarudController::SelectType::Tap);
}

TEST_F(WheelTest, TouchesWaitWhileATextIsEditedOrATutorialShows) {
  // The two flags are set one after the other, never together, so each has to block the touch by
  // itself. Both are static and are put back by hand.
  OsselConfig::hasCurrentObjectInFocus = true;
  harness.tap(onWheel(-72).x, onWheel(-72).y);
  OsselConfig::hasCurrentObjectInFocus = false;
  OsselConfig::hasTriggeredTutorial = true;
  harness.tap(onWheel(-72).x, onWheel(-72).y);
  OsselConfig::hasTriggeredTutorial = false;
  EXPECT_EQ(count(ModelEvents::RURARUD_WHEEL_ACTIVATED), 0);
  EXPECT_EQ(controller().selectType(), RurarudController::SelectType::Idle);
}

// --------------------------------------------------------------- tutorials

class WheelTutorialTest : public WheelTest {
 protected:
  // Each tutorial is stored as 0, not yet seen. The mark for the first touch is left alone, so
  // tests that want to get past that gate save it themselves.
  void SetUp() override {
    WheelTest::SetUp();
    OsselConfig::hasTutorial = true;
    for (const auto& entry : OsselConfig::TUTORIAL_LIST) SettingsManager::getInstance().saveProperty(entry.name, 0);
  }
  [[nodiscard]] std::vector<int> tutorialIds() const {
    std::vector<int> ids;
    for (const auto& entry : sent) {
      // The action is checked before the cast because other broadcasts carry other types, and
      // any_cast throws on a mismatch. The ids keep the order in which they were sent.
      if (entry.action == ModelEvents::GLOBAL_SHOW_TUTORIAL) ids.push_back(std::any_cast<TutorialRequest>(entry.data).id);
    }
    return ids;
  }
};

TEST_F(WheelTutorialTest, TheFirstTouchEverOnlySaysSo) {
  harness.tap(onWheel(-72).x, onWheel(-72).y);
  EXPECT_EQ(count(ModelEvents::GLOBAL_FIRST_CLICK), 1);
  // The tap is spent on the announcement: it neither activates the wheel nor selects, so a user
  // has to tap again.
  EXPECT_EQ(count(ModelEvents::RURARUD_WHEEL_ACTIVATED), 0);
  EXPECT_EQ(controller().selectType(), RurarudController::SelectType::Idle);
}

TEST_F(WheelTutorialTest, ANewUserSeesTheWheelThenTheDomainTutorialThenTheTrays) {
  SettingsManager::getInstance().saveProperty(SettingsManager::KEY_INITIAL_TOUCH, true);
  const Point calendar = onWheel(-72);
  harness.tap(calendar.x, calendar.y);
  EXPECT_EQ(tutorialIds(), std::vector<int>{OsselConfig::TUTORIAL_ID_WHEEL});
  EXPECT_NEAR(rotationDegrees(), 0, 1e-9) << "the wheel tutorial comes before turning";
  const auto request = std::any_cast<TutorialRequest>(last(ModelEvents::GLOBAL_SHOW_TUTORIAL)->data);
  EXPECT_EQ(last(ModelEvents::GLOBAL_SHOW_TUTORIAL)->message, "wheelTutorial");
  EXPECT_NEAR(request.radius, 1.15 * OsselConfig::sliceWidth, 1e-9);
  EXPECT_EQ(request.rectangle, (Rectangle{0, 0, request.radius, 0}));
  EXPECT_EQ(request.texturename, "Help/rurarud");
  EXPECT_FALSE(controller().hasProcess());

  // The test itself marks the tutorial as seen and resets the model's state, the two things the
  // next tap needs to get past this gate.
  SettingsManager::getInstance().saveProperty("wheelTutorial", 1);
  model->setTutorialState(0);
  harness.tap(calendar.x, calendar.y);
  harness.advanceSeconds(0.5);
  EXPECT_NEAR(rotationDegrees(), 72, 1e-9);
  EXPECT_EQ(tutorialIds().back(), OsselConfig::TUTORIAL_ID_DOMAIN);
  // The second gate comes after the turn but before the fetch, so the wheel stands at the slice
  // while its trays have not been requested.
  EXPECT_TRUE(script->requestsOf(ModelEvents::DATA_REQUEST_TRAYLIST).empty());

  SettingsManager::getInstance().saveProperty("domainTutorial", 1);
  // At a rotation of 72, screen angle 0 gives 360 - 288 = 72, which lies in slice 0, the slice
  // tapped before.
  harness.tap(onWheel(0).x, onWheel(0).y);  // Calendar now rests on the right
  harness.advanceSeconds(0.5);
  answerAll();
  EXPECT_EQ(count(ModelEvents::RURARUD_SELECTED), 1);
}

TEST_F(WheelTutorialTest, TheSettingsSliceAsksForItsOwnTutorialAndNeverForTheWheels) {
  SettingsManager::getInstance().saveProperty(SettingsManager::KEY_INITIAL_TOUCH, true);
  // Screen angle 72 gives a lookup of 288 on the unturned wheel. The wheel tutorial is still
  // unseen, yet this slice turns on the first tap, the short way to -72 instead of round to 288.
  harness.tap(onWheel(72).x, onWheel(72).y);  // slice 4: Settings
  harness.advanceSeconds(0.5);
  EXPECT_EQ(tutorialIds(), std::vector<int>{OsselConfig::TUTORIAL_ID_SETTINGS});
  EXPECT_NEAR(rotationDegrees(), -72, 1e-9);
}

}  // namespace
}  // namespace ossel::mainscreen
