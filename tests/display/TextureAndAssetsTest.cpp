#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "platform/display/AssetManager.h"
#include "platform/display/Image.h"
#include "platform/display/ManualFrameClock.h"
#include "platform/display/Stage.h"
#include "platform/display/Texture.h"

namespace ossel {
namespace {

namespace fs = std::filesystem;

void writeFile(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

std::string svg(int width, int height) {
  return "<svg xmlns='http://www.w3.org/2000/svg' width='" + std::to_string(width) + "' height='" +
         std::to_string(height) + "'><rect width='100%' height='100%' fill='#0000ff'/></svg>";
}

bool pumpUntil(const bool& done) {
  QElapsedTimer timer;
  timer.start();
  while (!done && timer.elapsed() < 5000) QCoreApplication::processEvents();
  return done;
}

TEST(Texture, ArgbPixelsRoundTripExactly) {
  // Two by two: opaque red, half-transparent green, clear, opaque white.
  const Bytes pixels{0xff, 0xff, 0, 0, 0x80, 0, 0xff, 0x10, 0, 0, 0, 0, 0xff, 0xff, 0xff, 0xff};
  const auto texture = Texture::fromArgbPixels(2, 2, pixels, 2);
  ASSERT_TRUE(texture);
  EXPECT_EQ(texture->toArgbPixels(), pixels);
  EXPECT_DOUBLE_EQ(texture->width(), 1);  // two pixels at scale 2
  EXPECT_EQ(Texture::fromArgbPixels(3, 2, pixels), nullptr) << "byte count does not match";

  const auto corner = Texture::fromTexture(texture, {0.5, 0.5, 0.5, 0.5});
  ASSERT_TRUE(corner);
  EXPECT_EQ(corner->toArgbPixels(), (Bytes{0xff, 0xff, 0xff, 0xff}));
}

TEST(Texture, SvgIsRasterisedAtTheScale) {
  const auto texture = Texture::fromSvgData(svg(30, 20), 3);
  ASSERT_TRUE(texture);
  EXPECT_EQ(texture->nativeWidth(), 90);
  EXPECT_EQ(texture->nativeHeight(), 60);
  EXPECT_DOUBLE_EQ(texture->width(), 30);
  EXPECT_EQ(Texture::fromSvgData("not svg"), nullptr);
}

TEST(Texture, SvgKeepsAFractionalSize) {
  for (const auto& [width, height] : {std::pair{457.5, 62.7}, std::pair{495.0, 70.5}, std::pair{457.5, 307.5}}) {
    const std::string size = "width='" + std::to_string(width) + "' height='" + std::to_string(height) + "'";
    const auto texture = Texture::fromSvgData("<svg xmlns='http://www.w3.org/2000/svg' " + size + " viewBox='0 0 " +
                                              std::to_string(width) + " " + std::to_string(height) + "'/>");
    ASSERT_TRUE(texture);
    EXPECT_NEAR(texture->width(), width, 1e-9);
    EXPECT_NEAR(texture->height(), height, 1e-9);
  }
  // A picture drawn at another size than its view box keeps its own size.
  const auto scaled = Texture::fromSvgData("<svg xmlns='http://www.w3.org/2000/svg' width='80' height='40' viewBox='0 0 8 4'/>");
  ASSERT_TRUE(scaled);
  EXPECT_DOUBLE_EQ(scaled->width(), 80);
}

TEST(Texture, StageSnapshotShowsWhatIsDrawn) {
  auto stage = std::make_shared<Stage>(4, 4, std::make_shared<ManualFrameClock>());
  stage->setColor(0x000000);
  auto image = stage->addChild(std::make_shared<Image>(Texture::fromColor(2, 2, 0xffff0000)));
  image->setPosition(2, 2);
  const Bytes pixels = stage->snapshotArgb();
  ASSERT_EQ(pixels.size(), 4u * 4u * 4u);
  auto pixel = [&](int x, int y) {
    const std::size_t i = (static_cast<std::size_t>(y) * 4 + x) * 4;
    return Bytes(pixels.begin() + static_cast<std::ptrdiff_t>(i), pixels.begin() + static_cast<std::ptrdiff_t>(i) + 4);
  };
  EXPECT_EQ(pixel(0, 0), (Bytes{0xff, 0, 0, 0}));
  EXPECT_EQ(pixel(3, 3), (Bytes{0xff, 0xff, 0, 0}));
}

TEST(AssetManager, NamesAtlasEntriesDataAndSounds) {
  QTemporaryDir temp;
  const fs::path root = temp.path().toStdString();
  writeFile(root / "assets/textures/Help/quick_help.svg", svg(10, 10));
  writeFile(root / "assets/textures/logo.svg", svg(40, 20));
  writeFile(root / "assets/textures/broken.svg", "<svg");
  writeFile(root / "assets/data/dbScript.json", R"({"tables": ["mainApp"]})");
  writeFile(root / "assets/audio/click.wav", "RIFF");
  AssetManager assets(2);
  assets.enqueue((root / "assets/textures").string());
  assets.enqueue((root / "assets/data").string());
  assets.enqueue((root / "assets/audio").string());
  assets.enqueue((root / "ossel/jot_textures").string());  // missing: adds nothing
  EXPECT_EQ(assets.numQueuedAssets(), 5);

  std::vector<double> ratios;
  std::vector<std::string> errors;
  bool done = false;
  assets.loadQueue([&](double r) { ratios.push_back(r); }, [&](const std::string& e) { errors.push_back(e); },
                   [&] { done = true; });
  EXPECT_TRUE(ratios.empty()) << "nothing is reported inside the call";
  ASSERT_TRUE(pumpUntil(done));

  ASSERT_TRUE(assets.getTexture("Help/quick_help"));
  EXPECT_EQ(assets.getTexture("logo")->nativeWidth(), 80);
  EXPECT_EQ(assets.getTexture("quick_help"), nullptr);
  EXPECT_EQ(errors.size(), 1u);
  ASSERT_NE(assets.getObject("dbScript"), nullptr);
  EXPECT_EQ((*assets.getObject("dbScript"))["tables"][0], "mainApp");
  EXPECT_FALSE(assets.getSoundPath("click").empty());
  ASSERT_FALSE(ratios.empty());
  EXPECT_DOUBLE_EQ(ratios.back(), 1.0);
  EXPECT_TRUE(std::is_sorted(ratios.begin(), ratios.end()));

  const auto logo = assets.getTexture("logo");
  assets.removeTexture("logo");
  EXPECT_TRUE(logo->isDisposed());
  EXPECT_EQ(assets.getTextureNames("Help/"), std::vector<std::string>{"Help/quick_help"});
}

TEST(AssetManager, EmptyQueueStillCompletes) {
  AssetManager assets;
  bool done = false;
  assets.loadQueue([](double) {}, {}, [&] { done = true; });
  EXPECT_FALSE(done);
  EXPECT_TRUE(pumpUntil(done));
}

}  // namespace
}  // namespace ossel
