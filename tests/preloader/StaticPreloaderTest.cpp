/*
 * Puts the static splash on a test stage and checks its layout both in numbers and in a
 * screenshot. The parameterised test repeats the sizing and placing rules for each screen, and the
 * plain tests pin down the two scaling outcomes and the clean-up by destroy(). The splash is added
 * to the stage before its pictures are read.
 */
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "support/StageHarness.h"
#include "support/PictureChecks.h"
#include "mvc/view/OsselStaticPreloader.h"
#include "platform/display/Image.h"
#include "platform/display/Texture.h"

namespace ossel {
namespace {

// The shot name serves twice, as screenshot name and as test name, so it may hold only letters,
// digits and underscores.
struct SplashCase {
  double screenWidth;
  double screenHeight;
  const char* shot;
};

class StaticSplash : public ::testing::TestWithParam<SplashCase> {};

// The splash lies on the same stage as everything else, before the application's root exists.
TEST_P(StaticSplash, FillsTheScreenAndPlacesTheCentrePictureByTheSplashRules) {
  const SplashCase& screen = GetParam();
  StageHarness harness(screen.screenWidth, screen.screenHeight);
  auto splash = std::make_shared<OsselStaticPreloader>();
  harness.stage().addChild(splash);

  const auto& background = splash->background();
  const auto& content = splash->contentBmp();
  ASSERT_TRUE(background && content);
  EXPECT_EQ(background->name(), "background");
  EXPECT_EQ(content->name(), "contentBmp");
  EXPECT_DOUBLE_EQ(background->x(), 0);
  EXPECT_DOUBLE_EQ(background->y(), 0);
  EXPECT_NEAR(background->width(), harness.stageWidth(), 1e-9);
  EXPECT_NEAR(background->height(), harness.stageHeight(), 1e-9);

  const double naturalWidth = content->texture()->width();
  // The picture may take nine tenths of the width. For the 800-point picture, a 1080 stage allows
  // 972 and it keeps scale 1; an 886 stage allows about 797, so it shrinks to roughly 0.997.
  const double limit = 0.9 * background->width();
  if (naturalWidth > limit) {
    EXPECT_NEAR(content->width(), limit, 1e-9);
    // Both axes shrink by the same factor, so the picture keeps its proportions.
    EXPECT_NEAR(content->scaleX(), content->scaleY(), 1e-12);
  } else {
    EXPECT_DOUBLE_EQ(content->scaleX(), 1);
  }
  EXPECT_NEAR(content->x() + content->width() / 2, background->width() / 2, 1e-9);
  // Of the free height, 45 % lies above the picture and 55 % below. A picture 800 high on a 1920
  // background would start at 504, a little above the true middle at 560.
  EXPECT_NEAR(content->y(), (background->height() - content->height()) * 0.45, 1e-9);

  const test::Picture shot(harness.screenshot(screen.shot));
  ASSERT_TRUE(shot.loaded());
  // The shares are lower bounds on how much of the shot has the colour, which proves that the
  // pictures were really drawn and not only placed.
  EXPECT_GT(shot.share(test::Picture::vivid), 0.08);     // the coloured slices
  EXPECT_GT(shot.share(test::Picture::deepBlue), 0.01);  // the eye and the name
  EXPECT_TRUE(test::Picture::light(shot.at(0.5, 0.02)));  // the pale background
}

// 1080 wide: the 800-point picture fits; 886 wide: it is cut down to 90 % of the width.
INSTANTIATE_TEST_SUITE_P(Screens, StaticSplash,
                         ::testing::Values(SplashCase{1080, 1920, "splash_1080x1920"},
                                           SplashCase{1080, 2340, "splash_1080x2340"}),
                         [](const auto& info) { return std::string(info.param.shot); });

TEST(StaticSplashRules, TheCentrePictureIsShrunkOnlyWhenTooWide) {
  StageHarness wide(1080, 1920);
  auto fits = std::make_shared<OsselStaticPreloader>();
  wide.stage().addChild(fits);
  EXPECT_DOUBLE_EQ(fits->contentBmp()->scaleX(), 1);

  StageHarness narrow(1080, 2340);
  auto shrunk = std::make_shared<OsselStaticPreloader>();
  narrow.stage().addChild(shrunk);
  // The narrow stage cuts off only a fraction of a percent, so the check asks for less than 1 and
  // not for a clear gap.
  EXPECT_LT(shrunk->contentBmp()->scaleX(), 1);
}

TEST(StaticSplashRules, DestroyFreesThePicturesAndLeavesTheStage) {
  StageHarness harness;
  auto splash = std::make_shared<OsselStaticPreloader>();
  harness.stage().addChild(splash);
  // The textures are fetched before destroy(), because afterwards they are no longer to be reached
  // through the splash.
  const auto backgroundTexture = splash->background()->texture();
  const auto contentTexture = splash->contentBmp()->texture();

  splash->destroy();

  EXPECT_TRUE(backgroundTexture->isDisposed());
  EXPECT_TRUE(contentTexture->isDisposed());
  EXPECT_EQ(splash->numChildren(), 0);
  // The link must be cut on both sides: the splash has no parent and the stage no child.
  EXPECT_EQ(splash->parent(), nullptr);
  EXPECT_EQ(harness.stage().numChildren(), 0);
}

}  // namespace
}  // namespace ossel
