// The wheel's view and its slice labels: filling them from the domain list, opening
// a label, typing, saving through the worker, the answer and its failures, and the
// lift above the soft keyboard; the first-run drop-in.
#include <gtest/gtest.h>

#include <string>

#include "MainScreenSupport.h"
#include "mvc/controller/RurarudHitterController.h"
#include "mvc/view/components/RurarudHitterComponent.h"
#include "mvc/view/popups/PopupRequest.h"
#include "platform/display/Image.h"
#include "platform/display/Sprite.h"
#include "platform/ui/TextEditor.h"
#include "platform/ui/TextInput.h"

namespace ossel::mainscreen {
namespace {

// Runs the wheel and its labels against a scripted worker: a label is opened, typed into and left,
// and leaving it sends a save that answerAll() lets the worker answer. Until then a static focus
// flag keeps the wheel from reacting to taps. The answer, good or bad, is written to the label,
// the wheel's record and the model's separate copy, so the tests compare both the names and the
// identity of these records. A second fixture builds the wheel by hand, because its entrance
// depends on a stored setting and a callback put in place beforehand.
class SliceLabelsTest : public MainScreenFixture {
 protected:
  void SetUp() override {
    MainScreenFixture::SetUp();
    startWorker();
    model->setDomainList(ScriptedDataRoot::seededSlices());
    buildWheel();
  }
  [[nodiscard]] RurarudHitterComponent& label(int index) const { return *wheel->hitters()[index]; }
  // Selecting the old name first makes typing replace it, and for an empty text lets a single
  // backspace clear it. The label stays focused, and nothing is saved until leave() is called.
  void edit(int index, const std::string& text) {
    label(index).autoFocus();
    ASSERT_TRUE(label(index).userLabel()->hasFocus());
    label(index).userLabel()->selectAll();
    if (!text.empty()) harness.typeText(text);
    if (text.empty()) harness.pressKey(StageHarness::KEY_BACKSPACE);
  }
  // Dropping the focus starts the save; with a running worker the edit is finished after
  // answerAll().
  void leave(int index) { label(index).userLabel()->clearFocus(); }
};

TEST_F(SliceLabelsTest, LabelsShowTheSlicesInOrderAndTypingStopsAtTwelve) {
  for (int index = 0; index < 10; ++index) {
    EXPECT_EQ(label(index).userLabel()->text(), OsselConfig::SEEDED_DOMAINS[index].name);
    // Compares the records themselves, not their contents, so a change made through the wheel is
    // seen by its label.
    EXPECT_EQ(label(index).data(), wheel->domainList()[index]) << "the label holds the wheel's own record";
    EXPECT_EQ(label(index).normalAngle(), RurarudComponent::getAngularRotationFromIndex(index));
  }
  // Sixteen characters are typed and the last four are refused.
  edit(1, "Housekeeping1234");
  EXPECT_EQ(label(1).userLabel()->text(), "Housekeeping");
  // A name of 25 characters that comes from the list instead of the keyboard is shown uncut.
  wheel->domainList()[3]->name = "A name longer than twelve";
  wheel->setDomainList(wheel->domainList());
  EXPECT_EQ(label(3).userLabel()->text(), "A name longer than twelve") << "the limit binds typing only";
}

// Typed names up to the limit stay whole in the label from their first letter, the
// caret in the box; the label's own size comes back when the edit ends.
TEST_F(SliceLabelsTest, ANameOfTwelveLettersIsTypedWholeFromItsFirstLetter) {
  const TextInput& input = *label(2).userLabel();
  // Read before the first edit, because the text may be made smaller while a long name is being
  // typed.
  const double fullSize = input.textFormat().size;
  // Each of the first three has twelve letters: one with an accent and an ampersand, one of very
  // wide letters, one ordinary word. "Tea" checks a short name after the long ones.
  for (const std::string name : {"Cafés & bars", "WWWWWWWWWWWW", "Housekeeping", "Tea"}) {
    edit(2, name);
    ASSERT_EQ(input.text(), name);
    const TextEditor& editor = *input.textEditor();
    // The character just inside the left margin, at half height, must be the first one; any other
    // index means the text has scrolled and its start is cut off.
    EXPECT_EQ(editor.getCharIndexAtPoint(editor.textFormat().leftMargin + 2, editor.boxHeight() / 2), 0) << name;
    const Rectangle caret = editor.caretBounds();
    EXPECT_LE(caret.x + caret.width, editor.boxWidth()) << name;
    // The editor may shrink the text to make it fit, but must not enlarge it.
    EXPECT_LE(editor.textFormat().size, fullSize);
    leave(2);
    answerAll();
    EXPECT_EQ(input.textFormat().size, fullSize) << name;
  }
}

TEST_F(SliceLabelsTest, LeavingALabelSavesItsTextAsNameAndContentAndTheAnswerIsShownEverywhere) {
  edit(1, "Garden");
  EXPECT_TRUE(OsselConfig::hasCurrentObjectInFocus);
  leave(1);
  EXPECT_TRUE(OsselConfig::hasCurrentObjectInFocus) << "held until the save is answered";
  // The flag is still set, so this tap must not start the wheel; the save would otherwise be
  // answered while another slice is being chosen.
  harness.tap(onWheel(-72).x, onWheel(-72).y);
  EXPECT_EQ(count(ModelEvents::RURARUD_WHEEL_ACTIVATED), 0) << "the wheel waits for the save";
  answerAll();
  EXPECT_FALSE(OsselConfig::hasCurrentObjectInFocus);

  const auto saves = script->requestsOf(ModelEvents::DATA_REQUEST_UPDATE_UNIT);
  ASSERT_EQ(saves.size(), 1U);
  // The third element of the request holds the whole unit as an encoded byte array, which is
  // unpacked here to see what was really sent.
  const auto saved = vODataObject::fromValue(*MessageCodec::fromByteArray(saves[0][2]));
  EXPECT_EQ(saved.id, 2);
  EXPECT_EQ(saved.name, "Garden");
  EXPECT_EQ(saved.content, "Garden");

  EXPECT_EQ(label(1).userLabel()->text(), "Garden");
  EXPECT_EQ(label(1).data(), wheel->domainList()[1]) << "label and wheel still share one record";
  EXPECT_EQ(wheel->domainList()[1]->name, "Garden");
  EXPECT_EQ(model->domainList()[1]->name, "Garden");
  // Equal names in different records: later changes to the wheel's record do not reach the model
  // by themselves.
  EXPECT_NE(model->domainList()[1], wheel->domainList()[1]) << "the model keeps a copy";
  // The neighbouring slice shows that the answer changed the saved entry and not the whole list.
  EXPECT_EQ(model->domainList()[0]->name, "Calendar");
}

TEST_F(SliceLabelsTest, LeavingWithoutTypingStillSavesTheSameName) {
  label(4).autoFocus();
  leave(4);
  answerAll();
  const auto saves = script->requestsOf(ModelEvents::DATA_REQUEST_UPDATE_UNIT);
  // Leaving a label is what triggers the save, whether or not the text changed.
  ASSERT_EQ(saves.size(), 1U);
  EXPECT_EQ(vODataObject::fromValue(*MessageCodec::fromByteArray(saves[0][2])).name, "Settings");
  EXPECT_EQ(label(4).userLabel()->text(), "Settings");
}

TEST_F(SliceLabelsTest, AnEmptiedLabelSavesAnEmptyNameAndTheSliceAsksForANameWhenNextSelected) {
  edit(0, "");
  leave(0);
  answerAll();
  EXPECT_EQ(wheel->domainList()[0]->name, "");
  // Tapping the slice of label 0 opens the label instead of reporting a selection, because its
  // name is empty.
  harness.tap(onWheel(-72).x, onWheel(-72).y);
  harness.advanceSeconds(0.5);
  answerAll();
  EXPECT_TRUE(label(0).userLabel()->hasFocus());
  EXPECT_EQ(count(ModelEvents::RURARUD_SELECTED), 0);
}

TEST_F(SliceLabelsTest, AFailedSavePutsTheStoredNameBackAndTellsTheUser) {
  // Stays on for the whole test, so the second save below fails as well.
  script->failUpdates = true;
  edit(1, "Garden");
  leave(1);
  answerAll();
  EXPECT_FALSE(OsselConfig::hasCurrentObjectInFocus);
  EXPECT_EQ(label(1).userLabel()->text(), "Home");
  EXPECT_EQ(wheel->domainList()[1]->name, "Home");
  // A save writes the name to the content too, so both have to be put back.
  EXPECT_EQ(wheel->domainList()[1]->content, "Home");
  EXPECT_EQ(model->domainList()[1]->name, "Home");
  ASSERT_EQ(count(ModelEvents::POPUPEVENT_SHOW_POPUP), 1);
  const auto request = std::any_cast<PopupRequest>(last(ModelEvents::POPUPEVENT_SHOW_POPUP)->data);
  EXPECT_EQ(request.name, "universalConfirmation");
  EXPECT_EQ(request.textureName, RurarudHitterController::RENAME_FAILED_TEXTURE);
  // The popup refers to its picture by name, so the picture must exist among the project's assets.
  EXPECT_NE(shelltest::projectAssets()->getTexture(RurarudHitterController::RENAME_FAILED_TEXTURE), nullptr);

  // Nothing was changed, so a failure loses nothing and is not worth a message.
  label(1).autoFocus();
  leave(1);
  answerAll();
  // The second failure finds the name unchanged, so the count stays at the one popup from before.
  EXPECT_EQ(count(ModelEvents::POPUPEVENT_SHOW_POPUP), 1);
}

TEST_F(SliceLabelsTest, WithTheWorkerStoppedTheEditEndsAtOnceAndTheNameComesBack) {
  worker->stop();
  // The wait makes sure the worker is really down before the edit; otherwise the save might still
  // be sent.
  ASSERT_TRUE(RunLoop::current().runUntil([this] { return !worker->isRunning(); }));
  edit(6, "Trips");
  leave(6);
  // Checked without answerAll(): no answer can come, so leaving the label has to release the wheel
  // itself.
  EXPECT_FALSE(OsselConfig::hasCurrentObjectInFocus);
  EXPECT_EQ(label(6).userLabel()->text(), "Travel");
  EXPECT_EQ(count(ModelEvents::POPUPEVENT_SHOW_POPUP), 1);
}

TEST_F(SliceLabelsTest, TheLongPressActionOpensTheLabelOfItsAngleButNeverTheSettingsOne) {
  // The angle has to match a label exactly: 35 opens nothing, while 36 below opens label 1.
  model->broadcastAction(ModelEvents::UPDATE_RURARUD_SLICE_FOCUS_IN, "", 35);  // no label has it
  model->broadcastAction(ModelEvents::UPDATE_RURARUD_SLICE_FOCUS_IN, "", 288);  // Settings
  EXPECT_FALSE(OsselConfig::hasCurrentObjectInFocus);
  model->broadcastAction(ModelEvents::UPDATE_RURARUD_SLICE_FOCUS_IN, "", 36);
  EXPECT_TRUE(label(1).userLabel()->hasFocus());
}

TEST_F(SliceLabelsTest, TheDomainListFillsTheLabelsAsFarAsItGoes) {
  // No list at all leaves the labels with the names they had.
  wheel->setDomainList(std::nullopt);
  EXPECT_EQ(label(0).userLabel()->text(), "Calendar");
  auto shorter = ScriptedDataRoot::seededSlices();
  shorter.resize(2);
  shorter[0]->name = "Agenda";
  wheel->setDomainList(shorter);
  EXPECT_EQ(label(0).userLabel()->text(), "Agenda");
  // The list now has two entries, so the labels beyond them keep their earlier names.
  EXPECT_EQ(label(5).userLabel()->text(), "School");
  // Lists compare by record, so this shows that a list given straight to the wheel is kept as it
  // is; the update through the model below makes a copy.
  EXPECT_EQ(controller().domainList(), shorter);

  auto renamed = ScriptedDataRoot::seededSlices();
  renamed[9]->name = "Kin";
  model->setDomainList(renamed);
  model->broadcastAction(ModelEvents::GLOBAL_UPDATE_DOMAINS);
  EXPECT_EQ(label(9).userLabel()->text(), "Kin");
  EXPECT_NE(label(9).data(), renamed[9]) << "the wheel takes a copy of the model's list";
}

TEST_F(SliceLabelsTest, ALabelOnlyLiftsTheSceneWhenItSitsLowAndPutsItBackOnce) {
  label(2).autoFocus();
  EXPECT_EQ(count(ModelEvents::GLOBAL_LIFT_YPOS_SCENE), 0) << "the wheel's labels sit high enough";
  leave(2);
  answerAll();
  EXPECT_EQ(count(ModelEvents::GLOBAL_NORMALIZE_YPOS_SCENE), 0);

  // Moves the wheel down so that its labels come low enough to need the lift.
  wheel->rurarud()->setY(1500);  // the wheel low on the stage
  label(2).autoFocus();
  ASSERT_EQ(count(ModelEvents::GLOBAL_LIFT_YPOS_SCENE), 1);
  // The lift is half the stage height less 1.2 times the label's text width, taken as a positive
  // number. On a stage 1920 high with a label 200 wide that is 960 - 240 = 720.
  const double expected = std::abs(0.5 * harness.stageHeight() - 1.2 * label(2).textWidth());
  EXPECT_DOUBLE_EQ(std::any_cast<double>(last(ModelEvents::GLOBAL_LIFT_YPOS_SCENE)->data), expected);
  leave(2);
  answerAll();
  // Losing the focus and closing the keyboard both ask for the scene to go back, but one action
  // must come of it.
  EXPECT_EQ(count(ModelEvents::GLOBAL_NORMALIZE_YPOS_SCENE), 1) << "focus out and keyboard close put it back once";

  // Set before the label is focused, since the lift is decided at that moment; the count stays at
  // the one from before.
  label(2).hitterController()->setIsRurarudDragging(true);
  label(2).autoFocus();
  EXPECT_EQ(count(ModelEvents::GLOBAL_LIFT_YPOS_SCENE), 1) << "no lift while the wheel is dragged";
}

// --------------------------------------------------------------- the drop-in

class WheelEntranceTest : public MainScreenFixture {};

TEST_F(WheelEntranceTest, LaterRunsShowTheWheelAtOnce) {
  std::vector<bool> told;
  wheel = std::make_shared<RurarudComponent>(model, UnitList{});
  harness.stage().addChild(wheel);
  wheel->initialize();
  // Has to be set before onShow(), which on later runs calls it straight away.
  wheel->setTmCallback([&told](bool flag) { told.push_back(flag); });
  wheel->onShow();
  // The flag tells whether the wheel dropped in: false here, true after the first-run entrance.
  EXPECT_EQ(told, std::vector<bool>{false});
  EXPECT_EQ(wheel->rurarud()->alpha(), 1);
  EXPECT_EQ(wheel->rurarud()->y(), OsselConfig::centerPtRoulette.y);
  EXPECT_EQ(wheel->grayCover()->alpha(), 1);
  EXPECT_EQ(wheel->eyeLogo()->parent(), wheel.get());
}

TEST_F(WheelEntranceTest, TheFirstRunDropsTheWheelInAfterThreeSecondsAndIsInPlaceAtFiveAndAHalf) {
  // Stored before the wheel is built, since its starting place and the eye's parent already differ
  // before onShow().
  SettingsManager::getInstance().saveProperty(SettingsManager::KEY_AS_FIRST_MENU_RUN, true);
  std::vector<bool> told;
  wheel = std::make_shared<RurarudComponent>(model, UnitList{});
  harness.stage().addChild(wheel);
  wheel->initialize();
  wheel->setTmCallback([&told](bool flag) { told.push_back(flag); });
  EXPECT_EQ(wheel->eyeLogo()->parent(), wheel->rurarud().get()) << "the eye rides on the wheel";
  const double centerY = OsselConfig::centerPtRoulette.y;
  // The wheel waits a quarter of its own height below its resting place; one 800 high would start
  // 200 lower.
  EXPECT_NEAR(wheel->rurarud()->y(), centerY + wheel->rurarud()->height() / 4, 1e-9);
  wheel->onShow();
  harness.advanceSeconds(2.9);
  EXPECT_EQ(wheel->rurarud()->alpha(), 0);
  // 4.4 seconds in, the wheel is already visible but not yet in place, so the callback must still
  // be silent.
  harness.advanceSeconds(1.5);
  EXPECT_GT(wheel->rurarud()->alpha(), 0);
  EXPECT_TRUE(told.empty());
  // 5.6 seconds in, just past the end of the drop.
  harness.advanceSeconds(1.2);
  EXPECT_EQ(wheel->rurarud()->alpha(), 1);
  EXPECT_DOUBLE_EQ(wheel->rurarud()->y(), centerY);
  EXPECT_EQ(told, std::vector<bool>{true});
  EXPECT_EQ(count(ModelEvents::EYE_IN_ROULETTE_INPLACE), 1);
  // On landing the eye moves from the moving part to the wheel component itself, where the later
  // runs have it from the start.
  EXPECT_EQ(wheel->eyeLogo()->parent(), wheel.get());
  EXPECT_EQ(wheel->eyeLogo()->alpha(), 1);
  EXPECT_EQ(wheel->grayCover()->alpha(), 1);

  model->broadcastAction(ModelEvents::EYE_READY_ANIMATION);
  EXPECT_EQ(wheel->eyeLogo()->alpha(), 0);
  // Remembered before the eye is shown again, so that the end of its animation can be checked
  // against the same scale.
  const double restScale = wheel->eyeLogo()->scaleX();
  model->broadcastAction(ModelEvents::EYE_SHOW_ONRURARUD);
  harness.advanceSeconds(0.6);
  EXPECT_EQ(wheel->eyeLogo()->alpha(), 1);
  EXPECT_DOUBLE_EQ(wheel->eyeLogo()->scaleX(), restScale);
}

}  // namespace
}  // namespace ossel::mainscreen
