/*
 * Asks the worker for pictures by URL and checks the answer, which carries ARGB bytes, width,
 * height and the asker's tag, or null, 0, 0 and the tag on refusal. Thumbnails are served from the
 * images folder; a full picture from the gallery needs a stored group that names it, so tests call
 * storeGroupNaming before load. The later tests add what happens around a load: a picture that
 * never opens, progress messages and the thumbnail cache.
 */
#include <gtest/gtest.h>

#include "PictureFixtures.h"
#include "workers/StartUpTestHarness.h"

namespace ossel::picturetest {
namespace {

using startuptest::InThreadWorker;

class PixieLoadTest : public InThreadWorker {
 protected:
  void SetUp() override {
    InThreadWorker::SetUp();
    std::filesystem::create_directories(gallery());
  }
  std::filesystem::path gallery() const { return folder.path() / "gallery"; }

  // The answer's values after the name: pixels, width, height, tag.
  Value load(const std::string& url, bool isThumbnail, const std::string& tag = "tag-1", double addWidth = 0) {
    const auto messages =
        run(Value::array({OsselWorker::LOAD_PIXIES, url, isThumbnail, 1.0, addWidth, 0.0, tag}));
    EXPECT_FALSE(messages.empty());
    if (messages.empty()) return Value();
    // Progress messages can come before the answer, so the last message counts. Dropping its name
    // makes index 0 the pixels and index 3 the tag.
    return Value(messages.back().begin() + 1, messages.back().end());
  }

