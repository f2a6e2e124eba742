// The photo viewer as a user reaches it: a slice, a tray, its sub-tray, a tap on a
// thumbnail of the sub-tray's photo group; then pictures added in the viewer.
#include <gtest/gtest.h>

#include "ViewerAppFixture.h"
#include "mvc/controller/PhotoSlideAddFlow.h"
#include "mvc/view/components/OsselThumbnailLoader.h"
#include "mvc/view/components/PixieComponentOssel.h"
#include "mvc/view/popups/PhotoSlideButtons.h"
#include "mvc/view/popups/PhotoSlideHeading.h"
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

class ViewerFromTraysTest : public LogHolder, public traytest::TrayFixture {
 protected:
  ViewerFromTraysTest() : TrayFixture(countingWorker(commands)) {}

  PhotoSlidePopup& viewer() { return *app().popupManager()->slideShowPopup(); }
  const std::vector<std::shared_ptr<OsselILPhoto>>& pages() { return viewer().activeImageLoaders(); }
  std::filesystem::path picturesFolder() { return harness->storage() / "Pictures"; }

  // Kitchen in Home with the sub-tray Spices, whose photo group holds three pictures.
  void storeKitchen() {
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
    if (!tray->isSelected()) tapTray(*tray);
    settle();
    const auto pix = tray->getPix();
    EXPECT_NE(pix, nullptr);
    EXPECT_TRUE(harness->waitUntil([&] { return pix && thumbnailsShown(*pix, pix->data()->pixieObject->maxPictureURL.size()); }));
    return pix;
  }
  static bool thumbnailsShown(const PixieComponentOssel& pix, std::size_t count) {
    if (pix.loaders().size() != count) return false;
    for (const auto& view : pix.loaders()) {
      if (view->shown() != OsselThumbnailLoader::Shown::Thumbnail) return false;
    }
    return true;
  }
  void pickInViewer(const std::optional<MediaFile>& file) {
    if (file) {
      harness->gallery().queuePick(*file);
    } else {
      harness->gallery().queueCancel();
    }
    harness->tap(*viewer().buttons().gallery());
  }
  int occurrences(const std::string& url) {
    const auto stored = row(group.id);
    if (!stored || !stored->pixieObject) return -1;
    const auto& urls = stored->pixieObject->maxPictureURL;
    return static_cast<int>(std::count(urls.begin(), urls.end(), url));
  }

  vODataObject kitchen;
  vODataObject spices;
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

  const int stores = commands->count(OsselWorker::ENCODE_AND_SAVE);
  const auto added = picturesFolder() / "cinnamon.jpg";
  writeLandscape(added, 1600, 1200, 25);
  const MediaFile file = MediaFile::fromPath(added);
  pickInViewer(file);
  ASSERT_EQ(pages().size(), 4u);
  ASSERT_TRUE(harness->waitUntil([&] { return pages()[3]->loaded(); }));
  EXPECT_EQ(pages()[3]->path(), file.url);
  EXPECT_EQ(commands->count(OsselWorker::ENCODE_AND_SAVE), stores + 1) << "the picture is stored once";
  EXPECT_EQ(occurrences(file.url), 1);
  ASSERT_TRUE(harness->waitUntil([&] { return thumbnailsShown(*pix, 4); })) << "the tray's grid gained a thumbnail";

  pickInViewer(std::nullopt);
  ASSERT_TRUE(harness->waitUntil([&] { return pages().size() == 4 && !viewer().addFlow().isWaitingForPicture(); }));
  EXPECT_EQ(commands->count(OsselWorker::ENCODE_AND_SAVE), stores + 1);
}

TEST_F(ViewerFromTraysTest, AddingInTheViewerWorksWhenNoLayerShowsTheTray) {
  storeKitchen();
  const auto pix = openSpices();
  ASSERT_NE(pix, nullptr);
  harness->tap(*pix->loaders()[0]);
  ASSERT_TRUE(viewer().visible());
  closeLayers(0);  // behind the viewer, no layer shows Spices any more
  ASSERT_TRUE(layers().empty());
  harness->advanceSeconds(1.1);

  const auto added = picturesFolder() / "pepper.png";
  writeLandscape(added, 900, 1200, 300);
  const MediaFile file = MediaFile::fromPath(added);
  pickInViewer(file);
  ASSERT_TRUE(harness->waitUntil([&] { return pages().size() == 4 && pages()[3]->loaded(); }));
  EXPECT_EQ(occurrences(file.url), 1);
  EXPECT_EQ(viewer().record()->pixieObject->maxPictureURL.size(), 4u);

  // Back on the wheel the tray shows all four.
  EXPECT_TRUE(harness->back());
  const auto again = openSpices();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->loaders().size(), 4u);
}

}  // namespace
}  // namespace ossel::viewertest
