/*
 * Sends encode-and-save commands to the worker and checks three results against each other: the
 * group in the answer, the photo group rows in the store and the thumbnail files in the images
 * folder. A test writes a picture into a gallery folder, builds a group with newGroup, and add
 * packs both into a request, runs it and decodes the answer. A group returned by one add can be
 * passed to the next to append to the same row. Refusals are expected to answer null and to leave
 * rows and files as they were.
 */
#include <gtest/gtest.h>

#include "PictureFixtures.h"
#include "mvc/model/CameraObject.h"
#include "workers/StartUpTestHarness.h"

namespace ossel::picturetest {
namespace {

using startuptest::InThreadWorker;

// encodeAndSave1 through the command host, over a real store and images folder.
class PixieAddTest : public InThreadWorker {
 protected:
  // The base set-up has to come first: the gallery path hangs off its folder and insert needs its
  // store. The tray must exist before a test calls newGroup or request, since both copy trayId.
  void SetUp() override {
    InThreadWorker::SetUp();
    std::filesystem::create_directories(gallery());
    trayId = insert(0, 2, 0, 0, "Kitchen");
  }

  std::filesystem::path gallery() const { return folder.path() / "gallery"; }

  // A new photo group for the tray, as the tray layer makes it.
  vODataObject newGroup() const {
    // The id keeps its default because the group is not stored yet; the worker's answer brings the
    // real one. Parent and region both point to the tray, as in the rows the tests insert
    // themselves.
    vODataObject group;
    group.typeId = 3;
    group.domainId = 2;
    group.parentId = trayId;
    group.region = trayId;
    group.name = "Kitchen";
    group.isEnabled = true;
    group.pixieObject = std::make_shared<PixieObject>();
    return group;
  }

  Value request(const std::filesystem::path& picture, const vODataObject& group, const std::string& filename = "") {
    CameraObject camera;
    // An empty filename means the picture's own name. Passing one lets a test send a name that
    // disagrees with the URL, such as "../../fine.jpg".
    camera.filename = filename.empty() ? picture.filename().string() : filename;
    camera.url = FileSystem::pathToUrl(picture);
    camera.trayId = trayId;
    camera.requestType = CameraObject::REQUEST_TRAY;
    camera.pixieVOData = group;
    return MessageCodec::toByteArray(camera.toValue());
  }

  // The stored group, or nothing when the answer was null.
  std::optional<vODataObject> add(const std::filesystem::path& picture, const vODataObject& group, bool exists,
                                  double scale = 1, const std::string& filename = "") {
    // One answer is expected even for a refusal, so a silent worker fails here rather than looking
    // like a refused picture. The payload follows the command name, hence index 1.
    const auto messages = run(Value::array({OsselWorker::ENCODE_AND_SAVE, request(picture, group, filename), exists, scale}));
    EXPECT_EQ(messages.size(), 1u);
    if (messages.empty()) return std::nullopt;
    const auto stored = MessageCodec::fromByteArray(messages.back()[1]);
    if (!stored) return std::nullopt;
    return vODataObject::fromValue(*stored);
  }

  std::vector<vODataObject> photoGroups() {
    std::vector<vODataObject> groups;
    for (auto& row : rows()) {
      // Type 3 is what newGroup sets; the tray rows are inserted with type 0 and drop out.
      if (row.typeId == 3) groups.push_back(row);
    }
    return groups;
  }

  // Counts every entry in the folder, so a stray file shows up too. One added picture accounts for
  // two: a small and a large thumbnail.
  std::size_t imageFiles() const { return FileSystem::listFolder(folders.images).size(); }

