/*
 * Tests how MyResource turns a texture name into an Image, using a store with one known texture.
 * The fixture gives the store to the hub through a static setter, getImage() looks the name up
 * there, and a magenta placeholder stands in when the name or the whole store is missing. Because
 * the store is shared statically, it is set back to null after each test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/display/AssetManager.h"
#include "platform/display/Image.h"
#include "platform/display/Texture.h"
#include "utils/DebugLog.h"
#include "utils/MyResource.h"

namespace ossel {
namespace {

class MyResourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    store = std::make_shared<AssetManager>(1);
    store->addTexture("Help/quick_help", Texture::fromColor(120, 80, 0xFF336699));
    MyResource::setAssetStore(store);
  }
  void TearDown() override { MyResource::setAssetStore(nullptr); }

  std::shared_ptr<AssetManager> store;
};

TEST_F(MyResourceTest, EveryCallMakesANewImageOfTheNamedTexture) {
  auto& hub = MyResource::getInstance();
  EXPECT_EQ(&hub, &MyResource::getInstance());
  const auto first = hub.getImage("Help/quick_help");
  const auto second = hub.getImage("Help/quick_help");
  ASSERT_NE(first, nullptr);
  EXPECT_NE(first, second);
  // The two images are separate objects, but the texture is the store's own, so its pixels are not
  // loaded again for each image.
  EXPECT_EQ(first->texture(), store->getTexture("Help/quick_help"));
  EXPECT_DOUBLE_EQ(first->width(), 120);
  EXPECT_DOUBLE_EQ(first->height(), 80);
  EXPECT_TRUE(first->smoothing());
}

TEST_F(MyResourceTest, UnknownTextureGivesAVisiblePlaceholderAndADebugLine) {
  std::vector<std::string> lines;
  DebugLog::setSink([&lines](const std::string& line) { lines.push_back(line); });
  DebugLog::setCanDebug(true);
  const auto image = MyResource::getInstance().getImage("Messages/not_there");
  // The sink writes to a local vector by reference, and both settings are static. They are reset
  // before the checks, because a failing ASSERT leaves the test early and would skip a reset
  // placed further down.
  DebugLog::setCanDebug(false);
  DebugLog::setSink({});
  ASSERT_EQ(lines.size(), 1U);
  EXPECT_NE(lines[0].find("Messages/not_there"), std::string::npos);
  ASSERT_NE(image, nullptr);
  ASSERT_NE(image->texture(), nullptr);
  EXPECT_DOUBLE_EQ(image->width(), MyResource::PLACEHOLDER_SIZE);
  EXPECT_DOUBLE_EQ(image->height(), MyResource::PLACEHOLDER_SIZE);
  // Four bytes per pixel in the order alpha, red, green, blue. Only the first pixel is looked at.
  const Bytes pixels = image->texture()->toArgbPixels();
  ASSERT_GE(pixels.size(), 4U);
  EXPECT_EQ(pixels[0], 0xFF);  // opaque
  EXPECT_EQ(pixels[1], 0xFF);  // magenta: red and blue, no green
  EXPECT_EQ(pixels[2], 0x00);
  EXPECT_EQ(pixels[3], 0xFF);
}

TEST_F(MyResourceTest, WithoutAnAssetStoreEveryImageIsThePlaceholder) {
  MyResource::setAssetStore(nullptr);
  const auto image = MyResource::getInstance().getImage("background_app");
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->texture(), MyResource::getInstance().placeholderTexture());
}

TEST_F(MyResourceTest, DataFilesComeFromTheSharedStoreByBaseName) {
  store->addObject("data_trays", Value{{"snippetBg", {{"baseWidth", 457.5}}}});
  const Value* trays = MyResource::assetStore()->getObject("data_trays");
  // ASSERT ends the test here on null, where EXPECT would go on to dereference it.
  ASSERT_NE(trays, nullptr);
  EXPECT_DOUBLE_EQ((*trays)["snippetBg"]["baseWidth"].get<double>(), 457.5);
}

}  // namespace
}  // namespace ossel
