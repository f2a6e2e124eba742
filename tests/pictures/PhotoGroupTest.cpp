/*
 * Checks photo groups from four sides at once: the views on the stage, what the tray was told, the
 * rows in the database and the files on disk. A pick returns before its picture is stored, so a
 * test first waits for the placeholder or for allShown() and then looks. The sizes used throughout
 * are 458 for a lone medium picture and 229 for small ones, two of which fill a row. Each test has
 * its own storage folder and worker. Tests that need a later stage pick pictures through
 * pickAndWait first.
 */
#include <gtest/gtest.h>

#include "PhotoGroupFixture.h"
#include "support/PictureChecks.h"
#include "featuremodule/TutorialRequest.h"
#include "mvc/controller/OsselThumbnailLoaderController.h"
#include "mvc/model/voPhotoObject.h"
#include "mvc/view/popups/UniversalConfirmationPopup.h"
#include "platform/display/Image.h"
#include "platform/display/Stage.h"
#include "platform/display/Texture.h"

namespace ossel::picturetest {
namespace {

using Shown = OsselThumbnailLoader::Shown;

class PhotoGroupTest : public PhotoGroupFixture {
 protected:
  // Dereferences the group, so while there may be none a waiting predicate has to test tray.group
  // first. The reference follows the group's own list as pictures come and go.
  const std::vector<std::shared_ptr<OsselThumbnailLoader>>& views() const { return tray.group->loaders(); }

  // A left swipe across the view, far enough to delete on any thumbnail.
  void swipeLeft(const OsselThumbnailLoader& view) {
    const Point centre = StageHarness::centerOf(view);
    harness.drag(centre, {centre.x - 320, centre.y}, 8);
  }

  std::string textureOf(const OsselThumbnailLoader& view) const {
    const auto expected = [&](const char* name) { return MyResource::assetStore()->getTexture(name); };
    for (const char* name : {OsselConfig::THUMB_DEFAULT_MEDIUM, OsselConfig::THUMB_DEFAULT_SMALL,
                             OsselConfig::IMAGE_DEFAULT_MEDIUM_ERROR, OsselConfig::IMAGE_DEFAULT_SMALL_ERROR}) {
      if (view.picture() && view.picture()->texture() == expected(name)) return name;
    }
    return "";
  }
};

TEST_F(PhotoGroupTest, TheFirstPictureShowsAMediumPlaceholderThenItsThumbnail) {
  pick(picture("holiday.png", 1000, 500));
  // This wait ends with the placeholder, before the thumbnail is there, which is the only moment
  // at which the checks up to the screenshot hold.
  ASSERT_TRUE(waitFor([&] { return tray.group && !views().empty(); }));
  ASSERT_EQ(views().size(), 1u);
  const auto& view = *views()[0];
  EXPECT_EQ(textureOf(view), OsselConfig::THUMB_DEFAULT_MEDIUM);
  EXPECT_DOUBLE_EQ(view.width(), 458);
  EXPECT_TRUE(view.spinner()->visible());
  EXPECT_EQ(tray.heightReports.back(), 458);
  harness.screenshot("photos_placeholder");

  ASSERT_TRUE(waitFor([&] { return allShown(); }));
  EXPECT_EQ(view.typeSize(), OsselConfig::INDEX_PHOTO_MEDIUM);
  EXPECT_EQ(view.picture()->texture()->nativeWidth(), 458);
  EXPECT_FALSE(view.spinner()->visible());
  // The id is made of the group's name, its row id, the picture's place counted from 1 and the
  // thumbnail's file name. A medium view uses the large thumbnail; the small views in the next
  // test use the small one.
  EXPECT_EQ(view.uniqueId(), "Kitchen-" + std::to_string(tray.group->data()->id) + "-1-holiday_largeThumb.png");
  EXPECT_EQ(count(ModelEvents::LOADER_DATA_UPDATE), 1);
  EXPECT_TRUE(tray.stored);
  const auto rows = photoGroupRows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].parentId, tray.trayId);
  EXPECT_EQ(rows[0].pixieObject->smallThumbnailURL.size(), 1u);
  harness.screenshot("photos_one_picture");
  // The group starts at (311, 240). (312, 241) is therefore in its border, and (330, 300), 19 to
  // the right and 60 down, is in the red half, which ends near 311 + 229 = 540.
  const QImage shot = harness.stage().drawToImage();
  EXPECT_TRUE(isWhite(shot.pixel(312, 241)));  // the frame
  EXPECT_TRUE(isRed(shot.pixel(330, 300)));    // the picture
}

