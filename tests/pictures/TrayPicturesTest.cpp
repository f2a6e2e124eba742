// Pictures added through the add bar of trays, as a user adds them: pictures of one
// file name from different folders keep thumbnails of their own across restarts and
// deletes, and a small file that claims a huge picture is refused as unsupported.
#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>

#include "PictureFixtures.h"
#include "mvc/controller/PixieStoreRequest.h"
#include "mvc/view/components/OsselThumbnailLoader.h"
#include "mvc/view/components/PixieComponentOssel.h"
#include "mvc/view/popups/PopupRequest.h"
#include "platform/FileSystem.h"
#include "platform/MediaFile.h"
#include "platform/ScriptedGalleryPicker.h"
#include "platform/display/Button.h"
#include "support/PictureFiles.h"
#include "trays/TrayFixture.h"

namespace ossel::picturetest {
namespace {

using traytest::TrayFixture;
constexpr int GALLERY = 3;

class TrayPicturesTest : public TrayFixture {
 protected:
  // A circle.png of its own colour in a folder of its own.
  MediaFile circleIn(const std::string& folderName, QRgb colour) {
    const auto folder = harness->storage() / folderName;
    std::filesystem::create_directories(folder);
    QImage image(300, 200, QImage::Format_RGB32);
    image.fill(colour);
    const auto file = folder / "circle.png";
    EXPECT_TRUE(image.save(QString::fromStdString(file.string())));
    return MediaFile::fromPath(file);
  }
  // Opens the slice's only tray and adds the picture through the gallery button.
  void addTo(int domain, const std::string& trayName, const MediaFile& file) {
    const auto layer = tapSlice(domain);
    ASSERT_NE(layer, nullptr);
    const auto tray = trayNamed(trayName);
    ASSERT_NE(tray, nullptr);
    if (!tray->isSelected()) tapTray(*tray);
    const std::size_t before = views(*tray).size();
    harness->gallery().queuePick(file);
    harness->tap(*layer->addButtons().at(GALLERY));
    ASSERT_TRUE(harness->waitUntil([&] { return allShown(*tray, before + 1); })) << trayName;
    settle();
    closeRatingPrompt();
    closeLayers(0);
    settle();
  }
  // The third start asks for a rating; the user says not now.
  void restartApp() {
    restart();
    settle();
    closeRatingPrompt();
  }
  std::optional<vODataObject> groupOf(int trayId) {
    for (auto& entry : rows()) {
      if (entry.typeId == 3 && entry.parentId == trayId) return entry;
    }
    return std::nullopt;
  }
  static std::filesystem::path pathOf(const std::string& url) { return FileSystem::urlToPath(url).value_or(""); }
  // The colour in the middle of a thumbnail file; 0 when it cannot be read.
  static QRgb middleOf(const std::string& url) {
    const QImage image(QString::fromStdString(pathOf(url).string()));
    return image.isNull() ? 0 : image.pixel(image.width() / 2, image.height() / 2) | 0xFF000000;
  }
};

TEST_F(TrayPicturesTest, EachPictureKeepsItsOwnThumbnailsAcrossARestartAndADelete) {
  const auto shop = addTrayRow(3, "Weekly shop");
  const auto garden = addTrayRow(2, "Garden");
  const QRgb red = qRgb(220, 20, 20);
  const QRgb green = qRgb(20, 160, 40);
  addTo(3, "Weekly shop", circleIn("Downloads", red));
  addTo(2, "Garden", circleIn("Camera", green));
  restartApp();

  const auto shopGroup = groupOf(shop.id);
  const auto gardenGroup = groupOf(garden.id);
  ASSERT_TRUE(shopGroup && gardenGroup);
  const auto& shopLists = *shopGroup->pixieObject;
  const auto& gardenLists = *gardenGroup->pixieObject;
  ASSERT_EQ(shopLists.smallThumbnailURL.size(), 1u);
  ASSERT_EQ(gardenLists.smallThumbnailURL.size(), 1u);
  // The first picture of a name keeps the plain thumbnail names.
  EXPECT_EQ(pathOf(shopLists.smallThumbnailURL[0]).filename(), "circle_smallThumb.png");
  EXPECT_EQ(pathOf(shopLists.largeThumbnailURL[0]).filename(), "circle_largeThumb.png");
  EXPECT_NE(shopLists.smallThumbnailURL[0], gardenLists.smallThumbnailURL[0]);
  EXPECT_NE(shopLists.largeThumbnailURL[0], gardenLists.largeThumbnailURL[0]);
  EXPECT_EQ(middleOf(shopLists.largeThumbnailURL[0]), red);
  EXPECT_EQ(middleOf(gardenLists.largeThumbnailURL[0]), green);

  // Garden's picture is swiped away; Weekly shop's thumbnails stay and still show.
  tapSlice(2);
  const auto gardenTray = trayNamed("Garden");
  ASSERT_NE(gardenTray, nullptr);
  if (!gardenTray->isSelected()) tapTray(*gardenTray);
  ASSERT_TRUE(harness->waitUntil([&] { return allShown(*gardenTray, 1); }));
  const Point centre = StageHarness::centerOf(*views(*gardenTray).front());
  stage().drag(centre, {centre.x - 320, centre.y}, 8);
  harness->pump();
  settle(1);
  ASSERT_TRUE(harness->waitUntil([&] { return !groupOf(garden.id).has_value(); }));
  // The thumbnails go in the background, after the row.
  EXPECT_TRUE(harness->waitUntil([&] {
    return !std::filesystem::exists(pathOf(gardenLists.smallThumbnailURL[0])) &&
           !std::filesystem::exists(pathOf(gardenLists.largeThumbnailURL[0]));
  }));
  EXPECT_EQ(middleOf(shopLists.smallThumbnailURL[0]), red);
  EXPECT_EQ(middleOf(shopLists.largeThumbnailURL[0]), red);
  closeLayers(0);
  settle();

  restartApp();
  tapSlice(3);
  const auto shopTray = trayNamed("Weekly shop");
  ASSERT_NE(shopTray, nullptr);
  if (!shopTray->isSelected()) tapTray(*shopTray);
  EXPECT_TRUE(harness->waitUntil([&] { return allShown(*shopTray, 1); }));
}

TEST_F(TrayPicturesTest, ASmallFileThatClaimsAHugePictureIsRefusedAsUnsupported) {
  addTrayRow(2, "Garden");
  const auto layer = tapSlice(2);
  ASSERT_NE(layer, nullptr);
  const auto tray = trayNamed("Garden");
  ASSERT_TRUE(tray && tray->isSelected());
  const auto folder = harness->storage() / "Downloads";
  std::filesystem::create_directories(folder);
  writeScreenBomb(folder / "screen.gif");
  log.clear();
  harness->gallery().queuePick(MediaFile::fromPath(folder / "screen.gif"));
  harness->tap(*layer->addButtons().at(GALLERY));
  ASSERT_TRUE(harness->waitUntil([&] { return log.count(ModelEvents::POPUPEVENT_SHOW_POPUP) > 0; }));
  settle();
  const auto* shown = log.last(ModelEvents::POPUPEVENT_SHOW_POPUP);
  const auto* request = std::any_cast<PopupRequest>(&shown->data);
  ASSERT_NE(request, nullptr);
  EXPECT_EQ(request->textureName.value_or(""), PixieStoreRequest::UNSUPPORTED_TEXTURE);
  EXPECT_EQ(tray->getPix(), nullptr) << "no group is left behind";
  EXPECT_FALSE(groupOf(tray->data()->id).has_value());
  EXPECT_TRUE(FileSystem::listFolder(harness->storage() / "ossel" / "images").empty());
}

}  // namespace
}  // namespace ossel::picturetest
