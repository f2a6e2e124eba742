// Adding pictures in the photo viewer, on a stage with the real worker, the scripted
// gallery, the popup manager and a tray stand-in that stores the pictures picked for
// its tray, as a tray's add flow does.
#include <gtest/gtest.h>

#include "mvc/controller/PhotoSlideAddFlow.h"
#include "mvc/view/components/OsselILPhoto.h"
#include "mvc/view/popups/PhotoSlideButtons.h"
#include "mvc/view/popups/PhotoSlidePopup.h"
#include "mvc/view/popups/UniversalConfirmationPopup.h"
#include "pictures/PhotoGroupFixture.h"
#include "platform/display/Button.h"
#include "platform/display/Image.h"
#include "platform/ui/ScrollContainer.h"

namespace ossel::picturetest {
namespace {

class PhotoViewerAddTest : public PhotoGroupFixture {
 protected:
  void SetUp() override {
    PhotoGroupFixture::SetUp();
    // The root application's frame step reaches the viewer through the manager.
    harness.stage().addEventListener(Event::ENTER_FRAME, [this](Event&) {
      if (popups) popups->onUpdate();
    });
  }

  PhotoSlidePopup& viewer() { return *popups->slideShowPopup(); }
  const std::vector<std::shared_ptr<OsselILPhoto>>& pages() { return viewer().activeImageLoaders(); }