TEST_F(PhotoGroupTest, MorePicturesSitTwoARowInTheSmallSize) {
  pickAndWait(scene("a.png", 200));
  pick(scene("b.png", 20, 600, 800));
  // Sizes are checked as soon as the second view exists: the first picture shrinks for the
  // placeholder and does not wait for the new thumbnail.
  ASSERT_TRUE(waitFor([&] { return views().size() == 2; }));
  EXPECT_EQ(tray.heightReports.back(), 0);  // the second fills the first row
  EXPECT_EQ(views()[0]->typeSize(), OsselConfig::INDEX_PHOTO_SMALL);
  ASSERT_TRUE(waitFor([&] { return allShown(); }));
  EXPECT_EQ(views()[0]->x(), 0);
  EXPECT_EQ(views()[1]->x(), 229);
  EXPECT_EQ(views()[1]->y(), 0);
  EXPECT_EQ(tray.group->getBgHeight(), 229);
  harness.screenshot("photos_two_pictures");

  shoot(scene("c.png", 300));  // the third from the camera
  ASSERT_TRUE(waitFor([&] { return views().size() == 3; }));
  // The report holds what the new row adds, 229, while getBgHeight below gives the whole height,
  // 458 for two rows.
  EXPECT_EQ(tray.heightReports.back(), 229);  // a new row
  ASSERT_TRUE(waitFor([&] { return allShown(); }));
  EXPECT_EQ(tray.group->getBgHeight(), 458);
  harness.screenshot("photos_three_pictures");
  // The empty fourth cell shows what lies behind the group, not a white square.
  const QImage three = harness.stage().drawToImage();
  // 114 is about half of 229, so this is the middle of the empty cell: 311 + 229 + 114 = 654
  // across and 240 + 229 + 114 = 583 down. The colour is that of the fixture's backdrop.
  EXPECT_TRUE(test::Picture::near(three.pixelColor(311 + 229 + 114, 240 + 229 + 114), 0xDCE5EF))
      << three.pixelColor(311 + 229 + 114, 240 + 229 + 114).name().toStdString();
  pickAndWait(picture("d.png", 500, 500));
  pickAndWait(scene("e.png", 120, 500, 500));
  ASSERT_EQ(views().size(), 5u);
  // Index 4 is the first cell of the third row: x is 0, y is 2 * 229 = 458, and three rows make
  // 687.
  EXPECT_EQ(views()[4]->x(), 0);
  EXPECT_EQ(views()[4]->y(), 458);
  EXPECT_EQ(tray.group->getBgHeight(), 687);
  EXPECT_TRUE(views()[2]->uniqueId().ends_with("-3-c_smallThumb.png")) << views()[2]->uniqueId();
  EXPECT_EQ(photoGroupRows().at(0).pixieObject->maxPictureURL.size(), 5u);
  harness.screenshot("photos_five_pictures");
  const QImage shot = harness.stage().drawToImage();
  // The fourth cell begins at (540, 469). 200 to the right is past its middle at 114, so the pixel
  // falls in the blue half.
  EXPECT_TRUE(isBlue(shot.pixel(311 + 229 + 200, 240 + 229 + 100)));  // the fourth picture's right half
}

