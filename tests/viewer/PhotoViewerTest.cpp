// The photo viewer on the running application: opening, captions, lazy pages,
// pinch, buttons and the ways it closes.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "ViewerAppFixture.h"
#include "pictures/PictureFixtures.h"
#include "mvc/controller/TouchBackPhotoController.h"
#include "mvc/view/components/TouchSheetManager.h"
#include "mvc/view/popups/PhotoSlideButtons.h"
#include "mvc/view/popups/PhotoSlideHeading.h"
#include "mvc/view/popups/PopupRequest.h"
#include <QImage>

#include "platform/display/Button.h"
#include "platform/display/Quad.h"
#include "platform/display/Stage.h"
#include "platform/display/TextField.h"
#include "platform/display/AssetManager.h"
#include "support/PictureChecks.h"
#include "utils/MyResource.h"

namespace ossel::viewertest {
namespace {

class PhotoViewerTest : public ViewerAppFixture {
 protected:
  // The share of the picture's pixels of about the colour 0xRRGGBB.
  static double share(const QImage& image, std::uint32_t rgb) {
    return test::shareIn(image, test::wholeOf(image), 1, 8, [rgb](const QColor& c) { return test::closeTo(c, rgb, 24); });
  }
  // Kitchen (domain 2) with the sub-tray Spices, whose group holds three pictures.
  vODataObject spices() {
    const auto kitchen = addTray("Kitchen", 2);
    const auto sub = addTray("Spices", 2, kitchen.id, kitchen.id);
    OsselConfig::currentTrayName = "Kitchen";
    OsselConfig::currentSubTrayId = sub.id;
    OsselConfig::currentSubTrayName = "Spices";
    return storeGroup(sub, "Kitchen::Spices", writePictures("spice", 3, 1600, 1200));
  }
  int clearLargeCaches() { return log->count(OsselWorker::CLEAR_PIXIE_CACHE, Value(false)); }
};

TEST_F(PhotoViewerTest, TheThirdThumbnailOpensTheViewerAtTheFirstPictureWithBothNames) {
  const auto group = spices();
  ASSERT_EQ(group.pixieObject->maxPictureURL.size(), 3u);
  open(group, 2);
  ASSERT_TRUE(viewer().visible());
  EXPECT_EQ(viewer().parent(), app().popupContainer().get());
  EXPECT_TRUE(popups().hasPopup());
  EXPECT_DOUBLE_EQ(list().verticalScrollPosition(), 0) << "the list opens at its top";
  ASSERT_EQ(pages().size(), 3u);
  EXPECT_EQ(pages()[0]->path(), group.pixieObject->maxPictureURL[0]);
  EXPECT_EQ(pages()[0]->uniqueId(), "Kitchen::Spices-" + std::to_string(group.id) + "-0-0-2");
  EXPECT_EQ(pages()[2]->uniqueId(), "Kitchen::Spices-" + std::to_string(group.id) + "-2-2-2");
  EXPECT_EQ(viewer().trayId(), group.parentId);
  ASSERT_TRUE(viewer().data().has_value());
  EXPECT_EQ(viewer().data()->trayTree, Value::array({"Kitchen", "Spices"}));

  const PhotoSlideHeading& heading = *viewer().heading();
  EXPECT_EQ(viewer().headerList(), (std::vector<std::string>{"Kitchen", "Spices"}));
  EXPECT_EQ(heading.leftText()->text(), "Kitchen");
  EXPECT_EQ(heading.rightText()->text(), "Spices");
  EXPECT_TRUE(heading.rightCaption()->visible());
  EXPECT_EQ(heading.leftTextureName(), "tray_1");
  EXPECT_EQ(heading.rightTextureName(), "tray_light_1");
  EXPECT_NEAR(heading.y(), 50.0 / 1920 * stageHeight(), 1e-9);
  const Rectangle left = heading.leftPicture()->getBounds(nullptr);
  const Rectangle right = heading.rightPicture()->getBounds(nullptr);
  EXPECT_NEAR((left.x + right.x + right.width) / 2, stageWidth() / 2, 1) << "two captions are centred together";

  harness.screenshot("viewer_loading_1080x1920");
  const QImage loading = harness.stage().drawToImage();
  EXPECT_GT(share(loading, OsselILPhoto::BACKDROP_COLOR), 0.5) << "the placeholders cover the screen";

  ASSERT_TRUE(harness.waitUntil([&] { return allNearPagesShown(); }));
  EXPECT_DOUBLE_EQ(pages()[0]->picture()->width(), 1080);
  EXPECT_DOUBLE_EQ(pages()[0]->getPreloaderHeight(), 810);
  EXPECT_DOUBLE_EQ(pages()[1]->y(), 810) << "the next page stands right below the picture";
  harness.advanceSeconds(1.1);
  harness.screenshot("viewer_open_1080x1920");
  const QImage open = harness.stage().drawToImage();
  EXPECT_LT(share(open, OsselILPhoto::BACKDROP_COLOR), 0.1);
  // The exit button's blue ring stands at the bottom right.
  const Button& exit = *viewer().buttons().exit();
  const QColor ring = open.pixelColor(static_cast<int>(exit.x() + exit.width() / 2), static_cast<int>(exit.y() + 6));
  EXPECT_LT(ring.red(), 60);
  EXPECT_GT(ring.blue(), 100);
}

TEST_F(PhotoViewerTest, AGroupOfATopLevelTrayShowsOneCentredCaption) {
  const auto kitchen = addTray("Kitchen", 4);
  OsselConfig::currentTrayName = "Kitchen";
  const auto group = storeGroup(kitchen, "Kitchen", writePictures("one", 1, 1200, 900));
  open(group, 0);
  const PhotoSlideHeading& heading = *viewer().heading();
  EXPECT_FALSE(heading.rightCaption()->visible());
  EXPECT_EQ(heading.leftTextureName(), "tray_3");
  EXPECT_EQ(viewer().data()->trayTree, Value::array({"Kitchen", nullptr}));
  const Rectangle left = heading.leftPicture()->getBounds(nullptr);
  EXPECT_NEAR(left.x + left.width / 2, stageWidth() / 2, 1);
}

// Only pages near the screen hold pictures: at the opening those whose top lies
// within 1.1 stage heights, and after a scroll to the end none of the first.
TEST_F(PhotoViewerTest, ThirtyPicturesLoadOnlyNearTheScreen) {
  const auto tray = addTray("Garage", 8);
  const auto group = storeGroupRow(tray, "Garage", writePictures("car", 30, 1200, 900));
  open(group, 0);
  ASSERT_EQ(pages().size(), 30u);
  ASSERT_TRUE(harness.waitUntil([&] { return allNearPagesShown(); }));
  harness.advanceFrames(3);
  const double lowerLimit = std::floor(1.1 * stageHeight());
  int holding = 0;
  for (const auto& page : pages()) {
    const double top = viewer().pageTop(*page);
    EXPECT_EQ(holdsPicture(*page), top <= lowerLimit) << "page " << page->index() << " at " << top;
    holding += holdsPicture(*page) ? 1 : 0;
  }
  EXPECT_EQ(holding, 3);
  EXPECT_EQ(log->count(OsselWorker::LOAD_PIXIES), 3);

  list().scrollToPosition(0, list().maxVerticalScrollPosition(), 0);
  ASSERT_TRUE(harness.waitUntil([&] { return allNearPagesShown(); }));
  harness.advanceFrames(3);
  for (const auto& page : pages()) {
    const double top = viewer().pageTop(*page);
    if (top + stageHeight() < -0.1 * stageHeight()) {
      EXPECT_FALSE(holdsPicture(*page)) << "page " << page->index();
    }
  }
  EXPECT_FALSE(holdsPicture(*pages()[0]));
  EXPECT_TRUE(holdsPicture(*pages()[29]));
}

// A picture that cannot be read shows the error picture on its own page; the pages
// around it show their pictures and nothing waits for ever.
TEST_F(PhotoViewerTest, APictureThatCannotBeReadShowsTheErrorPictureOnItsPageOnly) {
  const auto tray = addTray("Attic", 7);
  const auto files = writePictures("attic", 3, 1200, 900);
  const auto group = storeGroupRow(tray, "Attic", files);
  std::filesystem::remove(files[1]);
  open(group, 0);
  ASSERT_TRUE(harness.waitUntil([&] { return pages()[1]->hasFailed() && pages()[0]->loaded(); }));
  harness.advanceSeconds(0.5);
  EXPECT_TRUE(pages()[1]->errorPicture()->visible());
  EXPECT_FALSE(pages()[1]->spinner()->visible());
  EXPECT_FALSE(pages()[1]->isStillLoading());
  EXPECT_FALSE(pages()[0]->hasFailed());
  EXPECT_DOUBLE_EQ(pages()[1]->getPreloaderHeight(), stageHeight()) << "no picture fixed its slot";
  const int loads = log->count(OsselWorker::LOAD_PIXIES);
  harness.advanceSeconds(2);
  EXPECT_EQ(log->count(OsselWorker::LOAD_PIXIES), loads) << "the failed page asks no more";

  list().scrollToPosition(0, 500, 0);
  harness.advanceSeconds(1.2);
  harness.screenshot("viewer_failed_page_1080x1920");
  const QImage shot = harness.stage().drawToImage();
  const Point centre = pages()[1]->errorPicture()->localToGlobal({229, 229});
  const QColor pale = shot.pixelColor(static_cast<int>(centre.x) - 160, static_cast<int>(centre.y));
  EXPECT_GT(pale.red(), 200) << "the error picture's pale square";
  EXPECT_GT(share(shot, OsselILPhoto::BACKDROP_COLOR), 0.2) << "on the page's blue backdrop";
}

TEST_F(PhotoViewerTest, ALargePictureShowsHowMuchIsInTheBucketWhileItLoads) {
  const auto tray = addTray("Loft", 9);
  const auto file = picturesFolder() / "panorama.jpg";
  picturetest::writeNoise(file, 2400, 1600);
  open(storeGroupRow(tray, "Loft", {file}), 0);
  std::vector<int> shares;
  bool pictured = false;
  ASSERT_TRUE(harness.waitUntil([&] {
    const std::string text = pages()[0]->progressField()->text();
    const auto suffix = text.find(OsselILPhoto::PROGRESS_SUFFIX);
    if (suffix != std::string::npos && pages()[0]->progressField()->visible()) {
      const int share = std::stoi(text.substr(0, suffix));
      if (shares.empty() || shares.back() != share) shares.push_back(share);
      if (!pictured) harness.screenshot("viewer_in_the_bucket_1080x1920");
      pictured = true;
    }
    return pages()[0]->loaded();
  }));
  ASSERT_FALSE(shares.empty()) << "no share of the picture was shown while it loaded";
  EXPECT_TRUE(std::is_sorted(shares.begin(), shares.end()));
  EXPECT_LT(shares.front(), 100);
}

TEST_F(PhotoViewerTest, APinchLiftsThePageAndADoubleTapOnTheBackdropPutsItBack) {
  const auto group = spices();
  open(group, 0);
  ASSERT_TRUE(harness.waitUntil([&] { return pages()[0]->loaded() && pages()[1]->loaded(); }));
  harness.advanceSeconds(1.1);  // the buttons are up
  OsselILPhoto& page = *pages()[0];
  auto& stage = harness.stage();
  stage.injectTouches({{0, TouchPhase::Began, 440, 400}, {1, TouchPhase::Began, 640, 400}});
  harness.advanceFrames(1);
  EXPECT_EQ(viewer().pinchedPage(), &page);
  EXPECT_TRUE(page.filter() != nullptr) << "the lifted page glows";
  EXPECT_EQ(list().verticalScrollPolicy(), ScrollPolicy::Off);
  EXPECT_EQ(viewer().backdropController().currentPhoto(), &page);
  EXPECT_NEAR(page.y(), (stageHeight() - 810) / 2, 1) << "the page is centred on the stage";
  // The list, the buttons and the heading lie under the backdrop.
  for (const DisplayObject* below : {static_cast<const DisplayObject*>(viewer().buttons().exit().get()),
                                     static_cast<const DisplayObject*>(viewer().heading().get())}) {
    const Rectangle box = below->getBounds(nullptr);
    const DisplayObject* hit = stage.hitTestStage({box.x + box.width / 2, box.y + box.height / 2});
    EXPECT_TRUE(hit == viewer().pinchBackdrop().get() || (hit != nullptr && page.contains(hit)));
  }

  stage.injectTouches({{0, TouchPhase::Moved, 400, 300}, {1, TouchPhase::Moved, 680, 500}});
  harness.advanceFrames(1);
  const TouchSheetManager& sheet = *page.touchSheet();
  const double expectedScale = std::hypot(280, 200) / 200;
  EXPECT_NEAR(sheet.scaleX(), expectedScale, 1e-9);
  EXPECT_NEAR(sheet.rotation(), std::remainder(std::atan2(-200, -280) - std::atan2(0, -200), 2 * std::numbers::pi), 1e-9);
  stage.injectTouches({{0, TouchPhase::Ended, 400, 300}, {1, TouchPhase::Ended, 680, 500}});
  harness.advanceFrames(1);
  harness.screenshot("viewer_zoomed_1080x1920");

  // A double tap on the backdrop, away from the picture, undoes the zoom in 0.25 s.
  harness.advanceSeconds(1);
  harness.stageHarness().doubleTap(540, 60);
  harness.advanceSeconds(0.1);
  EXPECT_EQ(viewer().pinchedPage(), &page);
  harness.advanceSeconds(0.2);
  EXPECT_EQ(viewer().pinchedPage(), nullptr);
  EXPECT_DOUBLE_EQ(sheet.scaleX(), 1);
  EXPECT_DOUBLE_EQ(sheet.rotation(), 0);
  EXPECT_DOUBLE_EQ(sheet.x(), 0);
  EXPECT_EQ(page.filter(), nullptr);
  EXPECT_EQ(page.parent(), list().content().get());
  EXPECT_DOUBLE_EQ(page.y(), 0);
  EXPECT_EQ(list().verticalScrollPolicy(), ScrollPolicy::On);
  EXPECT_FALSE(viewer().pinchBackdrop()->parent()->visible());
}

TEST_F(PhotoViewerTest, TheBackKeyDuringAPinchClosesAndTheViewerOpensCleanAgain) {
  const auto group = spices();
  open(group, 0);
  ASSERT_TRUE(harness.waitUntil([&] { return pages()[0]->loaded(); }));
  harness.stage().injectTouches({{0, TouchPhase::Began, 440, 400}, {1, TouchPhase::Began, 640, 400}});
  harness.advanceFrames(1);
  ASSERT_NE(viewer().pinchedPage(), nullptr);
  EXPECT_TRUE(harness.back());
  harness.stage().injectTouches({{0, TouchPhase::Ended, 440, 400}, {1, TouchPhase::Ended, 640, 400}});
  EXPECT_FALSE(viewer().visible());
  EXPECT_FALSE(popups().hasPopup());
  EXPECT_TRUE(pages().empty());
  EXPECT_EQ(viewer().pinchedPage(), nullptr);

  open(group, 0);
  EXPECT_EQ(list().verticalScrollPolicy(), ScrollPolicy::On);
  EXPECT_FALSE(viewer().pinchBackdrop()->parent()->visible());
  EXPECT_EQ(pages().size(), 3u);
}

// A left swipe longer than the swipe distance slides the viewer out (0.2 s) and closes
// it (0.25 s); the large-picture cache is emptied once and the buttons' timer is gone.
TEST_F(PhotoViewerTest, ALeftSwipeClosesTheViewerInUnderHalfASecond) {
  const auto group = spices();
  open(group, 0);
  ASSERT_TRUE(harness.waitUntil([&] { return pages()[0]->loaded(); }));
  const double maxMove = std::floor(0.625 * stageWidth());
  const double y = 600;

  harness.stageHarness().drag({900, y}, {900 - (maxMove - 1), y}, 6);
  harness.advanceSeconds(0.5);
  EXPECT_TRUE(viewer().visible()) << "a shorter swipe does nothing";
  EXPECT_FALSE(viewer().isClosed());

  const int before = clearLargeCaches();
  harness.stageHarness().drag({1000, y}, {1000 - (maxMove + 1), y}, 6, false);
  EXPECT_TRUE(viewer().inTransition());
  harness.stage().injectTouch(0, TouchPhase::Ended, 1000 - (maxMove + 1), y);
  harness.advanceSeconds(0.4);
  EXPECT_TRUE(viewer().visible());
  harness.advanceSeconds(0.1);
  harness.pump();
  EXPECT_FALSE(viewer().visible());
  EXPECT_TRUE(viewer().isClosed());
  EXPECT_TRUE(pages().empty());
  EXPECT_DOUBLE_EQ(viewer().x(), stageWidth() / 2);
  ASSERT_TRUE(harness.waitUntil([&] { return clearLargeCaches() == before + 1; }));
  EXPECT_FALSE(viewer().buttons().hasHideTimer());
  const double exitY = viewer().buttons().exit()->y();
  harness.advanceSeconds(8);
  EXPECT_DOUBLE_EQ(viewer().buttons().exit()->y(), exitY) << "the buttons' timer does not fire after the close";
  EXPECT_EQ(clearLargeCaches(), before + 1);
}

TEST_F(PhotoViewerTest, TheButtonsSlideAwayAfterFiveSecondsAndComeBackOnATouch) {
  const auto group = spices();
  open(group, 0);
  PhotoSlideButtons& buttons = viewer().buttons();
  const Button& camera = *buttons.camera();
  harness.advanceSeconds(1.1);
  EXPECT_NEAR(camera.y(), PhotoSlideButtons::shownTop(camera), 0.5);
  EXPECT_TRUE(buttons.hasHideTimer());
  harness.advanceSeconds(4.8);
  EXPECT_NEAR(camera.y(), PhotoSlideButtons::shownTop(camera), 0.5) << "still up before five seconds";
  harness.advanceSeconds(2.4);
  EXPECT_NEAR(camera.y(), PhotoSlideButtons::hiddenTop(camera), 0.5);
  EXPECT_NEAR(camera.alpha(), 0, 1e-6);

  harness.tap(540, 900);  // on the list
  harness.advanceSeconds(1.1);
  EXPECT_NEAR(camera.y(), PhotoSlideButtons::shownTop(camera), 0.5);

  // In the background the application's clock stands still, and the timer with it.
  harness.deactivate();
  harness.advanceSeconds(10);
  harness.activate();
  harness.advanceFrames(2);
  EXPECT_NEAR(camera.y(), PhotoSlideButtons::shownTop(camera), 0.5);
}

// Another popup takes the viewer's place: its timer stops, its pages let their
// pictures go and ask for none until the viewer is shown again.
TEST_F(PhotoViewerTest, AViewerThatAnotherPopupReplacesLetsGoOfItsPictures) {
  const auto group = spices();
  open(group, 0);
  ASSERT_TRUE(harness.waitUntil([&] { return allNearPagesShown(); }));
  PopupRequest message;
  message.name = PopupManagerOsselPortrait::POPUPNAME_UNIVERSAL_CONFIRMATION;
  message.textureName = "Messages/message_file_unsupported";
  model().broadcastAction(ModelEvents::POPUPEVENT_SHOW_POPUP, "Sorry", message);
  harness.advanceFrames(2);
  EXPECT_EQ(viewer().parent(), nullptr);
  EXPECT_TRUE(viewer().isPaused());
  EXPECT_FALSE(viewer().buttons().hasHideTimer());
  for (const auto& page : pages()) EXPECT_FALSE(holdsPicture(*page)) << page->index();
  const int loads = log->count(OsselWorker::LOAD_PIXIES);
  harness.advanceSeconds(8);
  EXPECT_EQ(log->count(OsselWorker::LOAD_PIXIES), loads);

  open(group, 0);
  EXPECT_FALSE(viewer().isPaused());
  ASSERT_TRUE(harness.waitUntil([&] { return pages()[0]->loaded(); }));
}

TEST_F(PhotoViewerTest, AShowAskedForWhileTheViewerClosesFollowsTheClose) {
  const auto group = spices();
  open(group, 0);
  model().broadcastAction(ModelEvents::POPUPEVENT_CLOSE_ALL_POPUP);
  harness.advanceFrames(3);
  ASSERT_TRUE(viewer().isAnimating());
  open(group, 1);
  EXPECT_TRUE(viewer().hasPendingShow());
  harness.advanceSeconds(0.3);
  EXPECT_TRUE(viewer().visible());
  EXPECT_FALSE(viewer().isClosed());
  EXPECT_DOUBLE_EQ(viewer().scaleX(), 1);
  EXPECT_EQ(pages().size(), 3u);
  ASSERT_TRUE(harness.waitUntil([&] { return pages()[0]->loaded(); }));
}

TEST_F(PhotoViewerTest, TheExitButtonAndTheHeadingCloseTheViewerOnce) {
  const auto group = spices();
  for (const bool heading : {false, true}) {
    SCOPED_TRACE(heading ? "heading" : "exit button");
    open(group, 0);
    harness.advanceSeconds(1.1);
    const int before = clearLargeCaches();
    const Point at = StageHarness::centerOf(heading ? static_cast<DisplayObject&>(*viewer().heading()->leftCaption())
                                                    : static_cast<DisplayObject&>(*viewer().buttons().exit()));
    harness.stageHarness().drag(at, {at.x + 10, at.y - 5}, 3);
    harness.advanceSeconds(0.5);
    EXPECT_FALSE(viewer().visible());
    ASSERT_TRUE(harness.waitUntil([&] { return clearLargeCaches() == before + 1; }));
    harness.advanceSeconds(0.5);
    EXPECT_EQ(clearLargeCaches(), before + 1);
  }
}

TEST_F(PhotoViewerTest, ClosingAllPopupsWhileTheViewerIsClosedEmptiesTheCacheOnce) {
  const int before = clearLargeCaches();
  model().broadcastAction(ModelEvents::POPUPEVENT_CLOSE_ALL_POPUP);
  harness.advanceSeconds(0.5);
  ASSERT_TRUE(harness.waitUntil([&] { return clearLargeCaches() == before + 1; }));
  EXPECT_TRUE(pages().empty());
  EXPECT_FALSE(viewer().visible());
}

}  // namespace
}  // namespace ossel::viewertest
