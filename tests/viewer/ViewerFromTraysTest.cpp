// The photo viewer as a user reaches it: a slice, a tray, its sub-tray, a tap on a
// thumbnail of the sub-tray's photo group; then pictures added in the viewer.
#include <gtest/gtest.h>

#include "ViewerAppFixture.h"
#include "featuremodule/CameraRollModule.h"
#include "mvc/controller/PhotoSlideAddFlow.h"
#include "mvc/controller/PictureRequestMessage.h"
#include "mvc/view/components/OsselThumbnailLoader.h"
#include "mvc/view/components/PixieComponentOssel.h"
#include "mvc/view/popups/PhotoSlideButtons.h"
#include "mvc/view/popups/PhotoSlideHeading.h"
#include "mvc/view/popups/PopupRequest.h"
#include "platform/ScriptedCameraDevice.h"
#include "platform/ScriptedGalleryPicker.h"
#include "platform/display/AssetManager.h"
#include "platform/display/Button.h"
#include "trays/TrayFixture.h"
#include "utils/MyResource.h"

namespace ossel::viewertest {
namespace {

// The worker's log exists before the fixture boots the application with it.
struct LogHolder {
  std::shared_ptr<CommandLog> commands = std::make_shared<CommandLog>();
};

// Walks the tray wheel to the viewer and adds pictures there. LogHolder has to stay the first
// base, because bases are constructed in the order listed and TrayFixture's constructor argument
// already uses `commands`. The inherited `log` is a different one, which the refusal test reads
// for message pictures.
class ViewerFromTraysTest : public LogHolder, public traytest::TrayFixture {
 protected:
  ViewerFromTraysTest() : TrayFixture(countingWorker(commands)) {}

  PhotoSlidePopup& viewer() { return *app().popupManager()->slideShowPopup(); }
  const std::vector<std::shared_ptr<OsselILPhoto>>& pages() { return viewer().activeImageLoaders(); }
  std::filesystem::path picturesFolder() { return harness->storage() / "Pictures"; }

  // Kitchen in Home with the sub-tray Spices, whose photo group holds three pictures.
  void storeKitchen() {
    // The order matters: Spices needs Kitchen's id, and the group needs the record of Spices. The
    // child type 3 set on Spices at the end is the typeId that storeGroupIn gives a photo group.
    kitchen = addTrayRow(2, "Kitchen");
    spices = addTrayRow(2, "Spices", kitchen.id, kitchen.id);
    setChildTypes(kitchen, Value::array({0}));
    group = storeGroupIn(*harness, worker(), spices, "Kitchen::Spices",
                         writeLandscapes(picturesFolder(), "spice", 3, 1600, 1200));
    setChildTypes(spices, Value::array({3}));
  }
  // Opens Spices on the wheel as a user does; its photo group with every thumbnail shown.
  std::shared_ptr<PixieComponentOssel> openSpices() {
    tapSlice(2);
    // A slice's only tray opens at once.
    if (!trayNamed("Kitchen")->isSelected()) tapTray(*trayNamed("Kitchen"));
    settle();
    const auto tray = trayNamed("Spices", 1);
    EXPECT_NE(tray, nullptr);
    if (!tray) return nullptr;
    // A tap is sent only when the tray is not selected yet, as with Kitchen above.
    if (!tray->isSelected()) tapTray(*tray);
    settle();
    const auto pix = tray->getPix();
    // EXPECT is used because ASSERT cannot return from a function that has a result. The wait
    // below tests `pix` first, so a null one fails the wait instead of being dereferenced.
    EXPECT_NE(pix, nullptr);
    EXPECT_TRUE(harness->waitUntil([&] { return pix && thumbnailsShown(*pix, pix->data()->pixieObject->maxPictureURL.size()); }));
    return pix;
  }
  static bool thumbnailsShown(const PixieComponentOssel& pix, std::size_t count) {
    // The number is compared first, so a grid that has not gained its new loader yet is not taken
    // for finished.
    if (pix.loaders().size() != count) return false;
    for (const auto& view : pix.loaders()) {
      if (view->shown() != OsselThumbnailLoader::Shown::Thumbnail) return false;
    }
    return true;
  }
  void pickInViewer(const std::optional<MediaFile>& file) {
    // The gallery's reply is queued before the tap, so it is ready when the button asks for a
    // picture. No file means the user cancels.
    if (file) {
      harness->gallery().queuePick(*file);
    } else {
      harness->gallery().queueCancel();
    }
    harness->tap(*viewer().buttons().gallery());
  }
  int occurrences(const std::string& url) {
    const auto stored = row(group.id);
    // -1 sets a missing record apart from a stored one that lacks the picture, which gives 0.
    if (!stored || !stored->pixieObject) return -1;
    const auto& urls = stored->pixieObject->maxPictureURL;
    return static_cast<int>(std::count(urls.begin(), urls.end(), url));
  }