// The file holds real PNG data, so it is its name that gets it refused. The next test turns this
// round, with a good name and content that is no picture.
TEST_F(PhotoGroupTest, ARefusedFileTakesItsPlaceholderAwayAndTheNextPickWorks) {
  pickAndWait(picture("first.png"));
  const auto refused = picturesFolder() / "x.gif.txt";
  writeHalves(refused, 40, 40, "PNG");
  pick(MediaFile::fromPath(refused));
  ASSERT_TRUE(waitFor([&] { return !popupMessages.empty(); }));
  EXPECT_EQ(popupMessages.back(),
            "Sorry, \"x.gif.txt\" is not supported by Ossel.\nPlease upload another\nfile format.\n\nThanks");
  EXPECT_EQ(views().size(), 1u);
  EXPECT_EQ(views()[0]->typeSize(), OsselConfig::INDEX_PHOTO_MEDIUM);  // the lone picture is medium again
  // One update came from the first picture and one from the refused file, so a refusal ends a
  // request just as a success does.
  EXPECT_EQ(count(ModelEvents::LOADER_DATA_UPDATE), 2);  // the tray layer may ask again
  harness.advanceSeconds(3);
  // The cast to a reference throws if another popup type comes back, which fails the test.
  const auto& message = dynamic_cast<UniversalConfirmationPopup&>(
      *popups->getPopup(PopupManagerOsselPortrait::POPUPNAME_UNIVERSAL_CONFIRMATION));
  ASSERT_TRUE(popups->hasPopup());
  EXPECT_EQ(message.copyImage()->texture(), MyResource::assetStore()->getTexture(PixieStoreRequest::UNSUPPORTED_TEXTURE));
  harness.screenshot("photos_unsupported_message");
  popups->forceCloseOnBackPress();

  pickAndWait(picture("second.png"));
  // Two and not three: the refused file left neither a view nor an entry in the stored lists.
  EXPECT_EQ(views().size(), 2u);
  EXPECT_EQ(photoGroupRows().at(0).pixieObject->maxPictureURL.size(), 2u);
}

TEST_F(PhotoGroupTest, ARefusedFirstPictureLeavesTheTrayWithoutAGroup) {
  const auto refused = picturesFolder() / "notes.png";
  writeBytes(refused, "no pixels in here");
  pick(MediaFile::fromPath(refused));
  ASSERT_TRUE(waitFor([&] { return tray.deleteReports == 1; }));
  EXPECT_EQ(tray.group, nullptr);
  EXPECT_EQ(count(ModelEvents::LOADER_DATA_UPDATE), 1);
  EXPECT_TRUE(photoGroupRows().empty());
  EXPECT_TRUE(FileSystem::listFolder(folders.images).empty());
}

TEST_F(PhotoGroupTest, SwipingEveryPictureAwayDeletesItsThumbnailsAndThenTheGroup) {
  pickAndWait(picture("p1.png"));
  pickAndWait(picture("p2.png"));
  const auto group = tray.group;
  // Each picture has a small and a large thumbnail, so two pictures make four files and one delete
  // leaves two.
  ASSERT_EQ(FileSystem::listFolder(folders.images).size(), 4u);
  swipeLeft(*views()[0]);
  ASSERT_TRUE(waitFor([&] { return views().size() == 1; }));
  EXPECT_EQ(group->data()->pixieObject->maxPictureURL,
            std::vector<std::string>{FileSystem::pathToUrl(picturesFolder() / "p2.png")});
  // The remaining picture moves from the second column at 229 to the first.
  EXPECT_EQ(views()[0]->x(), 0);
  ASSERT_TRUE(waitFor([&] { return FileSystem::listFolder(folders.images).size() == 2; }));
  EXPECT_TRUE(std::filesystem::exists(folders.images / "p2_smallThumb.png"));
  EXPECT_TRUE(std::filesystem::exists(picturesFolder() / "p1.png"));  // the picture itself stays
  EXPECT_EQ(photoGroupRows().at(0).pixieObject->maxPictureURL.size(), 1u);

  swipeLeft(*views()[0]);
  ASSERT_TRUE(waitFor([&] { return tray.deleteReports == 1; }));
  // The group reports its delete before the row is sure to be gone, so this is a second wait. Its
  // predicate asks the worker on each try, which runs one waitFor inside another.
  ASSERT_TRUE(waitFor([&] { return photoGroupRows().empty(); }));
  EXPECT_TRUE(group->loaders().empty());
}

