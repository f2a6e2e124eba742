/*
 * Checks how the popup manager turns broadcast requests into popups on its layer. Each named popup
 * is one object built up front and used again, so many tests look at what a second request changes
 * in a dialog that is entering, fading or already off the layer. The layer's child count and
 * hasPopup() are checked apart, because a closed popup can stay on the layer while hasPopup() is
 * already false. Nothing moves unless the harness clock is advanced, so the seconds given decide
 * which phase of an animation a tap or a request meets.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "PopupFixture.h"
#include "mvc/view/popups/DeleteInfobasePopup.h"
#include "mvc/view/popups/RestoreInfobasePopup.h"
#include "platform/display/RasterPrefetch.h"

namespace ossel::popuptest {
namespace {

constexpr const char* DELETE = PopupManagerOsselPortrait::POPUPNAME_DELETE_INFOBASE;
constexpr const char* RESTORE = PopupManagerOsselPortrait::POPUPNAME_RESTORE_INFOBASE;
constexpr const char* PHOTO_SLIDE = PopupManagerOsselPortrait::POPUPNAME_PHOTOSLIDE;

class PopupManagerTest : public PopupFixture {
 protected:
  // Counts children whether visible or not, so a popup that has closed but was not taken off still
  // counts.
  [[nodiscard]] int popupsOnTheLayer() const { return popupLayer->numChildren(); }
};

TEST_F(PopupManagerTest, EveryPopupIsBuiltHiddenCentredAndOffTheLayer) {
  // The vectors are compared element by element, so the order of the names is part of the check.
  EXPECT_EQ(manager->popupNames(),
            (std::vector<std::string>{PHOTO_SLIDE, PopupManagerOsselPortrait::POPUPNAME_EXPORT_INFOBASE, DELETE, RESTORE,
                                      PopupManagerOsselPortrait::POPUPNAME_IMPORT_INFOBASE, CONFIRMATION,
                                      PopupManagerOsselPortrait::POPUPNAME_IMPORT_INFOBASE_WAITING,
                                      PopupManagerOsselPortrait::POPUPNAME_RATING_PROMPT}));
  for (const auto& name : manager->popupNames()) {
    SCOPED_TRACE(name);
    const auto popup = manager->getPopup(name);
    EXPECT_FALSE(popup->visible());
    EXPECT_EQ(popup->parent(), nullptr);
    EXPECT_EQ(popup->type(), 0);
    EXPECT_DOUBLE_EQ(popup->x(), harness.stageWidth() / 2);
    EXPECT_DOUBLE_EQ(popup->y(), harness.stageHeight() / 2);
  }
  EXPECT_FALSE(manager->hasPopup());
}

TEST_F(PopupManagerTest, TheExitQuestionShowsItsPictureAndOnlyAcceptsOnceItHasEntered) {
  askConfirmation();
  auto& popup = confirmation();
  ASSERT_TRUE(manager->hasPopup());
  EXPECT_EQ(popup.message(), EXIT_QUESTION);
  EXPECT_EQ(popup.copyTextureName(), EXIT_PICTURE);
  ASSERT_TRUE(popup.copyImage());
  EXPECT_EQ(popup.copyImage()->texture(), projectAssets()->getTexture(EXIT_PICTURE));

  // One second is well short of the 2.35 s the confirm button needs to land. The next advance adds
  // 2.6 s, so the second tap comes 3.6 s after the show.
  harness.advanceSeconds(1.0);
  harness.tap(*popup.confirmBtn());  // still entering: ignored
  EXPECT_EQ(accepted, 0);
  EXPECT_TRUE(manager->hasPopup());

  harness.advanceSeconds(PAST_ENTRANCE);
  harness.tap(*popup.confirmBtn());
  EXPECT_EQ(accepted, 1);
  EXPECT_EQ(left, 0);
  EXPECT_FALSE(manager->hasPopup());  // closed, though still on the layer
  EXPECT_EQ(popup.parent(), popupLayer.get());
}

TEST_F(PopupManagerTest, TheDialogsFirstPicturesAreDrawnAheadAtTheDisplaysDensity) {
  // A density no frame of the tests draws at, so nothing was drawn for it before.
  constexpr double DENSITY = 1.75;
  auto& dialog = confirmation();
  const auto wheel = dialog.rurarud()->texture();
  const auto mascot = dialog.cat()->texture();
  // Zero has to be tried first: once the pictures have pixels for 1.75, a call that draws nothing
  // could no longer be told from one that does.
  manager->drawDialogPicturesAhead(0);
  EXPECT_FALSE(wheel->hasPixelsFor(DENSITY) || mascot->hasPixelsFor(DENSITY)) << "an unknown density draws nothing";
  manager->drawDialogPicturesAhead(DENSITY);
  EXPECT_TRUE(wheel->hasPixelsFor(DENSITY));
  EXPECT_TRUE(mascot->hasPixelsFor(DENSITY));
  // The message picture of a request is drawn while the wheel turns in, before it shows.
  RasterPrefetch::instance().setDisplayDensity(DENSITY);
  askConfirmation();
  // The prefetch is one shared instance, so the density is put back to 0 straight after the
  // request and does not reach the tests that follow.
  RasterPrefetch::instance().setDisplayDensity(0);
  EXPECT_TRUE(dialog.copyImage()->texture()->hasPixelsFor(DENSITY));
}

TEST_F(PopupManagerTest, TheWheelAcceptsWhileTheMascotAndTheBackgroundLeave) {
  struct Case {
    const char* element;
    int accepted;
    int left;
  };
  for (const Case& row : {Case{"rurarud", 1, 0}, Case{"cat", 0, 1}, Case{"background", 0, 1}}) {
    SCOPED_TRACE(row.element);
    // The rows share one fixture and one dialog object, so the counters start again at 0 for each
    // row. A tap on the wheel must then give 1 and 0, a tap on the mascot 0 and 1.
    accepted = left = 0;
    askConfirmation();
    harness.advanceSeconds(PAST_ENTRANCE);
    auto& popup = confirmation();
    const std::string element = row.element;
    if (element == "rurarud") harness.tap(onTheWheel(popup));
    if (element == "cat") harness.tap(popup.cat()->x(), popup.cat()->y());
    if (element == "background") harness.tap(onTheBackground());
    EXPECT_EQ(accepted, row.accepted);
    EXPECT_EQ(left, row.left);
    EXPECT_FALSE(manager->hasPopup());
  }
}

// Both ways out are tried. First a request without callbacks replaces one that had them while the
// dialog is up, and confirming must count nothing. Then the closed dialog is asked for again and
// left through the background, which must count nothing either.
TEST_F(PopupManagerTest, ANewRequestNeverKeepsTheCallbacksOfAnEarlierOne) {
  askConfirmation(true);
  askConfirmation(false);
  harness.advanceSeconds(PAST_ENTRANCE);
  harness.tap(*confirmation().confirmBtn());
  // Lets the closing run out, so the next request meets a dialog that is fully closed.
  harness.advanceSeconds(PAST_ENTRANCE);
  askConfirmation(false);
  harness.advanceSeconds(PAST_ENTRANCE);
  harness.tap(onTheBackground());
  EXPECT_EQ(accepted, 0);
  EXPECT_EQ(left, 0);
  EXPECT_FALSE(manager->hasPopup());
}

TEST_F(PopupManagerTest, TwoRequestsInARowLeaveOnePopupOnTheLayerAndTheFirstKeepsItsCallbacks) {
  askConfirmation();
  harness.advanceSeconds(0.5);  // replaced while it enters
  askDelete(DiririzPopup::TYPE_DELETION_JOTS);
  // The confirmation was taken off when the delete dialog came on, so there is one child and not
  // two.
  EXPECT_EQ(popupsOnTheLayer(), 1);
  EXPECT_EQ(popupLayer->getChildAt(0).get(), static_cast<DisplayObject*>(manager->getPopup(DELETE).get()));
  EXPECT_TRUE(manager->hasPopup());

  // The confirmation was neither hidden nor told, and finishes its entrance off the layer.
  auto& first = confirmation();
  EXPECT_EQ(first.parent(), nullptr);
  EXPECT_TRUE(first.visible());
  harness.advanceSeconds(PAST_ENTRANCE);
  EXPECT_FALSE(first.isAnimating());
  ASSERT_TRUE(first.acceptCallback());
  ASSERT_TRUE(first.exitCallback());
  // A dialog off the layer cannot be tapped, so its callback is run by hand. The count going from
  // 0 to 1 shows that it is still the one given with the first request.
  first.acceptCallback()();
  EXPECT_EQ(accepted, 1);

  askConfirmation(false);
  EXPECT_EQ(popupsOnTheLayer(), 1);
  EXPECT_EQ(manager->getPopup(DELETE)->parent(), nullptr);
  // Asking for the same dialog again without callbacks clears the ones it had kept until now.
  EXPECT_FALSE(first.acceptCallback());
}

TEST_F(PopupManagerTest, EachDeleteTypeAsksWithItsOwnWordsAndPicture) {
  struct Case {
    int type;
    const char* kind;
    const char* picture;
  };
  const Case cases[] = {
      {1, "Everything", "Messages/message_delete_everything"}, {5, "Trays", "Messages/message_delete_trays"},
      {6, "SubTtrays", "Messages/message_delete_subtrays"},    {7, "Snippets", "Messages/message_delete_snips"},
      {8, "Jots", "Messages/message_delete_jots"},             {9, "Pixies", "Messages/message_delete_pix"},
      {10, "Domains", "Messages/message_delete_slices"},
  };
  auto& popup = popupNamed(DELETE);
  for (const Case& row : cases) {
    SCOPED_TRACE(row.type);
    // The request carries a type but no message, picture name or callbacks, so the words and the
    // picture checked below follow from the type alone. Type 8, for example, must give a message
    // whose second line is "Jots" and the picture "Messages/message_delete_jots".
    askDelete(row.type);
    EXPECT_EQ(popup.type(), row.type);
    EXPECT_EQ(popup.message(), std::string("Do you really intend to delete all\n") + row.kind +
                                   "\nin your Infobase?\n\nThis is not reversible.");
    EXPECT_EQ(popup.copyTextureName(), row.picture);
    ASSERT_TRUE(popup.copyImage());
    const auto texture = projectAssets()->getTexture(row.picture);
    ASSERT_TRUE(texture) << "the picture is drawn";
    EXPECT_EQ(popup.copyImage()->texture(), texture);
    EXPECT_FALSE(popup.acceptCallback());
    EXPECT_FALSE(popup.exitCallback());
    // The one delete dialog serves all the rows, so it is told to close before the next type is
    // asked for.
    manager->forceCloseOnBackPress();
  }
  // A type that is not a deletion has no word for the question, and the lookup answers null for
  // it. A caller has to check before building text from the result.
  EXPECT_EQ(DeleteInfobasePopup::kindOf(DiririzPopup::TYPE_RESTORE_INFOBASE), nullptr);
  EXPECT_EQ(DeleteInfobasePopup::kindOf(0), nullptr);
}

TEST_F(PopupManagerTest, TheRestoreDialogTakesItsTextAndHangsItsPictureHigher) {
  PopupRequest data;
  data.name = RESTORE;
  data.type = DiririzPopup::TYPE_RESTORE_INFOBASE;
  data.textureName = "Messages/message_kill_all";
  // No message goes with the request, so the text has to be the popup's own, while the picture is
  // the one the request names.
  request(data);
  auto& popup = popupNamed(RESTORE);
  EXPECT_EQ(popup.message(), RestoreInfobasePopup::MESSAGE);
  EXPECT_EQ(popup.copyTextureName(), "Messages/message_kill_all");
  // The extra second gives the picture time to come to rest, since its position is measured next.
  harness.advanceSeconds(PAST_ENTRANCE + 1);
  const auto& picture = *popup.copyImage();
  // A picture 200 high must rest at baseY + 90, as 0.45 * 200 = 90, give or take half a unit.
  EXPECT_NEAR(picture.y(), popup.baseY() + 0.45 * picture.height(), 0.5);
  EXPECT_EQ(popup.confirmBtn()->upState(), projectAssets()->getTexture(DiririzPopup::DELETE_SKIN_UP));
  EXPECT_EQ(popup.confirmBtn()->downState(), projectAssets()->getTexture(DiririzPopup::DELETE_SKIN_DOWN));
  EXPECT_FALSE(popup.sendBtn()->visible());
}

TEST_F(PopupManagerTest, HasPopupIsFalseOnceEveryShownPopupHasClosed) {
  askDelete(DiririzPopup::TYPE_DELETION_JOTS);
  harness.advanceSeconds(PAST_ENTRANCE);
  harness.tap(onTheBackground());  // the delete dialog fades out
  EXPECT_TRUE(popupNamed(DELETE).isAnimating());
  // The fade is over within 0.3 s. The dialog is then hidden but still a child of the layer, so
  // hasPopup() cannot simply count children.
  harness.advanceSeconds(0.3);
  EXPECT_FALSE(popupNamed(DELETE).visible());
  EXPECT_EQ(popupsOnTheLayer(), 1);
  EXPECT_FALSE(manager->hasPopup());
}

TEST_F(PopupManagerTest, ARequestDuringTheFadeShowsTheDialogAnew) {
  askDelete(DiririzPopup::TYPE_DELETION_JOTS);
  harness.advanceSeconds(PAST_ENTRANCE);
  harness.tap(onTheBackground());
  harness.advanceSeconds(0.1);  // half-way through the fade
  askDelete(DiririzPopup::TYPE_DELETION_PIXIE);
  auto& popup = popupNamed(DELETE);
  EXPECT_TRUE(popup.visible());
  EXPECT_TRUE(popup.isAnimating());
  // Runs far past the moment the old fade would have ended. If that fade were still at work it
  // would hide the dialog or leave it partly transparent, so visibility and an alpha of 1 are both
  // checked afterwards.
  harness.advanceSeconds(PAST_ENTRANCE);
  EXPECT_TRUE(popup.visible());
  EXPECT_FALSE(popup.isAnimating());
  EXPECT_DOUBLE_EQ(popup.alpha(), 1);
  EXPECT_EQ(popup.copyTextureName(), "Messages/message_delete_pix");
  EXPECT_TRUE(manager->hasPopup());
}

TEST_F(PopupManagerTest, CloseAllHidesEveryPopupAlsoThoseOffTheLayer) {
  askConfirmation();
  harness.advanceSeconds(PAST_ENTRANCE);
  askDelete(DiririzPopup::TYPE_DELETION_SNIPPETS);  // the confirmation goes off the layer, still visible
  harness.advanceSeconds(PAST_ENTRANCE);
  model->broadcastAction(ModelEvents::POPUPEVENT_CLOSE_ALL_POPUP);
  harness.advanceSeconds(0.3);
  for (const auto& name : manager->popupNames()) EXPECT_FALSE(manager->getPopup(name)->visible()) << name;
  EXPECT_FALSE(manager->hasPopup());
  // Closing by broadcast is no answer to the question: neither the accept nor the exit callback
  // may run.
  EXPECT_EQ(accepted + left, 0);
}

TEST_F(PopupManagerTest, AnUnknownNameOnlyEmptiesTheLayer) {
  askConfirmation();
  PopupRequest unknown;
  unknown.name = "noSuchPopup";
  // The layer is emptied even though the name leads to no popup, so the confirmation is gone and
  // nothing takes its place.
  request(unknown);
  EXPECT_EQ(popupsOnTheLayer(), 0);
  EXPECT_FALSE(manager->hasPopup());
}

TEST_F(PopupManagerTest, APictureReplacedWhileTheDialogIsUpStillOpens) {
  askConfirmation();
  harness.advanceSeconds(1.0);  // the first picture has begun to open
  // Held here because the next request gives the dialog a new picture object, and the test must
  // still be able to see that the old one was taken off.
  const auto first = confirmation().copyImage();
  askConfirmation(false);  // the dialog is still entering, so it stays up
  harness.advanceSeconds(PAST_ENTRANCE + 1);
  const auto& popup = confirmation();
  ASSERT_TRUE(popup.copyImage());
  EXPECT_NE(popup.copyImage(), first);
  EXPECT_EQ(first->parent(), nullptr);
  // The new picture has to run through an opening of its own, up to full alpha and its final
  // scale, although the dialog itself did not enter again.
  EXPECT_NEAR(popup.copyImage()->alpha(), 1, 1e-6);
  EXPECT_NEAR(popup.copyImage()->scaleX(), popup.copyImageFinScale(), 1e-6);
}

// Built without the fixture, whose SetUp() would already have called initialize().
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
}  // namespace ossel::popuptest