  // A stored photo group whose pictures are at these URLs: the viewer asks for no others.
  void storeGroupNaming(const std::vector<std::string>& pictureUrls) {
    // The three lists are kept equally long, one entry per picture; the thumbnails are
    // placeholders because only the full picture's URL matters here. Each call adds a tray and a
    // group, so URLs from earlier calls stay allowed.
    PixieObject lists;
    lists.maxPictureURL = pictureUrls;
    lists.smallThumbnailURL.assign(pictureUrls.size(), "dummy");
    lists.largeThumbnailURL.assign(pictureUrls.size(), "dummy");
    const std::int32_t tray = insert(0, 2, 0, 0, "Kitchen");
    insert(3, 2, tray, tray, "Kitchen", lists.toValue().dump());
  }
  static Value failure(const std::string& tag) { return Value::array({nullptr, 0, 0, tag}); }
};

TEST_F(PixieLoadTest, AThumbnailArrivesAsArgbPixelsWithItsTag) {
  QImage picture(2, 1, QImage::Format_ARGB32);
  picture.setPixel(0, 0, qRgb(255, 0, 0));
  picture.setPixel(1, 0, qRgb(0, 0, 255));
  ASSERT_TRUE(picture.save(QString::fromStdString((folders.images / "rb_smallThumb.png").string())));
  const Value answer = load(FileSystem::pathToUrl(folders.images / "rb_smallThumb.png"), true, "Kitchen-5-1-rb");
  ASSERT_EQ(answer.size(), 4u);
  ASSERT_TRUE(answer[0].is_binary());
  const Bytes pixels(answer[0].get_binary().begin(), answer[0].get_binary().end());
  // Four bytes per pixel in the order alpha, red, green, blue: red is FF FF 00 00 and blue is FF
  // 00 00 FF. PNG is lossless, so the bytes can be compared exactly.
  EXPECT_EQ(pixels, (Bytes{0xFF, 0xFF, 0x00, 0x00, 0xFF, 0x00, 0x00, 0xFF}));
  EXPECT_EQ(answer[1], 2);
  EXPECT_EQ(answer[2], 1);
  EXPECT_EQ(answer[3], "Kitchen-5-1-rb");
}

TEST_F(PixieLoadTest, ALargePictureIsScaledDownToTheStageWidthButNeverShrunkBelowIt) {
  struct Case {
    int width, height, addWidth, expectedWidth, expectedHeight;
  };
  // The target width is 1080 plus the added width, and the height follows in proportion: 4000 x
  // 2000 becomes 1080 x 540, and 1081 x 1000 gives 999.07, so 999. With 120 added, 3000 x 1000
  // becomes 1200 x 400. Pictures no wider than the target keep their size.
  for (const Case& row : {Case{4000, 2000, 0, 1080, 540}, Case{1081, 1000, 0, 1080, 999}, Case{1080, 50, 0, 1080, 50},
                          Case{540, 720, 0, 540, 720}, Case{3000, 1000, 120, 1200, 400}}) {
    SCOPED_TRACE(std::to_string(row.width) + " x " + std::to_string(row.height));
    const auto file = gallery() / ("p" + std::to_string(row.width) + ".jpg");
    writeHalves(file, row.width, row.height);
    storeGroupNaming({FileSystem::pathToUrl(file)});
    const Value answer = load(FileSystem::pathToUrl(file), false, "page", row.addWidth);
    ASSERT_EQ(answer.size(), 4u);
    EXPECT_EQ(answer[1], row.expectedWidth);
    EXPECT_EQ(answer[2], row.expectedHeight);
    ASSERT_TRUE(answer[0].is_binary());
    EXPECT_EQ(answer[0].get_binary().size(), static_cast<std::size_t>(row.expectedWidth) * row.expectedHeight * 4);
  }
  // An added width that does not fit an int adds nothing.
  const Value answer = load(FileSystem::pathToUrl(gallery() / "p4000.jpg"), false, "page", 1e20);
  ASSERT_EQ(answer.size(), 4u);
  EXPECT_EQ(answer[1], 1080);
}

TEST_F(PixieLoadTest, RefusedLoadsAnswerNullWithTheAskersTag) {
  writeHalves(gallery() / "outside_smallThumb.png", 10, 10);
  writeBytes(folders.images / "words_smallThumb.png", "not a picture");
  writeBmpHeader(gallery() / "huge.bmp", 20000, 6000);
  for (const std::string& url :
       {std::string(), std::string("http://example.invalid/a_smallThumb.png"),
        FileSystem::pathToUrl(folders.images / "missing_smallThumb.png"),
        FileSystem::pathToUrl(gallery() / "outside_smallThumb.png"),  // a thumbnail outside the images folder
        FileSystem::pathToUrl(folders.images) + "/../gallery/outside_smallThumb.png",
        (folders.images / "words_smallThumb.png").string(),  // a path, not a file URL
        FileSystem::pathToUrl(folders.images / "words_smallThumb.png")}) {
    SCOPED_TRACE(url);
    EXPECT_EQ(load(url, true, "Kitchen-3-1-x"), Value::array({nullptr, 0, 0, "Kitchen-3-1-x"}));
  }
  writeScreenBomb(gallery() / "screen.gif");
  writePixelBomb(gallery() / "pixels.png");
  for (const char* name : {"huge.bmp", "screen.gif", "pixels.png"}) {
    SCOPED_TRACE(name);
    const std::string url = FileSystem::pathToUrl(gallery() / name);
    // With a group naming the picture, its origin is no longer a ground for refusal; what is left
    // is the picture itself.
    storeGroupNaming({url});
    EXPECT_EQ(load(url, false, "page-2"), failure("page-2"));
  }
}

TEST_F(PixieLoadTest, AFullPictureComesOnlyFromTheImagesFolderOrAStoredGroup) {
  const auto chosen = gallery() / "chosen.jpg";
  writeHalves(chosen, 300, 200);
  const std::string url = FileSystem::pathToUrl(chosen);
  EXPECT_EQ(load(url, false, "page-1"), failure("page-1")) << "no group holds it";
  storeGroupNaming({url});
  // The earlier refusal of the same URL must not stick once a group names it. At 300 pixels wide
  // it arrives unscaled.
  EXPECT_EQ(load(url, false, "page-1")[1], 300);
  writeHalves(folders.images / "kept_largeThumb.png", 458, 458);
  EXPECT_EQ(load(FileSystem::pathToUrl(folders.images / "kept_largeThumb.png"), false, "page-2")[1], 458);
}

TEST_F(PixieLoadTest, APipeIsAnsweredNullAndThePicturesAfterItStillArrive) {
  const auto pipe = gallery() / "pipe.jpg";
  makeFifo(pipe);
  const auto next = gallery() / "next.png";
  writeHalves(next, 200, 100);
  storeGroupNaming({FileSystem::pathToUrl(pipe), FileSystem::pathToUrl(next)});
  worker.onMessage(Value::array({OsselWorker::LOAD_PIXIES, FileSystem::pathToUrl(pipe), false, 1.0, 0, 0, "page-0"}));
  worker.onMessage(Value::array({OsselWorker::LOAD_PIXIES, FileSystem::pathToUrl(next), false, 1.0, 0, 0, "page-1"}));
  std::vector<Value> answers;
  const auto bothAnswered = [&] {
    // The channel keeps all messages and this condition runs repeatedly, so the list is rebuilt
    // each time to avoid counting an answer twice.
    answers.clear();
    for (const auto& message : channel.messages) {
      if (message[0] == OsselWorker::LOAD_PIXIES) answers.emplace_back(message.begin() + 1, message.end());
    }
    return answers.size() == 2;
  };
  // The pipe's load ends only by running into the time limit, so the wait has to be longer than
  // that to leave room for the second picture.
  EXPECT_TRUE(RunLoop::current().runUntil(bothAnswered, WorkerPixieLoad::TIME_LIMIT + std::chrono::seconds(2)));
  // Comes before the assertion below, which would leave the test early and the reader waiting.
  releaseFifo(pipe);
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(answers[0], failure("page-0"));
  EXPECT_EQ(answers[1][1], 200);
  EXPECT_EQ(answers[1][3], "page-1");
}

TEST_F(PixieLoadTest, ALargePictureReportsItsProgressWhileItLoads) {
  const auto file = gallery() / "large.jpg";
  // Noise hardly compresses, so the file is big enough to be read in several steps and to report
  // progress more than once.
  writeNoise(file, 1600, 1200);
  storeGroupNaming({FileSystem::pathToUrl(file)});
  const auto messages = run(Value::array({OsselWorker::LOAD_PIXIES, FileSystem::pathToUrl(file), false, 1.0, 0, 0, "p"}));
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages.back()[0], OsselWorker::LOAD_PIXIES);
  std::vector<double> ratios;
  for (const auto& message : messages) {
    if (message[0] != "type:progress") continue;
    EXPECT_EQ(message[1], OsselWorker::LOAD_PIXIES);
    EXPECT_EQ(message[3], "p");
    ratios.push_back(message[2].get<double>());
  }
  EXPECT_GE(ratios.size(), 3u);
  EXPECT_TRUE(std::is_sorted(ratios.begin(), ratios.end()));
  EXPECT_LT(ratios.front(), 0.5);
}

TEST_F(PixieLoadTest, TheThumbnailCacheHoldsElevenAndStillDeliversAfterTheFileIsGone) {
  const auto file = folders.images / "c_smallThumb.png";
  writeHalves(file, 8, 8);
  const std::string url = FileSystem::pathToUrl(file);
  // The same URL under eleven tags fills eleven places, so the tag is part of what the cache tells
  // entries apart by. A twelfth tag then leaves the size at 11: an older entry has made way.
  for (int i = 0; i < 11; ++i) ASSERT_EQ(load(url, true, "view-" + std::to_string(i))[1], 8);
  EXPECT_EQ(worker.pixieCaches().bmdObjectThumbnail().size(), 11u);
  ASSERT_EQ(load(url, true, "view-11")[1], 8);
  EXPECT_EQ(worker.pixieCaches().bmdObjectThumbnail().size(), 11u);

  std::filesystem::remove(file);
  // Repeats the newest tag, which must still be cached; an older one might have been dropped and
  // would need the deleted file.
  EXPECT_EQ(load(url, true, "view-11")[3], "view-11");  // from the cache

  // The flag decides whether thumbnails are cleared too: false leaves all eleven in place, true
  // empties the cache.
  run(Value::array({OsselWorker::CLEAR_PIXIE_CACHE, false}));
  EXPECT_EQ(worker.pixieCaches().bmdObjectThumbnail().size(), 11u);
  run(Value::array({OsselWorker::CLEAR_PIXIE_CACHE, true}));
  EXPECT_TRUE(worker.pixieCaches().bmdObjectThumbnail().empty());
}

}  // namespace
}  // namespace ossel::picturetest