// The swipe begins the delete, the worker's refusal undoes it: the view returns to its place, and
// neither the lists nor the four thumbnail files change.
TEST_F(PhotoGroupTest, ADeleteTheWorkerRefusesKeepsThePicture) {
  pickAndWait(picture("keep1.png"));
  pickAndWait(picture("keep2.png"));
  // The row goes behind the group's back: the worker cannot store the delete.
  dataQuery(ModelEvents::DATA_REQUEST_DELETE_UNIT, MessageCodec::toByteArray(tray.group->data()->toValue()));
  swipeLeft(*views()[1]);
  // The view is back when its controller has left the transition and it stands opaque in the
  // second column, at x 229.
  ASSERT_TRUE(waitFor([&] {
    const auto* controller = views()[1]->loaderController();
    return !controller->inTransition() && views()[1]->x() == 229 && views()[1]->alpha() == 1;
  }));
  EXPECT_EQ(views().size(), 2u);
  EXPECT_EQ(tray.group->data()->pixieObject->maxPictureURL.size(), 2u);
  EXPECT_EQ(FileSystem::listFolder(folders.images).size(), 4u);
}

TEST_F(PhotoGroupTest, TapsOpenTheViewerAtTheTappedPictureAndShortMovesAreTaps) {
  for (const char* name : {"t1.png", "t2.png", "t3.png"}) pickAndWait(picture(name));
  std::vector<voPhotoObject> requests;
  // The fixture's recorder drops the data, so this second listener reads it. any_cast on a pointer
  // gives null for another type, so popups that carry something else are passed over.
  model->signal().add([&](const std::string& action, const std::string&, const std::any& data) {
    if (const auto* request = std::any_cast<voPhotoObject>(&data); action == ModelEvents::POPUPEVENT_SHOW_POPUP && request) {
      requests.push_back(*request);
    }
  });
  harness.tap(*views()[2]);
  popups->forceCloseOnBackPress();  // the viewer opened over the group
  const Point centre = StageHarness::centerOf(*views()[0]);
  // Of the three gestures, only the tap and this 150 pixel drag ask for the viewer, which makes
  // the two requests below. Pages count from 0, so the third view is page 2.
  harness.drag(centre, {centre.x + 150, centre.y}, 5);  // a short move is a tap
  harness.drag(centre, {centre.x + 250, centre.y}, 5);  // a long one to the right is nothing
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].page, 2);
  EXPECT_EQ(requests[0].trayId, tray.trayId);
  EXPECT_EQ(requests[0].name, "popupPhotoSlide");
  EXPECT_EQ(requests[1].page, 0);
  EXPECT_EQ(views()[0]->x(), 0);  // a swipe to the right never moves the view
}

TEST_F(PhotoGroupTest, TheFirstDeleteSwipeShowsTheDeleteHelpInstead) {
  pickAndWait(picture("h1.png"));
  // Turned on only after the picture is stored, so that the swipe is the first thing to meet it.
  OsselConfig::hasTutorial = true;
  std::vector<TutorialRequest> help;
  model->signal().add([&](const std::string& action, const std::string&, const std::any& data) {
    if (const auto* request = std::any_cast<TutorialRequest>(&data); action == ModelEvents::GLOBAL_SHOW_TUTORIAL && request) {
      help.push_back(*request);
    }
  });
  swipeLeft(*views()[0]);
  harness.advanceSeconds(0.5);
  ASSERT_EQ(help.size(), 1u);
  EXPECT_EQ(help[0].id, 12);
  EXPECT_EQ(help[0].texturename, "Help/delete");
  // The help's rectangle is a tenth wider than the medium picture: 1.1 * 458 = 503.8.
  EXPECT_NEAR(help[0].rectangle.width, 1.1 * 458, 0.01);
  EXPECT_EQ(views().size(), 1u);
  EXPECT_EQ(views()[0]->x(), 0);
  // No delete was sent to the worker: the swipe was used up by the help.
  EXPECT_EQ(worker->waitingResults(OsselWorker::DELETE_PIXIES), 0u);
}