  vODataObject kitchen;
  vODataObject spices;
  // The record as storeKitchen left it. Pictures added in the viewer do not show up here, so its
  // lists keep three entries; occurrences() reads the store instead.
  vODataObject group;
};

TEST_F(ViewerFromTraysTest, TheThirdThumbnailOpensTheViewerAtTheFirstPictureAndAPickAddsAPageAndAThumbnail) {
  storeKitchen();
  const auto pix = openSpices();
  ASSERT_NE(pix, nullptr);
  harness->screenshot("viewer_tray_with_group_1080x1920");
  harness->tap(*pix->loaders()[2]);
  ASSERT_TRUE(viewer().visible());
  ASSERT_EQ(pages().size(), 3u);
  // The third thumbnail was tapped, yet the list stands at its top, on the first picture.
  EXPECT_DOUBLE_EQ(viewer().list()->verticalScrollPosition(), 0);
  EXPECT_EQ(pages()[0]->path(), group.pixieObject->maxPictureURL[0]);
  const PhotoSlideHeading& heading = *viewer().heading();
  EXPECT_EQ(heading.leftText()->text(), "Kitchen");
  EXPECT_EQ(heading.rightText()->text(), "Spices");
  EXPECT_TRUE(heading.rightCaption()->visible());
  EXPECT_EQ(heading.leftPicture()->texture(), MyResource::assetStore()->getTexture("tray_1"));
  EXPECT_EQ(heading.rightPicture()->texture(), MyResource::assetStore()->getTexture("tray_light_1"));
  EXPECT_EQ(viewer().data()->trayTree, Value::array({"Kitchen", "Spices"}));
  ASSERT_TRUE(harness->waitUntil([&] { return pages()[0]->loaded() && pages()[1]->loaded(); }));
  harness->advanceSeconds(1.1);
  harness->screenshot("viewer_from_tray_1080x1920");

  // storeKitchen has already sent this command once for each of its three pictures, so the checks
  // below compare with this starting count.
  const int stores = commands->count(OsselWorker::ENCODE_AND_SAVE);
  const auto added = picturesFolder() / "cinnamon.jpg";
  writeLandscape(added, 1600, 1200, 25);
  const MediaFile file = MediaFile::fromPath(added);
  pickInViewer(file);
  // The new page is expected right after the tap, before its picture has loaded.
  ASSERT_EQ(pages().size(), 4u);
  ASSERT_TRUE(harness->waitUntil([&] { return pages()[3]->loaded(); }));
  EXPECT_EQ(pages()[3]->path(), file.url);
  EXPECT_EQ(commands->count(OsselWorker::ENCODE_AND_SAVE), stores + 1) << "the picture is stored once";
  EXPECT_EQ(occurrences(file.url), 1);
  ASSERT_TRUE(harness->waitUntil([&] { return thumbnailsShown(*pix, 4); })) << "the tray's grid gained a thumbnail";

  pickInViewer(std::nullopt);
  // Four pages are there before the cancel too, so the wait also asks that the add flow has
  // stopped waiting.
  ASSERT_TRUE(harness->waitUntil([&] { return pages().size() == 4 && !viewer().addFlow().isWaitingForPicture(); }));
  EXPECT_EQ(commands->count(OsselWorker::ENCODE_AND_SAVE), stores + 1);
}

TEST_F(ViewerFromTraysTest, AddingInTheViewerWorksWhenNoLayerShowsTheTray) {
  storeKitchen();
  const auto pix = openSpices();
  ASSERT_NE(pix, nullptr);
  harness->tap(*pix->loaders()[0]);
  ASSERT_TRUE(viewer().visible());
  // Closed before the pick, so the new picture has to reach the store and the viewer without a
  // tray on display.
  closeLayers(0);  // behind the viewer, no layer shows Spices any more
  ASSERT_TRUE(layers().empty());
  harness->advanceSeconds(1.1);

  const auto added = picturesFolder() / "pepper.png";
  writeLandscape(added, 900, 1200, 300);
  const MediaFile file = MediaFile::fromPath(added);
  pickInViewer(file);
  // The size is tested first, so pages()[3] is not read before the fourth page exists.
  ASSERT_TRUE(harness->waitUntil([&] { return pages().size() == 4 && pages()[3]->loaded(); }));
  EXPECT_EQ(occurrences(file.url), 1);
  EXPECT_EQ(viewer().record()->pixieObject->maxPictureURL.size(), 4u);

  // Back on the wheel the tray shows all four.
  EXPECT_TRUE(harness->back());
  const auto again = openSpices();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->loaders().size(), 4u);
}

// A picture button of the viewer that cannot bring a picture says why in plain words
// and leaves no page waiting: a camera permission taken back since the start, the
// same camera asked again, a gallery without its permission, a capture that fails,
// and a device without a camera.
TEST_F(ViewerFromTraysTest, APictureButtonThatCannotAddSaysWhy) {
  storeKitchen();
  const auto pix = openSpices();
  ASSERT_NE(pix, nullptr);
  auto& camera = harness->camera();
  auto& gallery = harness->gallery();
  // Sets both the current status and the answer to a new request, so asking again is refused as
  // well.
  const auto refuseCamera = [&] {
    camera.setPermissionStatus(PermissionStatus::Denied);
    camera.setPermissionAnswer(PermissionStatus::Denied);
  };
  struct Refusal {
    const char* name;
    std::function<void()> script;
    bool cameraButton;
    const char* texture;
  };
  // The rows share one camera and one gallery, and their state carries over. The second row finds
  // the camera already refused, the fourth has to grant access again so that the capture itself
  // can fail, and the row without a camera comes last.
  const std::vector<Refusal> refusals = {
      {"camera permission taken back", refuseCamera, true, PictureRequestMessage::NO_CAMERA_ACCESS_TEXTURE},
      {"camera asked again", refuseCamera, true, PictureRequestMessage::NO_CAMERA_ACCESS_TEXTURE},
      {"gallery without permission",
       [&] {
         gallery.setPermissionStatus(PermissionStatus::Denied);
         gallery.setPermissionAnswer(PermissionStatus::Denied);
         model().cameraRoll()->checkPermission();
       },
       false, PictureRequestMessage::NO_PICTURE_ACCESS_TEXTURE},
      {"capture failed",
       [&] {
         camera.setPermissionStatus(PermissionStatus::Granted);
         camera.setPermissionAnswer(PermissionStatus::Granted);
         camera.queueError("the lens is covered");
       },
       true, PictureRequestMessage::PICTURE_FAILED_TEXTURE},
      {"no camera", [&] { camera.setNoCamera(); }, true, PictureRequestMessage::NO_CAMERA_TEXTURE},
  };
  for (const auto& refusal : refusals) {
    SCOPED_TRACE(refusal.name);
    // Each round opens the viewer afresh, since the round before ended by going back.
    harness->tap(*pix->loaders()[0]);
    ASSERT_TRUE(viewer().visible());
    harness->advanceSeconds(1.1);
    refusal.script();
    settle();
    // Cleared after the script has settled, so only messages caused by the tap are compared.
    log.clear();
    harness->tap(refusal.cameraButton ? *viewer().buttons().camera() : *viewer().buttons().gallery());
    ASSERT_TRUE(harness->waitUntil([&] { return !log.messagePictures().empty(); }));
    settle();
    // Comparing the whole list also fails when a second message appears beside the expected one.
    EXPECT_EQ(log.messagePictures(), std::vector<std::string>{refusal.texture});
    EXPECT_FALSE(viewer().addFlow().isWaitingForPicture());
    EXPECT_EQ(pages().size(), 3u) << "no placeholder page stays";
    EXPECT_EQ(occurrences(group.pixieObject->maxPictureURL[0]), 1);
    if (std::string(refusal.name) == "camera permission taken back") {
      harness->advanceSeconds(3);
      harness->screenshot("viewer_no_camera_access");
    }
    harness->back();
    settle();
  }
  // Four of the five rounds tap the camera button, but in three of them the refusal or the absent
  // camera stops the flow before a capture.
  EXPECT_EQ(camera.captureCount(), 1) << "only the capture that failed opened the camera";
}

}  // namespace
}  // namespace ossel::viewertest
