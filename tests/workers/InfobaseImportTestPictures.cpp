#include <gtest/gtest.h>

#include <map>

#include "StartUpTestHarness.h"
#include "configurations/EventConfig.h"
#include "configurations/ImportOutcome.h"
#include "mvc/model/CameraObject.h"
#include "pictures/PictureFixtures.h"
#include "workers/FactoryTable.h"

namespace ossel::startuptest {
namespace {

using picturetest::readImage;
using picturetest::writeHalves;

// Photo groups through export and import: the companion carries their picture lists,
// the images folder their thumbnails, the gallery the pictures themselves.
class InfobaseImportPicturesTest : public InThreadWorker {
 protected:
  void SetUp() override {
    InThreadWorker::SetUp();
    std::filesystem::create_directories(gallery());
    trayId = insert(0, 2, 0, 0, "Holidays");
  }

  std::filesystem::path gallery() const { return folder.path() / "gallery"; }

  // The three lists of pictures named `names`, thumbnails in `thumbnails` (written
  // there as small files when `write`).
  std::string picturesOf(const std::vector<std::string>& names, const std::filesystem::path& thumbnails,
                         bool write = true) const {
    Value lists = {{"smallThumbnailURL", Value::array()}, {"largeThumbnailURL", Value::array()},
                   {"maxPictureURL", Value::array()}};
    std::filesystem::create_directories(thumbnails);
    for (const auto& name : names) {
      for (const char* kind : {"smallThumb", "largeThumb"}) {
        const auto file = thumbnails / (name + "_" + kind + ".png");
        if (write) writeHalves(file, 8, 8);
        lists[std::string(kind) == "smallThumb" ? "smallThumbnailURL" : "largeThumbnailURL"].push_back(
            FileSystem::pathToUrl(file));
      }
      lists["maxPictureURL"].push_back(FileSystem::pathToUrl(gallery() / (name + ".jpg")));
    }
    return lists.dump();
  }

  void insertWithId(int id, int type, const std::string& name, const std::string& pictures) {
    ASSERT_TRUE(execute("insert into mainApp(nId,nDomainId,nTypeId,sName,sContent,nParentId,sTarget,sThumbPath,"
                        "bEnable,nRegionId,nPrice,sPixieList,sChildTypes,sUid) values(" +
                        std::to_string(id) + ",2," + std::to_string(type) + ",'" + name + "',''," +
                        std::to_string(trayId) + ",'','',1," + std::to_string(trayId) + ",0,'" + pictures +
                        "','','u" + std::to_string(id) + "')")
                    .ok);
  }

  // A picture added to the tray's photo group as the tray does it.
  void addPicture(const std::filesystem::path& picture, double scale) {
    std::optional<vODataObject> group;
    for (auto& row : rows()) {
      if (row.typeId == 3 && row.parentId == trayId) group = row;
    }
    CameraObject camera;
    camera.filename = picture.filename().string();
    camera.url = FileSystem::pathToUrl(picture);
    camera.trayId = trayId;
    camera.requestType = CameraObject::REQUEST_TRAY;
    if (!group) {
      group.emplace();
      group->typeId = 3;
      group->domainId = 2;
      group->parentId = trayId;
      group->region = trayId;
      group->name = "Holidays";
      group->isEnabled = true;
      group->pixieObject = std::make_shared<PixieObject>();
    }
    const bool exists = group->id > 0;
    camera.pixieVOData = *group;
    const auto messages = run(Value::array(
        {OsselWorker::ENCODE_AND_SAVE, MessageCodec::toByteArray(camera.toValue()), exists, scale}));
    ASSERT_FALSE(messages.empty());
    ASSERT_FALSE(messages.back()[1].is_null()) << picture;
  }

  void exportCurrent() { ASSERT_EQ(run(Value::array({OsselWorker::EXPORT_FILES, false, false})).back()[1], "NULL"); }

  // The final reply: [dataQuery, slices or null, outcome code, message].
  Value importCurrent(double scale = 1) {
    const auto url = FileSystem::pathToUrl(folders.infobase / "Ossel_Current.xml");
    return run(Value::array({OsselWorker::DATA_QUERY, EventConfig::DATA_IMPORT, MessageCodec::toUtfByteArray(url),
                             scale}))
        .back();
  }

  std::map<std::string, vODataObject> itemsByName() {
    std::map<std::string, vODataObject> items;
    for (auto& row : rows()) {
      if (row.domainId != 5 && row.typeId != 0 && row.typeId != 4) items[row.name] = row;
    }
    return items;
  }