TEST_F(PhotoGroupTest, LoadsAreAskedOncePerPathAndClassAndAFailedOneShowsTheErrorPicture) {
  pickAndWait(picture("only.png"));
  auto& view = *views()[0];
  const std::string small = tray.group->data()->pixieObject->smallThumbnailURL[0];
  // The view shows the large thumbnail, so the small path is new to it and the first call asks the
  // worker. The second names the same path and class and must not ask again.
  view.load(small, OsselConfig::INDEX_PHOTO_SMALL);
  view.load(small, OsselConfig::INDEX_PHOTO_SMALL);
  // Read before the loop runs again, so no answer can have lowered the count yet.
  EXPECT_EQ(worker->waitingResults(OsselWorker::LOAD_PIXIES), 1u);
  ASSERT_TRUE(waitFor([&] { return view.shown() == Shown::Thumbnail; }));
  EXPECT_EQ(view.picture()->texture()->nativeWidth(), 229);

  std::vector<std::string> errors;
  view.addEventListener(ComponentEvents::COMPONENT_IMAGE_LOAD_ERROR,
                        [&errors](Event& event) { errors.push_back(event.data().get<std::string>()); });
  // No such file was written, so the worker has to report this load as failed. The URL itself is
  // what the error event carries.
  const std::string missing = FileSystem::pathToUrl(folders.images / "gone_smallThumb.png");
  view.load(missing, OsselConfig::INDEX_PHOTO_SMALL);
  ASSERT_TRUE(waitFor([&] { return view.shown() == Shown::ErrorPicture; }));
  EXPECT_EQ(textureOf(view), OsselConfig::IMAGE_DEFAULT_SMALL_ERROR);
  EXPECT_EQ(errors, std::vector<std::string>{missing});
  // The failed load is remembered like a good one: the same path and class leave nothing waiting.
  view.load(missing, OsselConfig::INDEX_PHOTO_SMALL);  // kept: not asked again
  EXPECT_EQ(worker->waitingResults(OsselWorker::LOAD_PIXIES), 0u);
}

TEST_F(PhotoGroupTest, AfterARestartTheGroupShowsTheSamePictures) {
  pickAndWait(picture("r1.png"));
  pickAndWait(picture("r2.png"));
  const std::int32_t id = tray.group->data()->id;
  // The group is taken off the stage, reset and dropped without going back to the pool, so nothing
  // shown before the restart can make the later checks pass.
  tray.group->removeFromParent();
  tray.group->reset();
  tray.group.reset();
  stopWorker();
  startWorker();

  const auto rows = photoGroupRows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].id, id);
  // A stored record goes in this time, so the views come from populateImages and not from
  // placeholders. Two pictures share one row, hence the single report of 229 as the last one.
  tray.takeGroup(std::make_shared<vODataObject>(rows[0]));
  tray.group->populateImages();
  ASSERT_EQ(views().size(), 2u);
  EXPECT_EQ(tray.heightReports.back(), 229);
  ASSERT_TRUE(waitFor([&] { return allShown(); }));
}

}  // namespace
}  // namespace ossel::picturetest

