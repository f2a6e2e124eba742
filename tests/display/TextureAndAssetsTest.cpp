#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <thread>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QColor>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "platform/SharedPixels.h"
#include "platform/display/AssetManager.h"
#include "platform/display/Image.h"
#include "platform/display/ManualFrameClock.h"
#include "platform/display/RasterPrefetch.h"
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

TEST(Texture, TellsWhetherItsPixelsAreOpaqueAndWhetherItsEdgesAreClear) {
  // Three by three: a clear ring around one opaque pixel, or opaque all over.
  Bytes ring(9 * 4, 0);
  ring[4 * 4] = ring[4 * 4 + 1] = 0xff;
  const auto clearRing = Texture::fromArgbPixels(3, 3, ring);
  const auto solid = Texture::fromColor(3, 3, 0xff00ff00);
  ASSERT_TRUE(clearRing && solid);
  EXPECT_TRUE(clearRing->hasClearEdgesFor(1));
  EXPECT_FALSE(clearRing->isOpaqueFor(1));
  EXPECT_TRUE(solid->isOpaqueFor(1));
  EXPECT_FALSE(solid->hasClearEdgesFor(1));
  // The middle alone: its own edges are its one opaque pixel.
  const auto middle = Texture::fromTexture(clearRing, {1, 1, 1, 1});
  ASSERT_TRUE(middle);
  EXPECT_TRUE(middle->isOpaqueFor(1));
  EXPECT_FALSE(middle->hasClearEdgesFor(1));
}

TEST(Texture, ArgbPixelsTakenOverAreRearrangedWhereTheyLie) {
  const Bytes pixels{0xff, 0xff, 0, 0, 0x80, 0, 0xff, 0x10, 0, 0, 0, 0, 0xff, 0xff, 0xff, 0xff};
  Bytes wrongSize = pixels;
  EXPECT_EQ(Texture::fromArgbPixels(3, 2, std::move(wrongSize)), nullptr);
  EXPECT_EQ(wrongSize, pixels) << "a refused buffer is left as it was";

  Bytes given = pixels;
  const std::uint8_t* const where = given.data();
  auto texture = Texture::fromArgbPixels(2, 2, std::move(given), 2);
  ASSERT_TRUE(texture);
  EXPECT_EQ(texture->image().constBits(), where) << "the picture keeps the given bytes, no copy";
  EXPECT_EQ(texture->toArgbPixels(), pixels);
  // A copy of the picture outlives the texture; the buffer goes with the last of them.
  const QImage kept = texture->image();
  texture.reset();
  EXPECT_EQ(kept.pixel(1, 0), qRgba(0, 0xff, 0x10, 0x80));
}

TEST(Texture, ArgbPixelsOfAPremultipliedPictureMatchQtsOwnConversion) {
  // Every alpha with every colour value it allows, and a region that leaves the
  // picture's first column and row out.
  QImage picture(257, 257, QImage::Format_ARGB32_Premultiplied);
  picture.fill(Qt::transparent);
  for (int alpha = 0; alpha < 256; ++alpha) {
    for (int value = 0; value <= alpha; ++value) picture.setPixel(value + 1, alpha + 1, qRgba(value, alpha - value, value / 2, alpha));
  }
  const auto whole = std::make_shared<Texture>(std::make_shared<const QImage>(picture), 1);
  const auto texture = Texture::fromTexture(whole, {1, 1, 256, 256});
  ASSERT_TRUE(texture);
  const QImage expected = picture.copy(1, 1, 256, 256).convertToFormat(QImage::Format_ARGB32);
  const Bytes bytes = texture->toArgbPixels();
  ASSERT_EQ(bytes.size(), 256U * 256U * 4U);
  int mismatches = 0;
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 256; ++x) {
      const QRgb want = expected.pixel(x, y);
      const std::uint8_t* got = &bytes[(static_cast<std::size_t>(y) * 256 + x) * 4];
      mismatches += got[0] != qAlpha(want) || got[1] != qRed(want) || got[2] != qGreen(want) || got[3] != qBlue(want);
    }
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(Texture, SvgIsRasterisedAtTheScale) {
  const auto texture = Texture::fromSvgData(svg(30, 20), 3);
  ASSERT_TRUE(texture);
  EXPECT_EQ(texture->nativeWidth(), 90);
  EXPECT_EQ(texture->nativeHeight(), 60);
  EXPECT_DOUBLE_EQ(texture->width(), 30);
  EXPECT_EQ(Texture::fromSvgData("not svg"), nullptr);
}