  std::int32_t trayId = -1;
};

TEST_F(PixieAddTest, AFirstPictureMakesTwoFramedUncompressedThumbnailsAndOneGroupRow) {
  const auto picture = gallery() / "holiday.jpg";
  // The colours meet at x = 500. The centred 500 x 500 square spans x = 250 to 749, so the border
  // falls in the middle of the thumbnail; a square cut from the left edge would be red throughout.
  writeHalves(picture, 1000, 500);
  const auto stored = add(picture, newGroup(), false);
  ASSERT_TRUE(stored);
  EXPECT_GT(stored->id, trayId);
  EXPECT_EQ(stored->typeId, 3);
  EXPECT_EQ(stored->parentId, trayId);
  ASSERT_TRUE(stored->pixieObject);
  EXPECT_EQ(stored->pixieObject->smallThumbnailURL,
            std::vector<std::string>{FileSystem::pathToUrl(folders.images / "holiday_smallThumb.png")});
  EXPECT_EQ(stored->pixieObject->largeThumbnailURL,
            std::vector<std::string>{FileSystem::pathToUrl(folders.images / "holiday_largeThumb.png")});
  EXPECT_EQ(stored->pixieObject->maxPictureURL, std::vector<std::string>{FileSystem::pathToUrl(picture)});
  EXPECT_EQ(photoGroups().size(), 1u);
  EXPECT_TRUE(std::filesystem::exists(picture));  // the picture itself stays where it was

  for (const auto& [name, side] : {std::pair{"holiday_smallThumb.png", 229}, std::pair{"holiday_largeThumb.png", 458}}) {
    SCOPED_TRACE(name);
    const auto bytes = FileSystem::readFile(folders.images / name);
    ASSERT_TRUE(bytes);
    EXPECT_TRUE(hasOnlyStoredBlocks(*bytes));
    EXPECT_EQ(modeOf(folders.images / name), 0600u) << "only the user reads the thumbnails";
    const QImage thumbnail = readImage(folders.images / name);
    ASSERT_EQ(thumbnail.width(), side);
    ASSERT_EQ(thumbnail.height(), side);
    // The frame is two pixels wide: 0 and 1 are white and the picture starts at 2. At the far end
    // the last picture pixel is side - 3, which is 226 for the small thumbnail and 455 for the
    // large one.
    EXPECT_TRUE(isWhite(thumbnail.pixel(0, 0)));
    EXPECT_TRUE(isWhite(thumbnail.pixel(1, 1)));
    EXPECT_TRUE(isWhite(thumbnail.pixel(side - 1, side - 1)));
    EXPECT_TRUE(isRed(thumbnail.pixel(2, 2)));
    EXPECT_TRUE(isBlue(thumbnail.pixel(side - 3, side - 3)));
    // The picture's middle lies in the middle: it was cropped equally on both sides.
    EXPECT_TRUE(isRed(thumbnail.pixel(side / 2 - 6, side / 2)));
    EXPECT_TRUE(isBlue(thumbnail.pixel(side / 2 + 6, side / 2)));
  }
}

TEST_F(PixieAddTest, TheScaleSetsTheThumbnailSides) {
  const auto picture = gallery() / "holiday.png";
  writeHalves(picture, 1000, 500);
  ASSERT_TRUE(add(picture, newGroup(), false, 1.5));
  // The sides are cut to whole pixels: 229 x 1.5 = 343.5 gives 343, while 458 x 1.5 is exactly
  // 687.
  EXPECT_EQ(readImage(folders.images / "holiday_smallThumb.png").width(), 343);
  EXPECT_EQ(readImage(folders.images / "holiday_largeThumb.png").width(), 687);
  const QImage large = readImage(folders.images / "holiday_largeThumb.png");
  EXPECT_TRUE(isWhite(large.pixel(2, 2)));  // (687 - 681) / 2 = 3 white pixels
  EXPECT_TRUE(isRed(large.pixel(3, 3)));
}

TEST_F(PixieAddTest, ASecondPictureIsAppendedAndAnEqualNameGetsItsOwnThumbnails) {
  const auto first = gallery() / "IMG_1.jpg";
  writeHalves(first, 300, 200);
  const auto stored = add(first, newGroup(), false);
  ASSERT_TRUE(stored);
  // A second folder is needed to get two different pictures with the same file name, which would
  // otherwise claim the same thumbnail names.
  std::filesystem::create_directories(gallery() / "other");
  const auto second = gallery() / "other" / "IMG_1.jpg";
  writeHalves(second, 200, 300);
  // Passes on the group as it was answered, with its id and first picture, so the worker must
  // extend that row instead of adding one.
  const auto again = add(second, *stored, true);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->id, stored->id);
  ASSERT_EQ(again->pixieObject->smallThumbnailURL.size(), 2u);
  EXPECT_EQ(again->pixieObject->largeThumbnailURL.size(), 2u);
  EXPECT_EQ(again->pixieObject->maxPictureURL,
            (std::vector<std::string>{FileSystem::pathToUrl(first), FileSystem::pathToUrl(second)}));
  EXPECT_NE(again->pixieObject->smallThumbnailURL[0], again->pixieObject->smallThumbnailURL[1]);
  EXPECT_EQ(imageFiles(), 4u);
  EXPECT_EQ(photoGroups().size(), 1u);
}

TEST_F(PixieAddTest, TwoQuickAddsToANewGroupKeepBothPicturesInOneRow) {
  const auto first = gallery() / "a.jpg";
  const auto second = gallery() / "b.jpg";
  writeHalves(first, 400, 300);
  writeHalves(second, 300, 400);
  // Both leave before either is answered, each with the group as it was.
  worker.onMessage(Value::array({OsselWorker::ENCODE_AND_SAVE, request(first, newGroup()), false, 1}));
  worker.onMessage(Value::array({OsselWorker::ENCODE_AND_SAVE, request(second, newGroup()), false, 1}));
  ASSERT_TRUE(RunLoop::current().runUntil([&] { return channel.messages.size() >= 2; }));
  const auto groups = photoGroups();
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups[0].pixieObject->maxPictureURL,
            (std::vector<std::string>{FileSystem::pathToUrl(first), FileSystem::pathToUrl(second)}));
  EXPECT_EQ(groups[0].pixieObject->smallThumbnailURL.size(), 2u);
  const auto last = MessageCodec::fromByteArray(channel.messages[1][1]);
  ASSERT_TRUE(last);
  // The second answer must already show both pictures, because the asker replaces its own outdated
  // group with it.
  EXPECT_EQ(vODataObject::fromValue(*last).pixieObject->maxPictureURL.size(), 2u);
}

