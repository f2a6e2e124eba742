/*
 * Shows the confirmation popup through model broadcasts, moves a manual clock forward, taps its
 * parts and checks which callback ran and whether the popup still counts as open. A broadcast
 * reaches the manager, which puts the popup on the layer and starts its entrance. Taps take effect
 * after the entrance, while the back key works at once. The manager hears requests only after
 * initialize(), which the last test checks without the fixture.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "SceneNeighboursTestSupport.h"
#include "support/PictureChecks.h"
#include "configurations/ModelEvents.h"
#include "manager/PopupManagerOsselPortrait.h"
#include "mvc/model/OsselModel.h"
#include "mvc/view/popups/PopupRequest.h"
#include "mvc/view/popups/UniversalConfirmationPopup.h"
#include "platform/display/Button.h"
#include "platform/display/Image.h"

namespace ossel::shelltest {
namespace {

constexpr const char* CONFIRMATION = PopupManagerOsselPortrait::POPUPNAME_UNIVERSAL_CONFIRMATION;
constexpr const char* EXIT_PICTURE = "Messages/message_close";
// Leaves a quarter of a second after that landing, so a tap that follows finds the popup ready.
constexpr double PAST_ENTRANCE = 2.6;  // the confirm button lands 2.35 s after the show

class PopupManagerTest : public ShellFixture {
 protected:
  // The layer is on the stage before the manager gets it, so a shown popup can be tapped and
  // drawn. initialize() comes last: it builds the popup and makes the manager listen to the model.
  void SetUp() override {
    ShellFixture::SetUp();
    harness.stage().addChild(popupLayer);
    manager = std::make_unique<PopupManagerOsselPortrait>(model, popupLayer);
    manager->initialize();
  }

  // Asks for the confirmation whose callbacks count into accepted and left.
  void askConfirmation(bool withCallbacks = true, const std::string& picture = EXIT_PICTURE) {
    // Without callbacks both members stay empty, which lets a test see whether those of an earlier
    // request survive.
    PopupRequest request;
    request.name = CONFIRMATION;
    request.textureName = picture;
    if (withCallbacks) {
      request.acceptCallback = [this] { ++accepted; };
      request.exitCallback = [this] { ++left; };
    }
    // The manager acts inside this call: hasPopup() is true right after it, with no step of the
    // clock in between.
    model->broadcastAction(ModelEvents::POPUPEVENT_SHOW_POPUP, "Are you sure you\n\nwant to close Ossel?",
                           request);
  }

  [[nodiscard]] UniversalConfirmationPopup& popup() const {
    // Works for a hidden popup as well, since the manager keeps it from initialize() on. The cast
    // to a reference throws std::bad_cast if another type is registered under the name.
    return dynamic_cast<UniversalConfirmationPopup&>(*manager->getPopup(CONFIRMATION));
  }

  std::shared_ptr<OsselModel> model = std::make_shared<OsselModel>();
  std::shared_ptr<Sprite> popupLayer = std::make_shared<Sprite>();
  // Declared after the model and the layer, so it is destroyed before them.
  std::unique_ptr<PopupManagerOsselPortrait> manager;
  int accepted = 0;
  int left = 0;
};

// The popup exists and is centred on the stage before anyone asks for it. A request therefore
// shows an existing object, and hasPopup() reports an open popup, not a built one.
TEST_F(PopupManagerTest, TheConfirmationIsBuiltHiddenAndOffTheLayer) {
  auto& confirmation = popup();
  EXPECT_FALSE(confirmation.visible());
  EXPECT_EQ(confirmation.parent(), nullptr);
  EXPECT_FALSE(manager->hasPopup());
  EXPECT_DOUBLE_EQ(confirmation.x(), harness.stageWidth() / 2);
  EXPECT_DOUBLE_EQ(confirmation.y(), harness.stageHeight() / 2);
}

TEST_F(PopupManagerTest, TheExitQuestionShowsItsPictureAndOnlyAcceptsOnceItHasEntered) {
  askConfirmation();
  auto& confirmation = popup();
  ASSERT_TRUE(manager->hasPopup());
  EXPECT_EQ(confirmation.message(), "Are you sure you\n\nwant to close Ossel?");
  EXPECT_EQ(confirmation.copyTextureName(), EXIT_PICTURE);
  ASSERT_TRUE(confirmation.copyImage());
  EXPECT_EQ(confirmation.copyImage()->texture(), projectAssets()->getTexture(EXIT_PICTURE));

  // One second in, the button is still 1.35 s from landing, so the tap must neither run a callback
  // nor close the popup.
  harness.advanceSeconds(1.0);
  harness.tap(*confirmation.confirmBtn());  // still entering: ignored
  EXPECT_EQ(accepted, 0);
  EXPECT_TRUE(manager->hasPopup());

  harness.advanceSeconds(PAST_ENTRANCE);
  EXPECT_NEAR(confirmation.copyImage()->scaleX(), confirmation.copyImageFinScale(), 1e-6);
  EXPECT_NEAR(confirmation.copyImage()->alpha(), 1, 1e-6);
  // The button's x is its left edge, so half its width is added to get the middle; half a unit of
  // rounding is allowed.
  EXPECT_NEAR(confirmation.confirmBtn()->x() + confirmation.confirmBtn()->width() / 2,
              harness.stageWidth() / 2, 0.5);  // centred across the stage
  const test::Picture shot(harness.screenshot("universal_confirmation_exit_question"));
  ASSERT_TRUE(shot.loaded());
  EXPECT_GT(shot.share(test::Picture::white), 0.08);             // the question's bubble
  EXPECT_TRUE(test::Picture::deepBlue(shot.at(0.3, 0.91)));      // the OK button

  harness.tap(*confirmation.confirmBtn());
  EXPECT_EQ(accepted, 1);
  EXPECT_EQ(left, 0);
  EXPECT_FALSE(manager->hasPopup());  // closed, though still on the layer
  // Closing does not take the popup off the layer at once, so its parent says nothing about
  // whether it is open.
  EXPECT_EQ(confirmation.parent(), popupLayer.get());
}

// Each row asks again and taps another element of the same popup: the wheel accepts, the mascot
// and the background leave. Both close it.
TEST_F(PopupManagerTest, TheWheelAcceptsWhileTheMascotAndTheBackgroundLeave) {
  struct Case {
    const char* element;
    int accepted;
    int left;
  };
  for (const Case& row : {Case{"rurarud", 1, 0}, Case{"cat", 0, 1}, Case{"background", 0, 1}}) {
    SCOPED_TRACE(row.element);
    // The counters belong to the fixture and would add up over the rows.
    accepted = left = 0;
    askConfirmation();
    harness.advanceSeconds(PAST_ENTRANCE);
    auto& confirmation = popup();
    // The wheel's lower left, clear of the message picture and the mascot in front of it.
    if (std::string(row.element) == "rurarud") {
      harness.tap(confirmation.rurarud()->x() - 400, confirmation.rurarud()->y() + 250);
    }
    if (std::string(row.element) == "cat") harness.tap(confirmation.cat()->x(), confirmation.cat()->y());
    // The lower left corner of the stage, clear of the dialog, so the tap lands on the background.
    if (std::string(row.element) == "background") harness.tap(20, harness.stageHeight() - 20);
    EXPECT_EQ(accepted, row.accepted);
    EXPECT_EQ(left, row.left);
    EXPECT_FALSE(manager->hasPopup());
  }
}

// Covers two ways for old callbacks to leak: a request that arrives while the popup is up, and one
// that arrives after it was closed. Accepting in the first case and leaving in the second must
// both count nothing.
TEST_F(PopupManagerTest, ANewRequestNeverKeepsTheCallbacksOfAnEarlierOne) {
  askConfirmation(true);
  askConfirmation(false, "Messages/message_close");
  harness.advanceSeconds(PAST_ENTRANCE);
  harness.tap(*popup().confirmBtn());
  // Gives what the tap set off time to play out before the popup is asked for again.
  harness.advanceSeconds(PAST_ENTRANCE);
  askConfirmation(false);
  harness.advanceSeconds(PAST_ENTRANCE);
  harness.tap(20, harness.stageHeight() - 20);
  EXPECT_EQ(accepted, 0);
  EXPECT_EQ(left, 0);
  EXPECT_FALSE(manager->hasPopup());
}

TEST_F(PopupManagerTest, TheBackKeyClosesAtOnceEvenWhileThePopupEnters) {
  askConfirmation();
  harness.advanceSeconds(0.5);
  manager->forceCloseOnBackPress();
  EXPECT_FALSE(manager->hasPopup());
  EXPECT_FALSE(popup().visible());
  // Hiding alone is not enough: a running entrance could show the popup again, so it has to be
  // stopped too.
  EXPECT_FALSE(popup().isAnimating());
  harness.advanceSeconds(PAST_ENTRANCE);  // no step of the cut-short entrance comes back
  EXPECT_FALSE(popup().visible());
  // A sum of 0 shows that the back key ran neither the accept nor the exit callback.
  EXPECT_EQ(accepted + left, 0);

  askConfirmation();  // shown again: the whole entrance replays
  EXPECT_TRUE(manager->hasPopup());
  // Right after the new show the picture is at scale 0.2, where its entrance begins, and not at
  // the size it had reached when it was cut short.
  EXPECT_NEAR(popup().copyImage()->scaleX(), 0.2, 1e-9);
  harness.advanceSeconds(PAST_ENTRANCE);
  harness.tap(*popup().confirmBtn());
  EXPECT_EQ(accepted, 1);
}

TEST_F(PopupManagerTest, APictureReplacedWhileTheDialogIsUpStillOpens) {
  askConfirmation();
  harness.advanceSeconds(1.0);  // the first picture has begun to open
  // Kept for the checks below: the second request must put up a different image and take this one
  // off its parent.
  const auto first = popup().copyImage();
  askConfirmation(false);  // the dialog is still entering, so it stays up
  harness.advanceSeconds(PAST_ENTRANCE);
  ASSERT_TRUE(popup().copyImage());
  EXPECT_NE(popup().copyImage(), first);
  EXPECT_EQ(first->parent(), nullptr);
  // The new picture arrived in the middle of the entrance, yet it has to reach full opacity and
  // its final scale like the first one.
  EXPECT_NEAR(popup().copyImage()->alpha(), 1, 1e-6);
  EXPECT_NEAR(popup().copyImage()->scaleX(), popup().copyImageFinScale(), 1e-6);
}

// An unknown name still clears what was shown. The popup loses its parent here, whereas an
// accepted one stays on the layer.
TEST_F(PopupManagerTest, AnUnknownNameOnlyEmptiesTheLayer) {
  askConfirmation();
  PopupRequest unknown;
  unknown.name = "noSuchPopup";
  model->broadcastAction(ModelEvents::POPUPEVENT_SHOW_POPUP, "", unknown);
  EXPECT_EQ(popup().parent(), nullptr);
  EXPECT_FALSE(manager->hasPopup());
}

// Leaves out initialize() on purpose. The request is the same as in the other tests, so the empty
// layer comes from the missing subscription.
TEST(PopupManagerBeforeInitialize, HearsNoRequests) {
  auto model = std::make_shared<OsselModel>();
  auto layer = std::make_shared<Sprite>();
  PopupManagerOsselPortrait manager(model, layer);
  PopupRequest request;
  request.name = CONFIRMATION;
  model->broadcastAction(ModelEvents::POPUPEVENT_SHOW_POPUP, "", request);
  EXPECT_EQ(layer->numChildren(), 0);
  EXPECT_FALSE(manager.hasPopup());
}

}  // namespace
}  // namespace ossel::shelltest
