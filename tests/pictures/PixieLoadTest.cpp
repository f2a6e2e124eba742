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
    return Value(messages.back().begin() + 1, messages.back().end());
  }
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
  EXPECT_EQ(pixels, (Bytes{0xFF, 0xFF, 0x00, 0x00, 0xFF, 0x00, 0x00, 0xFF}));
  EXPECT_EQ(answer[1], 2);
  EXPECT_EQ(answer[2], 1);
  EXPECT_EQ(answer[3], "Kitchen-5-1-rb");
}

TEST_F(PixieLoadTest, ALargePictureIsScaledDownToTheStageWidthButNeverShrunkBelowIt) {
  struct Case {
    int width, height, addWidth, expectedWidth, expectedHeight;
  };
  for (const Case& row : {Case{4000, 2000, 0, 1080, 540}, Case{1081, 1000, 0, 1080, 999}, Case{1080, 50, 0, 1080, 50},
                          Case{540, 720, 0, 540, 720}, Case{3000, 1000, 120, 1200, 400}}) {
    SCOPED_TRACE(std::to_string(row.width) + " x " + std::to_string(row.height));
    const auto file = gallery() / ("p" + std::to_string(row.width) + ".jpg");
    writeHalves(file, row.width, row.height);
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
  const std::string huge = FileSystem::pathToUrl(gallery() / "huge.bmp");
  EXPECT_EQ(load(huge, false, "page-2"), Value::array({nullptr, 0, 0, "page-2"}));
}

TEST_F(PixieLoadTest, TheThumbnailCacheHoldsElevenAndStillDeliversAfterTheFileIsGone) {
  const auto file = folders.images / "c_smallThumb.png";
  writeHalves(file, 8, 8);
  const std::string url = FileSystem::pathToUrl(file);
  for (int i = 0; i < 11; ++i) ASSERT_EQ(load(url, true, "view-" + std::to_string(i))[1], 8);
  EXPECT_EQ(worker.pixieCaches().bmdObjectThumbnail().size(), 11u);
  ASSERT_EQ(load(url, true, "view-11")[1], 8);
  EXPECT_EQ(worker.pixieCaches().bmdObjectThumbnail().size(), 11u);

  std::filesystem::remove(file);
  EXPECT_EQ(load(url, true, "view-11")[3], "view-11");  // from the cache

  run(Value::array({OsselWorker::CLEAR_PIXIE_CACHE, false}));
  EXPECT_EQ(worker.pixieCaches().bmdObjectThumbnail().size(), 11u);
  run(Value::array({OsselWorker::CLEAR_PIXIE_CACHE, true}));
  EXPECT_TRUE(worker.pixieCaches().bmdObjectThumbnail().empty());
}

}  // namespace
}  // namespace ossel::picturetest