namespace ossel::picturetest {
namespace {

TEST_F(PhotoGroupTest, TheSpotlightCutOutOfAStageSnapshotLeavesTheGroupLit) {
  pickAndWait(scene("s1.png", 200));
  pickAndWait(scene("s2.png", 20));
  Stage& stage = harness.stage();
  const SharedPixels pixels = stage.snapshotPixels();
  // The rectangle is the group's area with a margin of 20 on each side: 311 - 20 = 291 and 240 -
  // 20 = 220, with 458 + 40 = 498 and 229 + 40 = 269 for the size.
  const Value request{{"appWidth", 1080},
                      {"appHeight", 1920},
                      {"centerPt", {{"x", 540}, {"y", 1093}}},
                      {"sliceWidth", 476},
                      {"sliceHeight", 200},
                      {"data", {{"source", "newPixieTutorialStorage"}, {"id", 5},
                                {"rectangle", {{"x", 291}, {"y", 220}, {"width", 498}, {"height", 269}}}}}};
  std::optional<Value> reply;
  std::vector<std::shared_ptr<Texture>> pictures;
  worker->command(
      OsselWorker::GET_IMAGE_SHOT, nullptr,
      [&](const Value& values) {
        reply = values;
        // Element 0 is the encoded answer, so the pictures start at 1. One that cannot be read is
        // skipped, and the check for two pictures then fails.
        for (std::size_t index = 1; index < values.size(); ++index) {
          if (const auto picture = SharedPixels::fromMessageValue(values[index])) {
            pictures.push_back(Texture::fromSharedPixels(*picture));
          }
        }
      },
      MessageCodec::toByteArray(request), pixels.width(), pixels.height(), pixels.toMessageValue());
  ASSERT_TRUE(waitFor([&] { return reply.has_value(); }));
  const auto shot = MessageCodec::fromByteArray((*reply)[0]);
  ASSERT_TRUE(shot);
  // This is the middle of the rectangle's lower edge: 291 + 498 / 2 = 540 and 220 + 269 = 489.
  EXPECT_EQ((*shot)["data"]["toolTipPoint"], (Value{{"x", 540.0}, {"y", 489.0}}));
  ASSERT_EQ(pictures.size(), 2u);
  // Laid over the live stage, the second picture must leave the group's border white, so it has to
  // be clear there. Elsewhere it darkens: black at 0.72 would leave about 62 of the backdrop's red
  // of 220, under the limit of 80.
  auto layer = std::make_shared<Image>(pictures[1]);
  layer->setAlpha(0.72);
  stage.addChild(layer);
  harness.advanceFrames(1);
  harness.screenshot("photos_spotlight_cutout");
  const QImage overlay = stage.drawToImage();
  EXPECT_TRUE(isWhite(overlay.pixel(312, 241)));           // the lit group's frame
  EXPECT_LT(qRed(overlay.pixel(900, 1500)), 80);            // the dimmed stage around it
  // (400, 300) lies inside the rectangle, which runs from 291 to 789 across and from 220 to 489
  // down, so the first picture must be fully transparent there.
  EXPECT_EQ(pictures[0]->toImage().pixelColor(400, 300).alpha(), 0);
}

}  // namespace
}  // namespace ossel::picturetest

namespace ossel::picturetest {
namespace {

TEST_F(PhotoGroupTest, TheStandInPicturesOfAThumbnailKeepTheFrameLook) {
  double y = 80;
  for (const char* name : {OsselConfig::THUMB_DEFAULT_MEDIUM, OsselConfig::IMAGE_DEFAULT_MEDIUM_ERROR}) {
    auto image = MyResource::getInstance().getImage(name);
    image->setPosition(60, y);
    harness.stage().addChild(image);
    // The step of 520 is larger than the medium size of 458, so the pictures do not overlap; the
    // small ones, 229 high, step by 300.
    y += 520;
  }
  y = 80;
  for (const char* name : {OsselConfig::THUMB_DEFAULT_SMALL, OsselConfig::IMAGE_DEFAULT_SMALL_ERROR,
                           OsselConfig::LOADER_ROTATING_SMALL}) {
    auto image = MyResource::getInstance().getImage(name);
    image->setPosition(640, y);
    harness.stage().addChild(image);
    y += 300;
  }
  harness.advanceFrames(1);
  harness.screenshot("photos_thumbnail_pictures");
  const QImage sheet = harness.stage().drawToImage();
  EXPECT_TRUE(isWhite(sheet.pixel(61, 81)));                     // the frame of the placeholder
  EXPECT_FALSE(isWhite(sheet.pixel(70, 90)));                    // its inside
  // The spinner is the third in its column, at y = 80 + 2 * 300 = 680. The pixel on its dot is
  // compared with one near its corner, so the check needs no fixed colour.
  EXPECT_NE(sheet.pixel(640 + 36, 680 + 12), sheet.pixel(640 + 2, 680 + 2));  // the spinner's top dot
}

}  // namespace
}  // namespace ossel::picturetest