TEST_F(PixieAddTest, DummyEntriesMakeWayForTheFirstPicture) {
  const auto picture = gallery() / "p.bmp";
  writeHalves(picture, 60, 40);
  auto group = newGroup();
  // The lists differ in length on purpose, to show that each gives up one dummy per picture. The
  // small list goes from two dummies to one dummy and the new URL, still 2 entries; the large list
  // goes from one dummy to just the new URL.
  group.pixieObject->smallThumbnailURL = {"dummy", "dummy"};
  group.pixieObject->largeThumbnailURL = {"dummy"};
  group.pixieObject = group.pixieObject;
  // Stores the same lists under a real row, so that the claim of an existing group is true and the
  // dummies are found in the request and the store alike.
  group.id = insert(3, 2, trayId, trayId, "Kitchen", group.pixieObject->toValue().dump());
  const auto stored = add(picture, group, true);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->pixieObject->smallThumbnailURL.size(), 2u);  // only the first dummy went
  EXPECT_EQ(stored->pixieObject->smallThumbnailURL[0], "dummy");
  EXPECT_EQ(stored->pixieObject->largeThumbnailURL.size(), 1u);
  EXPECT_NE(stored->pixieObject->largeThumbnailURL[0], "dummy");
}

TEST_F(PixieAddTest, FileTypesAreMatchedWithoutCaseOnTheLastExtension) {
  struct Case {
    const char* filename;
    const char* format;
    const char* thumbnail;  // null: refused
  };
  // The rows build on each other, so their order matters: "scan.Tif" gets "scan-2" because
  // "scan.tiff" has already taken "scan". In "a.png.jpg" only ".jpg" is the extension and "a.png"
  // stays as the stem. The last two hold valid PNG data, so it is their names that get them
  // refused.
  for (const Case& row : {Case{"IMG_0001.JPG", "JPG", "IMG_0001_smallThumb.png"},
                          Case{"photo.jpeg", "JPG", "photo_smallThumb.png"},
                          Case{"scan.tiff", "TIFF", "scan_smallThumb.png"},
                          Case{"scan.Tif", "TIFF", "scan-2_smallThumb.png"},
                          Case{"a.png.jpg", "JPG", "a.png_smallThumb.png"},
                          Case{"drawing.bmp", "BMP", "drawing_smallThumb.png"},
                          Case{"x.gif.txt", "PNG", nullptr},
                          Case{"noextension", "PNG", nullptr}}) {
    SCOPED_TRACE(row.filename);
    const auto picture = gallery() / row.filename;
    // The format is given outright because Qt cannot derive one from a name such as "noextension",
    // and saving would fail.
    writeHalves(picture, 64, 48, row.format);
    // Earlier rows leave their thumbnails behind, so a refusal is measured against the count just
    // before it, not against zero.
    const std::size_t before = imageFiles();
    const auto stored = add(picture, newGroup(), !photoGroups().empty() ? true : false);
    if (row.thumbnail == nullptr) {
      EXPECT_FALSE(stored);
      EXPECT_EQ(imageFiles(), before);
    } else {
      ASSERT_TRUE(stored);
      EXPECT_TRUE(std::filesystem::exists(folders.images / row.thumbnail));
    }
  }
}

