// Pictures of what the user sees during the start-up, at two screen sizes, in the
// test output folder: the splash, the animated preloader and the start scene.
#include <gtest/gtest.h>

#include <string>

#include "support/AppHarness.h"
#include "support/PictureChecks.h"
#include "mvc/view/AnimatedPreloader.h"
#include "mvc/view/Ossel.h"
#include "mvc/view/OsselApplication.h"
#include "mvc/view/OsselStaticPreloader.h"

namespace ossel {
namespace {

struct Screen {
  int width;
  int height;
};

class StartUpScreens : public ::testing::TestWithParam<Screen> {};

TEST_P(StartUpScreens, SplashPreloaderAndStartScene) {
  AppHarness::Options options;
  options.screenWidth = GetParam().width;
  options.screenHeight = GetParam().height;
  AppHarness harness(options);
  const std::string size = std::to_string(GetParam().width) + "x" + std::to_string(GetParam().height);

  ASSERT_NE(harness.ossel().preloader(), nullptr);
  const test::Picture splash(harness.screenshot("startup_splash_" + size));
  ASSERT_TRUE(splash.loaded());
  EXPECT_GT(splash.share(test::Picture::vivid), 0.08);     // the coloured slices
  EXPECT_GT(splash.share(test::Picture::deepBlue), 0.01);  // the eye and the name
  EXPECT_GT(splash.share(test::Picture::light), 0.4);      // the pale background

  ASSERT_TRUE(harness.waitUntil([&] {
    return harness.app() != nullptr && harness.app()->animatedPreloader() && harness.app()->animatedPreloader()->isStarted();
  }));
  EXPECT_EQ(harness.ossel().preloader(), nullptr);
  // A few frames of the eye's animation, without letting the asset load go on.
  harness.stageHarness().advanceFrames(5);
  const test::Picture preloader(harness.screenshot("startup_preloader_" + size));
  ASSERT_TRUE(preloader.loaded());
  EXPECT_GT(preloader.share(test::Picture::deepBlue), 0.02);  // logo, eye and version plate
  EXPECT_GT(preloader.share(test::Picture::white), 0.02);     // the white of the eye
  EXPECT_GT(preloader.share(test::Picture::light), 0.4);

  ASSERT_TRUE(harness.waitForStart());
  harness.advanceSeconds(1);
  test::expectStartSceneBackground(test::Picture(harness.screenshot("startup_startscene_" + size)));
}

INSTANTIATE_TEST_SUITE_P(AppScreens, StartUpScreens, ::testing::Values(Screen{1080, 1920}, Screen{1080, 2340}),
                         [](const auto& info) {
                           return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

}  // namespace
}  // namespace ossel
