/*
 * Exercises the worker's thumbnail files and picture caches, partly by messages to the worker and
 * partly by calling WorkerPixieFiles directly. Deleting, encoding and saving report through
 * callbacks or finish after the reply, so the tests turn the run loop until a flag is set or a
 * file is gone before they look at the result. The message tests start from a stored photo group
 * with real files in the images folder and the gallery. Tests that move the storage root put the
 * earlier one back, because the root is shared by the whole process.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "StartUpTestHarness.h"
#include "platform/StorageDirectory.h"
#include "workers/WorkerPixieFiles.h"

namespace ossel::startuptest {
namespace {

class PixieFilesTest : public InThreadWorker {
 protected:
  void SetUp() override {
    InThreadWorker::SetUp();
    std::filesystem::create_directories(gallery());
  }

  std::filesystem::path gallery() const { return folder.path() / "gallery"; }
  static void touch(const std::filesystem::path& file) { std::ofstream(file) << "png"; }

  // A stored photo group holding the named pictures, thumbnails and picture files made.
  vODataObject photoGroup(const std::vector<std::string>& names) {
    vODataObject group;
    group.pixieObject = std::make_shared<PixieObject>();
    // The three lists run in parallel: index i means the same picture in each, and deletePicture
    // relies on that when it erases one index from all of them.
    for (const auto& name : names) {
      for (const char* size : {"small", "large"}) touch(folders.images / (name + "_" + size + "Thumb.png"));
      touch(gallery() / (name + ".jpg"));
      group.pixieObject->smallThumbnailURL.push_back(FileSystem::pathToUrl(folders.images / (name + "_smallThumb.png")));
      group.pixieObject->largeThumbnailURL.push_back(FileSystem::pathToUrl(folders.images / (name + "_largeThumb.png")));
      group.pixieObject->maxPictureURL.push_back(FileSystem::pathToUrl(gallery() / (name + ".jpg")));
    }
    // The lists must be filled before this line, since the row stores their JSON text. The fields
    // set afterwards repeat the row's type 3 and domain 2, so the record sent to the worker agrees
    // with the stored one.
    group.id = insert(3, 2, 34, 34, "Photos", group.pixieObject->toValue().dump());
    group.typeId = 3;
    group.domainId = 2;
    group.name = group.content = "Photos";
    group.isEnabled = true;
    return group;
  }

  // Takes picture i out of the lists as the thumbnail view does, and asks the worker.
  Value deletePicture(vODataObject group, std::size_t i, const std::string& smallUrl = "") {
    // The group is passed by value, but its copy still shares the lists through the pointer.
    // Copying them here keeps the caller's group complete, so a test can compare with it
    // afterwards or delete index 0 again.
    auto lists = std::make_shared<PixieObject>(*group.pixieObject);
    // Both URLs are taken before the erasing, after which index i would mean the next picture or
    // none. A given smallUrl replaces the stored one in the message.
    const std::string small = smallUrl.empty() ? lists->smallThumbnailURL[i] : smallUrl;
    const std::string picture = lists->maxPictureURL[i];
    lists->smallThumbnailURL.erase(lists->smallThumbnailURL.begin() + static_cast<std::ptrdiff_t>(i));
    lists->largeThumbnailURL.erase(lists->largeThumbnailURL.begin() + static_cast<std::ptrdiff_t>(i));
    lists->maxPictureURL.erase(lists->maxPictureURL.begin() + static_cast<std::ptrdiff_t>(i));
    group.pixieObject = lists;
    const auto messages = run(Value::array({OsselWorker::DELETE_PIXIES, MessageCodec::toByteArray(group.toValue()),
                                            small, picture}));
    EXPECT_EQ(messages.size(), 1u);
    // The second element is the stored record as bytes, or null when the row could not be found.
    return messages.back()[1];
  }

  // Gives up after two seconds without reporting anything, so the caller has to check the file
  // itself.
  void waitUntilGone(const std::filesystem::path& file) {
    RunLoop::current().runUntil([&] { return !std::filesystem::exists(file); }, 2s);
  }
};

// The request names the small thumbnail and the picture, and the lists sent along no longer hold
// the large thumbnail. Its file must disappear all the same.
TEST_F(PixieFilesTest, DeletingOneOfTwoPicturesRemovesItsTwoThumbnailsOnly) {
  const auto group = photoGroup({"p1", "p2"});
  const auto stored = MessageCodec::fromByteArray(deletePicture(group, 0));
  ASSERT_TRUE(stored.has_value());
  const auto record = vODataObject::fromValue(*stored);
  EXPECT_EQ(record.id, group.id);
  EXPECT_EQ(record.pixieObject->maxPictureURL, std::vector<std::string>{group.pixieObject->maxPictureURL[1]});
  // The wait is for the large thumbnail, and the small one is expected to be gone by then too.
  waitUntilGone(folders.images / "p1_largeThumb.png");
  EXPECT_FALSE(std::filesystem::exists(folders.images / "p1_smallThumb.png"));
  EXPECT_FALSE(std::filesystem::exists(folders.images / "p1_largeThumb.png"));
  EXPECT_TRUE(std::filesystem::exists(folders.images / "p2_smallThumb.png"));
  EXPECT_TRUE(std::filesystem::exists(folders.images / "p2_largeThumb.png"));
  EXPECT_TRUE(std::filesystem::exists(gallery() / "p1.jpg"));  // the picture itself stays
}

// The row keeps a picture object with three empty lists; it does not lose the object.
TEST_F(PixieFilesTest, DeletingTheLastPictureStoresThreeEmptyLists) {
  const auto group = photoGroup({"p1"});
  const auto stored = MessageCodec::fromByteArray(deletePicture(group, 0));
  ASSERT_TRUE(stored.has_value());
  const auto record = vODataObject::fromValue(*stored);
  ASSERT_TRUE(record.pixieObject);
  EXPECT_EQ(*record.pixieObject, PixieObject{});
}

TEST_F(PixieFilesTest, ANameFromAMessageNeverReachesOutsideTheImagesFolder) {
  const auto group = photoGroup({"p1"});
  // The stem "outside" exists in both sizes because a small thumbnail's name also leads to its
  // large one, so a path that was followed could cost either file.
  for (const char* name : {"outside_smallThumb.png", "outside_largeThumb.png"}) touch(folder.path() / "ossel" / name);
  const std::string climbing = FileSystem::pathToUrl(folders.images) + "/../outside_smallThumb.png";
  EXPECT_FALSE(deletePicture(group, 0, climbing).is_null());
  // The row still exists after the first request, and the group still has its picture at index 0,
  // so a second request can try the backslash form.
  EXPECT_FALSE(deletePicture(group, 0, "..\\outside_smallThumb.png").is_null());
  // The condition is never met, so the loop runs for the full 100 ms. A late deletion thus gets
  // time to happen before the files are checked.
  RunLoop::current().runUntil([] { return false; }, 100ms);
  EXPECT_TRUE(std::filesystem::exists(folder.path() / "ossel" / "outside_smallThumb.png"));
  EXPECT_TRUE(std::filesystem::exists(folder.path() / "ossel" / "outside_largeThumb.png"));
}

TEST_F(PixieFilesTest, DeletingFromARowThatIsGoneAnswersNull) {
  auto group = photoGroup({"p1"});
  execute("delete from mainApp where nId=" + std::to_string(group.id));
  EXPECT_TRUE(deletePicture(group, 0).is_null());
}

// A plain name is what follows the last slash or backslash, with percent escapes decoded, so
// "b%20c.png" gives "b c.png". A text ending in a slash or in ".." has no name.
TEST(PixieFileNames, PlainNamesAndThumbnailNames) {
  const std::vector<std::pair<std::string, std::string>> plain = {
      {"file:///a/b/c_smallThumb.png", "c_smallThumb.png"}, {"a\\b/c.png", "c.png"},
      {"../../etc/passwd", "passwd"},                       {"file:///a/b%20c.png", "b c.png"},
      {"..", ""},                                            {"dir/", ""}};
  for (const auto& [input, name] : plain) EXPECT_EQ(WorkerPixieFiles::plainFileName(input), name) << input;

  EXPECT_EQ(WorkerPixieFiles::largeThumbnailNameFor("IMG_7_smallThumb.png"), "IMG_7_largeThumb.png");
  // Without the small-thumbnail ending there is no stem to carry over, and the result is the bare
  // large ending.
  EXPECT_EQ(WorkerPixieFiles::largeThumbnailNameFor("picture.png"), "_largeThumb.png");

  const WorkerPixieFiles files("/images");
  // The folders in the URL are ignored and the last name is put under the images folder, which
  // need not exist for this.
  EXPECT_EQ(files.resolve("file:///elsewhere/../x_smallThumb.png"), std::filesystem::path("/images/x_smallThumb.png"));
  EXPECT_FALSE(files.resolve("..").has_value());
}

// The stem counts as taken when either size exists. IMG_1 is blocked by its small file, giving
// IMG_1-2; that one is then blocked by its large file, giving IMG_1-3. The source's folder and
// file ending play no part.
TEST(PixieFileNames, ATakenThumbnailNameGetsADistinguishingSuffix) {
  TemporaryFolder folder;
  const WorkerPixieFiles files(folder.path());
  EXPECT_EQ(files.uniqueThumbnailName("file:///DCIM/IMG_1.jpg"), "IMG_1");
  std::ofstream(folder.path() / "IMG_1_smallThumb.png") << "x";
  EXPECT_EQ(files.uniqueThumbnailName("file:///Other/IMG_1.jpg"), "IMG_1-2");
  std::ofstream(folder.path() / "IMG_1-2_largeThumb.png") << "x";
  EXPECT_EQ(files.uniqueThumbnailName("IMG_1.png"), "IMG_1-3");
}

TEST(PixieFileNames, EmptyingAMissingOrEmptyFolderEndsAtOnceWithoutProgress) {
  TemporaryFolder folder;
  for (const auto& images : {folder.path() / "missing", folder.path()}) {
    const WorkerPixieFiles files(images);
    // The callbacks hold references to these locals, so the run loop has to deliver the end before
    // the round is over.
    bool ended = false;
    std::vector<std::string> texts;
    files.deleteThumbnailFiles({"a_smallThumb.png"}, [&] { ended = true; },
                               [&](const std::string& text) { texts.push_back(text); });
    EXPECT_FALSE(ended);  // never inside the call
    EXPECT_TRUE(RunLoop::current().runUntil([&] { return ended; }));
    EXPECT_TRUE(texts.empty());
  }
}

// The number picks the list that gets the URL: 0 for small thumbnails, 2 for full pictures. The
// placeholder leaves all three lists, not just the chosen one.
TEST(PixieFileNames, TranslateToVOTakesOutThePlaceholderAndAddsTheUrl) {
  vODataObject record;
  record.pixieObject = std::make_shared<PixieObject>(PixieObject{{"dummy"}, {"dummy"}, {"dummy"}});
  WorkerPixieFiles::translateToVO(record, {{"url", "file:///p.jpg"}}, 2);
  EXPECT_EQ(*record.pixieObject, (PixieObject{{}, {}, {"file:///p.jpg"}}));

  // A record without a picture object is given one on the first call. The number 3 matches no
  // list, so its URL is dropped.
  vODataObject empty;
  WorkerPixieFiles::translateToVO(empty, {{"url", "file:///s.png"}}, 0);
  WorkerPixieFiles::translateToVO(empty, {{"url", "file:///x.png"}}, 3);
  EXPECT_EQ(*empty.pixieObject, (PixieObject{{"file:///s.png"}, {}, {}}));
}

TEST(PixieFileNames, EncodesStoredPngAndSavesItInTheImagesFolder) {
  BitmapData bitmap{3, 2, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0x80FFFFFF, 0xFF000000, 0x00000000}};
  std::optional<Bytes> png;
  // A separate flag marks the answer, because an empty optional is also an answer and would look
  // like none having come.
  bool encoded = false;
  WorkerPixieFiles::encode(bitmap, [&](std::optional<Bytes> bytes) {
    png = std::move(bytes);
    encoded = true;
  });
  ASSERT_TRUE(RunLoop::current().runUntil([&] { return encoded; }));
  ASSERT_TRUE(png.has_value());
  const std::string text(png->begin(), png->end());
  EXPECT_EQ(text.substr(1, 3), "PNG");
  const auto idat = text.find("IDAT");
  ASSERT_NE(idat, std::string::npos);
  // Compressed data starts four bytes after the position of "IDAT", behind the chunk's type. The
  // first byte there is the zlib method, whose low four bits are 8 for deflate. Two bytes on comes
  // the first block's header, where bits 1 and 2 are zero for a stored, uncompressed block.
  EXPECT_EQ(static_cast<unsigned char>(text[idat + 4]) & 0x0F, 8);        // zlib: deflate
  EXPECT_EQ(static_cast<unsigned char>(text[idat + 6]) & 0x06, 0x00);     // a stored block

  TemporaryFolder folder;
  const auto previousRoot = StorageDirectory::root();
  StorageDirectory::setRoot(folder.path());
  const auto images = folder.path() / "ossel" / "images";
  std::filesystem::create_directories(images);
  const WorkerPixieFiles files(images);
  // The outer optional separates a null answer from no answer. A callback that does not come
  // leaves the text "no answer", which fails the null checks below instead of passing them.
  const auto save = [&](const std::string& destination, const std::string& name) {
    std::optional<Value> saved;
    files.saveImageToPNG(destination, name, *png, [&](const Value& file) { saved = file; });
    EXPECT_TRUE(RunLoop::current().runUntil([&] { return saved.has_value(); }));
    return saved.value_or(Value("no answer"));
  };
  // The name is cut down to its last part, so the "../" does not lead out of the folder. The
  // destination may be a native path, as here, or a file URL, as in the second save.
  const Value saved = save(images.string(), "../p_smallThumb.png");
  EXPECT_EQ(saved["filename"], "p_smallThumb.png");
  EXPECT_EQ(saved["nativePath"], (images / "p_smallThumb.png").string());
  EXPECT_EQ(saved["url"], FileSystem::pathToUrl(images / "p_smallThumb.png"));
  EXPECT_EQ(FileSystem::readFile(images / "p_smallThumb.png"), png);
  EXPECT_EQ(save(FileSystem::pathToUrl(images), "q.png")["filename"], "q.png");

  // Only a folder inside the storage folder takes a file.
  for (const std::string& outside : {folder.path().parent_path().string(), (images / ".." / ".." / "..").string(),
                                     std::string("/tmp"), std::string()}) {
    SCOPED_TRACE(outside);
    EXPECT_TRUE(save(outside, "r.png").is_null());
  }
  StorageDirectory::setRoot(previousRoot);
}

// A thumbnail that cannot be deleted is skipped without "Deleted image...", which
// follows only a deletion that happened while another file is still waiting.
TEST(PixieFileNames, DeletingByListReportsOnlyTheFilesItDeleted) {
  TemporaryFolder folder;
  const auto previousRoot = StorageDirectory::root();
  StorageDirectory::setRoot(folder.path());
  for (const char* name : {"a_smallThumb.png", "c_smallThumb.png"}) std::ofstream(folder.path() / name) << "png";
  // A folder with something in it cannot be removed like a file, which makes this entry fail while
  // its name looks like any thumbnail's.
  std::filesystem::create_directories(folder.path() / "b_smallThumb.png" / "inside");  // cannot be deleted
  const WorkerPixieFiles files(folder.path());
  std::vector<std::string> texts;
  bool ended = false;
  files.deleteImagesByList({FileSystem::pathToUrl(folder.path() / "a_smallThumb.png"), "file:///gone_smallThumb.png",
                            FileSystem::pathToUrl(folder.path() / "b_smallThumb.png"),
                            FileSystem::pathToUrl(folder.path() / "c_smallThumb.png")},
                           [&] { ended = true; }, [&](const std::string& text) { texts.push_back(text); });
  ASSERT_TRUE(RunLoop::current().runUntil([&] { return ended; }));
  // Of the four entries, a is deleted while others wait and gives "Deleted image...". The missing
  // file and the folder b add no text, and c is deleted with nothing left waiting, so it adds none
  // either.
  EXPECT_EQ(texts, (std::vector<std::string>{"Deleting image...", "Deleted image..."}));
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "a_smallThumb.png"));
  EXPECT_TRUE(std::filesystem::exists(folder.path() / "b_smallThumb.png"));
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "c_smallThumb.png"));
  StorageDirectory::setRoot(previousRoot);
}

// The flag chooses the cache: false empties the large pictures and true the thumbnails. The reply
// repeats the command without any payload.
TEST_F(PixieFilesTest, ClearPixieCacheEmptiesOnlyTheNamedCache) {
  auto& caches = worker.pixieCaches();
  caches.bmdObjectThumbnail()["file:///a.png#1"] = BitmapData{1, 1, {0}};
  caches.bmdObjectLarge()["file:///a.png#2"] = BitmapData{1, 1, {0}};
  const auto messages = run(Value::array({OsselWorker::CLEAR_PIXIE_CACHE, false}));
  EXPECT_EQ(messages, std::vector<Value>{Value::array({OsselWorker::CLEAR_PIXIE_CACHE})});
  EXPECT_TRUE(caches.bmdObjectLarge().empty());
  EXPECT_EQ(caches.bmdObjectThumbnail().size(), 1u);
  run(Value::array({OsselWorker::CLEAR_PIXIE_CACHE, true}));
  EXPECT_TRUE(caches.bmdObjectThumbnail().empty());
}

}  // namespace
}  // namespace ossel::startuptest