TEST_F(PixieAddTest, RefusedPicturesLeaveNothingBehind) {
  writeBytes(gallery() / "notes.png", "these are words, not pixels");
  writeBmpHeader(gallery() / "huge.bmp", 20000, 6000);  // 120 megapixels claimed, none there
  writeHalves(gallery() / "fine.jpg", 40, 40);
  // The GIF and the PNG are tiny on disk but stand for 100 million pixels each, so a limit on file
  // size alone would let them through.
  writeScreenBomb(gallery() / "screen.gif");
  writePixelBomb(gallery() / "pixels.png");
  makeFifo(gallery() / "pipe.jpg");
  struct Case {
    const char* label;
    std::filesystem::path picture;
    double scale;
    std::string filename;
  };
  // The climbing name has to stay last: it is the one row that succeeds, and its thumbnails would
  // break the check for an empty folder in any row after it.
  for (const Case& row : {Case{"not a picture", gallery() / "notes.png", 1, ""},
                          Case{"too many pixels", gallery() / "huge.bmp", 1, ""},
                          Case{"a 35-byte GIF of 10000 x 10000", gallery() / "screen.gif", 1, ""},
                          Case{"a 12 KB PNG of 10000 x 10000", gallery() / "pixels.png", 1, ""},
                          Case{"a pipe that never answers", gallery() / "pipe.jpg", 1, ""},
                          Case{"no such file", gallery() / "gone.jpg", 1, ""},
                          Case{"scale 0", gallery() / "fine.jpg", 0, ""},
                          Case{"scale out of reach", gallery() / "fine.jpg", 1e6, ""},
                          Case{"a name that climbs out", gallery() / "fine.jpg", 1, "../../fine.jpg"}}) {
    SCOPED_TRACE(row.label);
    const auto stored = add(row.picture, newGroup(), false, row.scale, row.filename);
    if (std::string(row.label) == "a name that climbs out") {
      // Only the plain name counts: the thumbnails land in the images folder.
      ASSERT_TRUE(stored);
      EXPECT_TRUE(std::filesystem::exists(folders.images / "fine_smallThumb.png"));
      continue;
    }
    EXPECT_FALSE(stored);
    EXPECT_EQ(imageFiles(), 0u);
    EXPECT_TRUE(photoGroups().empty());
  }
  // A reader may still be waiting on the pipe although its request was answered; this lets it
  // finish before the fixture goes away.
  releaseFifo(gallery() / "pipe.jpg");
}

TEST_F(PixieAddTest, ANameAStoredRowHoldsIsNotGivenToAnotherPicture) {
  // An earlier circle.png whose thumbnails are not in the folder (yet): its row still
  // names them, so a new circle.png must not take them.
  auto earlier = newGroup();
  earlier.pixieObject->smallThumbnailURL = {FileSystem::pathToUrl(folders.images / "circle_smallThumb.png")};
  earlier.pixieObject->largeThumbnailURL = {FileSystem::pathToUrl(folders.images / "circle_largeThumb.png")};
  earlier.pixieObject->maxPictureURL = {FileSystem::pathToUrl(gallery() / "old" / "circle.png")};
  const std::int32_t otherTray = insert(0, 3, 0, 0, "Weekly shop");
  // The name is held by a group of another tray, so looking through the asking tray's own group
  // would not find the clash. Nor would a look into the folder, where no such file exists.
  insert(3, 3, otherTray, otherTray, "Weekly shop", earlier.pixieObject->toValue().dump());

  const auto picture = gallery() / "circle.png";
  writeHalves(picture, 120, 80);
  const auto stored = add(picture, newGroup(), false);
  ASSERT_TRUE(stored);
  const std::string small = stored->pixieObject->smallThumbnailURL.at(0);
  const std::string large = stored->pixieObject->largeThumbnailURL.at(0);
  EXPECT_NE(small, earlier.pixieObject->smallThumbnailURL[0]);
  EXPECT_NE(large, earlier.pixieObject->largeThumbnailURL[0]);
  EXPECT_FALSE(std::filesystem::exists(folders.images / "circle_smallThumb.png"));
  EXPECT_TRUE(std::filesystem::exists(*FileSystem::urlToPath(small)));
  EXPECT_TRUE(std::filesystem::exists(*FileSystem::urlToPath(large)));
  // The large name still follows from the small one.
  EXPECT_EQ(WorkerPixieFiles::largeThumbnailNameFor(FileSystem::urlToPath(small)->filename().string()),
            FileSystem::urlToPath(large)->filename().string());
}

TEST_F(PixieAddTest, AnAddWhoseRowCannotBeStoredDeletesTheThumbnailsItWrote) {
  writeHalves(gallery() / "lost.jpg", 80, 60);
  auto group = newGroup();
  group.id = 9999;  // claims to be stored, but no such row
  EXPECT_FALSE(add(gallery() / "lost.jpg", group, true));
  // The null answer may arrive before the files are deleted, so the loop gets up to two seconds.
  // The result is ignored because the next line checks the count anyway.
  RunLoop::current().runUntil([&] { return imageFiles() == 0; }, std::chrono::seconds(2));
  EXPECT_EQ(imageFiles(), 0u);
  EXPECT_TRUE(photoGroups().empty());
}

}  // namespace
}  // namespace ossel::picturetest