  // A tap on the group's thumbnail at `index` opens the viewer; its buttons come up.
  void openFromThumbnail(std::size_t index) {
    harness.tap(*tray.group->loaders().at(index));
    ASSERT_TRUE(viewer().visible());
    harness.advanceSeconds(1.1);
  }
  bool pagesShown() {
    for (const auto& page : pages()) {
      if (!page->loaded()) return false;
    }
    return !pages().empty();
  }
  // The gallery button, as a user taps it, with the picker's answer queued first.
  void pickInViewer(const std::optional<MediaFile>& file) {
    if (file) {
      gallery->queuePick(*file);
    } else {
      gallery->queueCancel();
    }
    harness.tap(*viewer().buttons().gallery());
  }
  int stores() const { return count(ModelEvents::PIXIE_STORE_STARTED); }
  static int occurrences(const vODataObject& row, const std::string& url) {
    const auto& urls = row.pixieObject->maxPictureURL;
    return static_cast<int>(std::count(urls.begin(), urls.end(), url));
  }
  vODataObject storedGroup() { return photoGroupRows().at(0); }
};

// The tray that owns the group takes the picked picture too and stores it; the
// viewer follows that store instead of making a second one.
TEST_F(PhotoViewerAddTest, APickInTheViewerIsStoredOnceAndShownOnItsPageAndInTheGrid) {
  pickAndWait(scene("a.png", 20));
  pickAndWait(scene("b.png", 200));
  openFromThumbnail(1);
  ASSERT_TRUE(waitFor([&] { return pagesShown(); }));
  const int before = stores();

  const MediaFile added = scene("added.png", 90, 1200, 900);
  pickInViewer(added);
  ASSERT_EQ(pages().size(), 3u) << "a placeholder page for the picture on its way";
  EXPECT_TRUE(pages()[2]->hasDefaults());
  ASSERT_TRUE(waitFor([&] { return pages()[2]->loaded(); }));
  EXPECT_EQ(pages()[2]->path(), added.url);
  EXPECT_EQ(pages()[2]->savedPath(), added.url);
  EXPECT_EQ(pages()[2]->uniqueId(), "Kitchen-" + std::to_string(tray.group->data()->id) + "-2-3-2");
  EXPECT_EQ(stores() - before, 1) << "one store for the picture";
  EXPECT_EQ(count(ModelEvents::PIXIE_UPDATE), 1);
  ASSERT_TRUE(waitFor([&] { return allShown(); }));
  EXPECT_EQ(tray.group->loaders().size(), 3u) << "the grid gained one thumbnail";
  EXPECT_EQ(occurrences(storedGroup(), added.url), 1);
  EXPECT_EQ(viewer().record()->pixieObject->maxPictureURL.size(), 3u);
  EXPECT_EQ(viewer().addFlow().pendingCount(), 0u);
}

// Without a tray flow for the owning tray the viewer has the picture stored itself.
TEST_F(PhotoViewerAddTest, APickIsStoredWhenNoTrayShowsTheGroup) {
  pickAndWait(scene("kitchen.png", 30));
  // A group of another tray, which nobody shows.
  const MediaFile kept = scene("kept.png", 120);
  vODataObject garden;
  garden.typeId = 3;
  garden.domainId = 2;
  garden.parentId = insertTray("Garden");
  garden.region = garden.parentId;
  garden.name = "Garden";
  garden.isEnabled = true;
  garden.pixieObject = std::make_shared<PixieObject>();
  garden.pixieObject->smallThumbnailURL = {kept.url};
  garden.pixieObject->largeThumbnailURL = {kept.url};
  garden.pixieObject->maxPictureURL = {kept.url};
  const Value answer = dataQuery(ModelEvents::DATA_REQUEST_ADD_UNIT, MessageCodec::toByteArray(garden.toValue()));
  const auto decoded = answer.is_array() && !answer.empty() ? MessageCodec::fromByteArray(answer[0]) : std::nullopt;
  ASSERT_TRUE(decoded.has_value());
  garden = vODataObject::fromValue(*decoded);
  voPhotoObject request;
  request.vo = garden;
  request.name = voPhotoObject::POPUP_PHOTO_SLIDE;
  request.page = 0;
  request.trayId = garden.parentId;
  model->broadcastAction(ModelEvents::POPUPEVENT_SHOW_POPUP, "", request);
  harness.advanceSeconds(1.1);
  ASSERT_EQ(pages().size(), 1u);
  const int before = stores();

  const MediaFile added = scene("garden.png", 150);
  pickInViewer(added);
  ASSERT_TRUE(waitFor([&] { return pages().size() == 2 && pages()[1]->loaded(); }));
  EXPECT_EQ(stores() - before, 1);
  EXPECT_EQ(tray.group->loaders().size(), 1u) << "the Kitchen tray took nothing";
  for (const auto& row : photoGroupRows()) {
    if (row.id != garden.id) continue;
    EXPECT_EQ(occurrences(row, added.url), 1);
    EXPECT_EQ(row.pixieObject->maxPictureURL.size(), 2u);
  }
  EXPECT_EQ(viewer().record()->id, garden.id);
}

// A second picture picked while the first is still being stored keeps both, each on
// the page added for it.
TEST_F(PhotoViewerAddTest, TwoQuickPicksKeepBothPicturesEachOnItsOwnPage) {
  pickAndWait(scene("start.png", 10));
  openFromThumbnail(0);
  ASSERT_TRUE(waitFor([&] { return pagesShown(); }));
  const MediaFile first = scene("first.png", 60, 2400, 1800);
  const MediaFile second = scene("second.png", 240, 2400, 1800);
  pickInViewer(first);
  ASSERT_TRUE(waitFor([&] { return worker->waitingResults(OsselWorker::ENCODE_AND_SAVE) == 1; }));
  pickInViewer(second);
  ASSERT_TRUE(waitFor([&] { return worker->waitingResults(OsselWorker::ENCODE_AND_SAVE) == 2; }, 2s))
      << "both pictures are stored at the same time";
  ASSERT_EQ(pages().size(), 3u);

  ASSERT_TRUE(waitFor([&] { return pages()[1]->loaded() && pages()[2]->loaded(); }));
  EXPECT_EQ(pages()[1]->path(), first.url);
  EXPECT_EQ(pages()[2]->path(), second.url);
  const auto row = storedGroup();
  EXPECT_EQ(occurrences(row, first.url), 1);
  EXPECT_EQ(occurrences(row, second.url), 1);
  EXPECT_EQ(row.pixieObject->maxPictureURL.size(), 3u);
  ASSERT_TRUE(waitFor([&] { return allShown(); }));
  EXPECT_EQ(tray.group->loaders().size(), 3u);
}

// The camera's permission is asked for when it is missing; once granted the capture
// goes ahead, and a capture that fails takes its placeholder page away.
TEST_F(PhotoViewerAddTest, TheCameraAsksForItsPermissionThenAddsThePictureItTook) {
  pickAndWait(scene("first.png", 100));
  openFromThumbnail(0);
  camera->setPermissionStatus(PermissionStatus::NotDetermined);
  camera->setPermissionAnswer(std::nullopt);
  cameraModule->checkPermission();
  ASSERT_TRUE(waitFor([&] { return !cameraModule->isAvailable(); }));
  camera->setPermissionAnswer(PermissionStatus::Granted);
  const MediaFile taken = scene("taken.png", 200, 1200, 900);
  camera->queuePicture(taken);
  harness.tap(*viewer().buttons().camera());
  ASSERT_TRUE(waitFor([&] { return pages().size() == 2 && pages()[1]->loaded(); }));
  EXPECT_EQ(pages()[1]->path(), taken.url);
  EXPECT_EQ(occurrences(storedGroup(), taken.url), 1);

  camera->queueError("the lens is covered");
  harness.tap(*viewer().buttons().camera());
  ASSERT_TRUE(waitFor([&] { return count(ModelEvents::PIXIE_STORE_STARTED) > 0 && pages().size() == 2 &&
                                   !viewer().addFlow().isWaitingForPicture(); }));
  EXPECT_EQ(storedGroup().pixieObject->maxPictureURL.size(), 2u);
}

TEST_F(PhotoViewerAddTest, ACancelledPickTakesItsPlaceholderPageAway) {
  pickAndWait(scene("only.png", 300));
  openFromThumbnail(0);
  const int before = stores();
  pickInViewer(std::nullopt);
  ASSERT_TRUE(waitFor([&] { return pages().size() == 1; }));
  EXPECT_FALSE(viewer().addFlow().isWaitingForPicture());
  EXPECT_EQ(stores(), before);
  EXPECT_EQ(tray.group->loaders().size(), 1u);

  // The next pick works.
  pickInViewer(scene("next.png", 330));
  ASSERT_TRUE(waitFor([&] { return pages().size() == 2 && pages()[1]->loaded(); }));
}

TEST_F(PhotoViewerAddTest, ARefusedPictureTakesItsPageAwayAndTheMessageReplacesTheViewer) {
  pickAndWait(scene("good.png", 45));
  openFromThumbnail(0);
  const auto refused = picturesFolder() / "broken.png";
  writeBytes(refused, "no pixels in here");
  pickInViewer(MediaFile::fromPath(refused));
  ASSERT_TRUE(waitFor([&] { return !popupMessages.empty() && popupMessages.back().starts_with("Sorry"); }));
  EXPECT_EQ(popupMessages.back(),
            "Sorry, \"broken.png\" is not supported by Ossel.\nPlease upload another\nfile format.\n\nThanks");
  EXPECT_EQ(pages().size(), 1u);
  EXPECT_EQ(viewer().parent(), nullptr) << "the message took the viewer's place";
  EXPECT_TRUE(viewer().isPaused());
  const auto& message = dynamic_cast<UniversalConfirmationPopup&>(
      *popups->getPopup(PopupManagerOsselPortrait::POPUPNAME_UNIVERSAL_CONFIRMATION));
  EXPECT_EQ(message.copyTextureName(), PixieStoreRequest::UNSUPPORTED_TEXTURE);
  popups->forceCloseOnBackPress();

  openFromThumbnail(0);
  EXPECT_EQ(pages().size(), 1u) << "the viewer shows exactly the stored pictures";
  EXPECT_EQ(storedGroup().pixieObject->maxPictureURL.size(), 1u);
}

TEST_F(PhotoViewerAddTest, TheButtonsDoNothingWhileTheListScrollsAndTrayPicturesAreNotTheViewers) {
  for (const char* name : {"s1.png", "s2.png", "s3.png"}) pickAndWait(scene(name, 180));
  openFromThumbnail(0);
  ASSERT_TRUE(waitFor([&] { return pagesShown(); }));
  viewer().list()->scrollToPosition(0, viewer().list()->maxVerticalScrollPosition(), 2);
  harness.advanceFrames(2);
  ASSERT_TRUE(viewer().isScrolling());
  viewer().addFlow().onButton(PhotoSlideAddFlow::Source::Gallery);
  EXPECT_EQ(pages().size(), 3u);
  EXPECT_EQ(gallery->browseCount(), 3) << "the picker stayed shut";
  harness.advanceSeconds(2.5);

  // A picture the tray's own add bar asked for is the tray's alone.
  pick(scene("tray.png", 270));
  ASSERT_TRUE(waitFor([&] { return tray.group->loaders().size() == 4 && allShown(); }));
  EXPECT_EQ(pages().size(), 3u);
}

}  // namespace
}  // namespace ossel::picturetest