TEST(Texture, AnSvgDrawnAheadShowsThePixelsOfOneDrawnWhenShown) {
  // The texture's own scale and another density.
  for (const double density : {2.0, 3.0}) {
    SCOPED_TRACE(density);
    const auto ahead = Texture::fromSvgData(svg(30, 20), 2);
    const auto whenShown = Texture::fromSvgData(svg(30, 20), 2);
    ASSERT_TRUE(ahead && whenShown);
    EXPECT_FALSE(ahead->hasPixelsFor(density));
    ahead->drawAhead(density);
    EXPECT_TRUE(ahead->hasPixelsFor(density));
    EXPECT_FALSE(ahead->hasPixelsFor(density + 1)) << "only the density asked for is drawn";
    const Texture::Raster drawn = ahead->rasterFor(density);
    const Texture::Raster expected = whenShown->rasterFor(density);
    EXPECT_EQ(drawn.image->copy(QRectF(drawn.region.x, drawn.region.y, drawn.region.width, drawn.region.height).toRect()),
              expected.image->copy(
                  QRectF(expected.region.x, expected.region.y, expected.region.width, expected.region.height).toRect()));
    EXPECT_DOUBLE_EQ(drawn.scale, expected.scale);
  }
  // A picture that is not SVG has its pixels already; a disposed one draws nothing.
  const auto solid = Texture::fromColor(3, 3, 0xff00ff00);
  solid->drawAhead(2);
  EXPECT_FALSE(solid->hasPixelsFor(2));
  const auto disposed = Texture::fromSvgData(svg(30, 20), 1);
  disposed->dispose();
  disposed->drawAhead(1);
  EXPECT_FALSE(disposed->hasPixelsFor(1));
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

// A texture drawn at another density is rasterised once for it: an SVG from its own
// source (sharp at any size), a picture scaled smoothly; sub-textures map into the
// same raster; the texture's own density draws the texture itself.
TEST(Texture, IsRasterisedOnceForTheDensityItIsDrawnAt) {
  const auto icon = Texture::fromSvgData(svg(30, 20), 1);
  ASSERT_TRUE(icon);
  const auto own = icon->rasterFor(1);
  EXPECT_EQ(own.image, &icon->image());
  const auto half = icon->rasterFor(0.5);
  ASSERT_NE(half.image, nullptr);
  EXPECT_EQ(half.image->size(), QSize(15, 10));
  EXPECT_EQ(half.region, (Rectangle{0, 0, 15, 10}));
  EXPECT_DOUBLE_EQ(half.scale, 0.5);
  EXPECT_EQ(icon->rasterFor(0.5).image, half.image) << "made once";
  EXPECT_EQ(QColor(half.image->pixel(7, 5)), QColor(0, 0, 255));

  const auto part = Texture::fromTexture(icon, {10, 4, 20, 16});
  ASSERT_TRUE(part);
  const auto partHalf = part->rasterFor(0.5);
  EXPECT_EQ(partHalf.image, half.image) << "a sub-texture shares its parent's raster";
  EXPECT_EQ(partHalf.region, (Rectangle{5, 2, 10, 8}));

  const auto picture = Texture::fromColor(40, 40, 0xff00ff00, 2);  // 80 pixels at scale 2
  const auto pictureRaster = picture->rasterFor(1.5);
  EXPECT_EQ(pictureRaster.image->size(), QSize(60, 60));
  EXPECT_EQ(QColor(pictureRaster.image->pixel(30, 30)), QColor(0, 255, 0));
}

// Pictures drawn ahead, at the display's density, are taken by the textures that are
// shown at that density, once; a file changed since is drawn afresh; a texture never
// draws its own scale for a frame at another density.
TEST(RasterPrefetch, ShownTexturesTakeWhatWasDrawnAheadOnceAndOnlyWhileTheFileIsUnchanged) {
  QTemporaryDir folder;
  const fs::path root = folder.path().toStdString();
  const fs::path file = root / "pictures" / "icon.svg";
  writeFile(file, svg(40, 20));
  auto& prefetch = RasterPrefetch::instance();
  prefetch.setDisplayDensity(0.5);
  prefetch.prefetch({root / "pictures", root / "missing", root / "missing.svg"}, 2);
  prefetch.setDisplayDensity(0);

  const auto texture = Texture::fromSvg(file.string(), 2);
  ASSERT_TRUE(texture);
  EXPECT_EQ(texture->nativeWidth(), 80);
  EXPECT_FALSE(texture->hasPixels()) << "nothing is drawn until it is shown";
  const auto half = texture->rasterFor(0.5);
  EXPECT_EQ(half.image->size(), QSize(20, 10));
  EXPECT_EQ(prefetch.take(file, 0.5), std::nullopt) << "handed out once";
  EXPECT_EQ(texture->image().size(), QSize(80, 40)) << "its own scale, only once its pixels are read";

  prefetch.prefetch({file}, 1);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));  // a later modification time
  writeFile(file, "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'><rect width='10' height='10' "
                  "fill='#ff0000'/></svg>");
  const auto changed = Texture::fromSvg(file.string(), 1);
  ASSERT_TRUE(changed);
  EXPECT_EQ(changed->nativeWidth(), 10) << "the changed file, not what was drawn of the old one";
  EXPECT_EQ(QColor(changed->image().pixel(5, 5)), QColor(255, 0, 0));
  prefetch.clear();
}