  std::int32_t trayId = -1;
};

// "Pic1" with id 1112, "Pic" with id 11112 and "Pic11" with id 112 all give the key
// "Pic11112" when name and id are glued together.
TEST_F(InfobaseImportPicturesTest, GroupsWhoseNameAndIdGlueToOneKeyKeepTheirOwnPictures) {
  const std::string first = picturesOf({"a1"}, folders.images);
  const std::string second = picturesOf({"b1", "b2"}, folders.images);
  insertWithId(1112, 3, "Pic1", first);
  insertWithId(11112, 3, "Pic", second);
  insertWithId(112, 2, "Pic11", "null");
  exportCurrent();
  const Value reply = importCurrent();
  ASSERT_FALSE(reply[1].is_null()) << reply[3];

  auto items = itemsByName();
  ASSERT_TRUE(items["Pic1"].pixieObject);
  ASSERT_TRUE(items["Pic"].pixieObject);
  EXPECT_EQ(items["Pic1"].pixieObject->toValue(), Value::parse(first));
  EXPECT_EQ(items["Pic"].pixieObject->toValue(), Value::parse(second));
  EXPECT_TRUE(!items["Pic11"].pixieObject || items["Pic11"].pixieObject->maxPictureURL.empty());
}

// Picture lists whose thumbnails lie outside the images folder are not taken: the
// import then says that the pictures could not be restored.
TEST_F(InfobaseImportPicturesTest, AnImportWhosePicturesWereAllRefusedSaysSo) {
  insertWithId(500, 3, "Elsewhere", picturesOf({"x1", "x2"}, folder.path() / "elsewhere"));
  exportCurrent();
  const Value reply = importCurrent();
  ASSERT_FALSE(reply[1].is_null()) << reply[3];
  EXPECT_EQ(reply[2], ImportOutcome::IMPORTED_PICTURES_LOST);
  const std::string message = reply[3].get<std::string>();
  EXPECT_NE(message.find("x1.jpg"), std::string::npos) << message;
  EXPECT_NE(message.find("x2.jpg"), std::string::npos) << message;
}

// Restore to Factory deletes the thumbnails with the rows; importing the export again
// makes the thumbnails anew from the pictures that are still there, at the paths the
// imported rows name and at the screen's scale, and names the picture that is gone.
TEST_F(InfobaseImportPicturesTest, RestoreThenImportRemakesTheThumbnailsOfThePicturesThatAreThere) {
  const double scale = 2;
  for (const char* name : {"beach.jpg", "dunes.png", "gone.jpg"}) {
    writeHalves(gallery() / name, 640, 480);
    addPicture(gallery() / name, scale);
  }
  std::filesystem::remove(gallery() / "gone.jpg");
  exportCurrent();
  const auto restored = dataQuery("restoreData", MessageCodec::toByteArray(Value{{"jsonObj", FactoryTable::factoryFile()}}));
  ASSERT_EQ(restored.back()[1], "success");
  ASSERT_TRUE(FileSystem::listFolder(folders.images).empty());

  const Value reply = importCurrent(scale);
  ASSERT_FALSE(reply[1].is_null()) << reply[3];
  EXPECT_EQ(reply[2], ImportOutcome::IMPORTED_SOME_PICTURES_LOST);
  EXPECT_NE(reply[3].get<std::string>().find("gone.jpg"), std::string::npos) << reply[3];

  const auto group = itemsByName()["Holidays"];
  ASSERT_TRUE(group.pixieObject);
  const PixieObject& lists = *group.pixieObject;
  ASSERT_EQ(lists.maxPictureURL.size(), 3u);
  for (std::size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(lists.maxPictureURL[i]);
    const QImage small = readImage(*FileSystem::urlToPath(lists.smallThumbnailURL[i]));
    const QImage large = readImage(*FileSystem::urlToPath(lists.largeThumbnailURL[i]));
    EXPECT_EQ(small.width(), 458);
    EXPECT_EQ(small.height(), 458);
    EXPECT_EQ(large.width(), 916);
    EXPECT_TRUE(picturetest::isRed(large.pixel(40, 458)));
    EXPECT_TRUE(picturetest::isBlue(large.pixel(876, 458)));
  }
  EXPECT_FALSE(std::filesystem::exists(*FileSystem::urlToPath(lists.smallThumbnailURL[2])));
}

}  // namespace
}  // namespace ossel::startuptest