// The store hands out the SVG texture in use, and a new undrawn one once nothing holds
// it any more: the pixels go with the last holder.
TEST(AssetManager, AnSvgTextureNothingHoldsIsLetGo) {
  QTemporaryDir temp;
  const fs::path root = temp.path().toStdString();
  writeFile(root / "textures/big.svg", svg(200, 100));
  AssetManager store(1);
  // A picture added under the name before the load (as the preloader's are) gives way to it.
  const auto early = Texture::fromColor(4, 4, 0xff0000ff);
  store.addTexture("big", early);
  store.enqueue((root / "textures").string());
  bool done = false;
  store.loadQueue([](double) {}, {}, [&done] { done = true; });
  ASSERT_TRUE(pumpUntil(done));

  auto shown = store.getTexture("big");
  ASSERT_TRUE(shown);
  EXPECT_NE(shown, early);
  if (store.getTexture("big") == early) store.removeTexture("big", false);
  EXPECT_EQ(store.getTexture("big"), shown) << "the one in use";
  EXPECT_DOUBLE_EQ(shown->width(), 200);
  (void)shown->rasterFor(0.5);
  ASSERT_TRUE(shown->hasPixels());
  const std::weak_ptr<Texture> held = shown;
  shown.reset();
  EXPECT_TRUE(held.expired()) << "the store does not keep what nothing holds";
  const auto again = store.getTexture("big");
  ASSERT_TRUE(again);
  EXPECT_FALSE(again->hasPixels());
  EXPECT_EQ(store.getTextureNames(), (std::vector<std::string>{"big"}));
}

// A stage drawn at half its size with the textures rasterised for that density shows
// the same picture as the full-size frame brought down, and its pixel grid holds.
TEST(Texture, AHalfSizeFrameMatchesTheFullFrameScaledDown) {
  auto stage = std::make_shared<Stage>(200, 200, std::make_shared<ManualFrameClock>());
  stage->setColor(0xffffff);
  auto image = stage->addChild(std::make_shared<Image>(Texture::fromSvgData(svg(60, 40), 1)));
  image->setPosition(41, 20);  // an odd position lands between half-size pixels
  const QImage full = stage->drawToImage(1);
  const QImage half = stage->drawToImage(0.5);
  ASSERT_EQ(half.size(), QSize(100, 100));
  EXPECT_EQ(QColor(half.pixel(35, 20)), QColor(0, 0, 255));
  EXPECT_EQ(QColor(half.pixel(10, 10)), QColor(255, 255, 255));
  const QImage reduced = full.scaled(half.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  int differing = 0;
  for (int y = 0; y < 100; ++y) {
    for (int x = 0; x < 100; ++x) differing += QColor(half.pixel(x, y)) != QColor(reduced.pixel(x, y)) ? 1 : 0;
  }
  EXPECT_LT(differing, 100) << "at most the edge columns and rows differ";
}

TEST(Texture, StageSnapshotShowsWhatIsDrawn) {
  auto stage = std::make_shared<Stage>(4, 4, std::make_shared<ManualFrameClock>());
  stage->setColor(0x000000);
  auto image = stage->addChild(std::make_shared<Image>(Texture::fromColor(2, 2, 0xffff0000)));
  image->setPosition(2, 2);
  const SharedPixels pixels = stage->snapshotPixels();
  ASSERT_EQ(pixels.width(), 4);
  ASSERT_EQ(pixels.height(), 4);
  EXPECT_EQ(pixels.alpha(), SharedPixels::Alpha::Premultiplied);
  EXPECT_EQ(pixels.words()[0], 0xff000000u);
  EXPECT_EQ(pixels.words()[15], 0xffff0000u);
  // A later frame draws elsewhere: the snapshot stays as it was taken.
  image->setPosition(0, 0);
  (void)stage->drawToImage();
  EXPECT_EQ(pixels.words()[0], 0xff000000u);
  // Shown as a texture, the pixels are not copied.
  const auto texture = Texture::fromSharedPixels(pixels);
  ASSERT_TRUE(texture);
  EXPECT_EQ(texture->image().constBits(), reinterpret_cast<const uchar*>(pixels.words()));
  EXPECT_EQ(texture->toImage().pixel(3, 3), 0xffff0000u);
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
