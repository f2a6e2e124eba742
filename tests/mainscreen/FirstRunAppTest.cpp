// The first run of the real application: the logo intro plays over the start scene,
// waits for its end, gives the screen over at a tap and never comes back once it has
// run; closing the application before its end plays it again at the next start.
#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <string>

#include "configurations/OsselConfig.h"
#include "manager/SettingsManager.h"
#include "mvc/view/OsselApplication.h"
#include "mvc/view/components/IntroAnimationComponent.h"
#include "mvc/view/components/OsselSearchComponent.h"
#include "mvc/view/components/OsselStaticHelpComponent.h"
#include "mvc/view/components/RurarudComponent.h"
#include "mvc/view/scenes/StartScene.h"
#include "platform/display/FrameClock.h"
#include "platform/display/Image.h"
#include "shell/SceneNeighboursTestSupport.h"
#include "support/AppHarness.h"
#include "support/PictureChecks.h"

namespace ossel {
namespace {

using test::shareNear;

using Intro = IntroAnimationComponent;

StartScene& scene(AppHarness& app) { return *app.app()->startScene(); }

// Waits for the start scene and returns the clock second at which the intro started.
double start(AppHarness& app) {
  EXPECT_TRUE(app.waitForStart());
  return FrameClock::current()->seconds();
}

void advanceTo(AppHarness& app, double started, double seconds) {
  app.advanceSeconds(started + seconds - FrameClock::current()->seconds());
}

QImage shot(AppHarness& app, const std::string& name) { return test::screenshotImage(app.screenshot(name)); }

Rectangle boundsOf(const DisplayObject& object) { return object.getBounds(nullptr); }

using FirstRunApp = ::testing::Test;

TEST_F(FirstRunApp, TheIntroPlaysWaitsForATapHandsOverAndLeaves) {
  AppHarness app;
  const double started = start(app);
  const auto intro = scene(app).introAnimation();
  ASSERT_TRUE(intro);
  auto& search = *scene(app).searchBar();
  auto& help = *scene(app).staticHelp();

  advanceTo(app, started, 2.2);
  const QImage flyingIn = shot(app, "intro_flying_in_1080x1920");
  const Rectangle ring = boundsOf(*intro->piece(Intro::LOGO_OSS));
  // The O's ten hues: its violet segment on the left of the ring.
  EXPECT_GT(shareNear(flyingIn, {ring.x + 72, ring.y + 85, 10, 30}, qRgb(0x6A, 0x1B, 0x9A)), 0.5);

  advanceTo(app, started, 5.8);
  const QImage eyeFlying = shot(app, "intro_eye_flying_1080x1920");
  const Rectangle slogan = boundsOf(*intro->piece(Intro::SLOGAN_1));
  EXPECT_GT(shareNear(eyeFlying, slogan, qRgb(0x51, 0x64, 0x7A)), 0.05) << "the first slogan's words";
  const Rectangle flying = boundsOf(*intro->piece(Intro::EYE_MARK));
  EXPECT_GT(flying.y, 300) << "half-way up from the wheel";
  EXPECT_LT(flying.y, OsselConfig::centerPtRoulette.y - 100);

  app.tap(540, 1500);  // too early: ignored
  app.tap(540, 200);
  EXPECT_TRUE(scene(app).introAnimation());
  EXPECT_FALSE(search.eye()->visible());

  advanceTo(app, started, 8.0);
  const QImage resting = shot(app, "intro_at_rest_1080x1920");
  const Rectangle eye = boundsOf(*intro->piece(Intro::EYE_MARK));
  EXPECT_GT(eye.y, 0) << "the eye mark stands wholly on the screen";
  EXPECT_LT(eye.y + eye.height, boundsOf(*intro->piece(Intro::LOGO_I)).y + 30);
  EXPECT_GT(shareNear(resting, {eye.x + eye.width / 2 - 5, eye.y + eye.height / 2 - 5, 10, 10},
                      qRgb(0x0B, 0x21, 0x40)), 0.5)
      << "the eye's pupil";
  const Rectangle maker = boundsOf(*intro->piece(Intro::MAKER_LOGO));
  EXPECT_GT(shareNear(resting, {maker.x + 20, maker.y + 20, 60, 60}, qRgb(0x00, 0x46, 0x8C)), 0.5);
  EXPECT_FALSE(SettingsManager::getInstance().getProperty(SettingsManager::KEY_AS_FIRST_MENU_RUN, true).get<bool>());

  app.tap(540, 1500);
  EXPECT_TRUE(search.hasTransition()) << "the eye comes in at once";
  EXPECT_TRUE(help.visible());
  app.advanceSeconds(1.9);
  EXPECT_TRUE(scene(app).introAnimation());
  app.advanceSeconds(0.2);
  EXPECT_FALSE(scene(app).introAnimation());
  EXPECT_DOUBLE_EQ(search.eye()->alpha(), OsselSearchComponent::EYE_DIM_ALPHA);
  EXPECT_EQ(help.alpha(), 1);
  EXPECT_EQ(scene(app).wheel()->eyeLogo()->alpha(), 1);
}

TEST_F(FirstRunApp, OnlyARunThatReachedTheEndOfTheIntroIsTheLastToShowIt) {
  shelltest::StorageFolder storage;
  AppHarness::Options options;
  options.storage = storage.path();
  {
    AppHarness app(options);  // closed after 5 s
    const double started = start(app);
    ASSERT_TRUE(scene(app).introAnimation());
    advanceTo(app, started, 5);
  }
  {
    AppHarness app(options);  // plays it again; closed after 8 s without a tap
    const double started = start(app);
    ASSERT_TRUE(scene(app).introAnimation());
    advanceTo(app, started, 8);
  }
  AppHarness app(options);
  start(app);
  EXPECT_FALSE(scene(app).introAnimation());
  EXPECT_EQ(scene(app).topAnimationContainer()->numChildren(), 0);
  EXPECT_TRUE(scene(app).searchBar()->hasTransition()) << "the eye comes in at the first show";
  EXPECT_TRUE(scene(app).staticHelp()->visible());
  EXPECT_EQ(scene(app).wheel()->rurarud()->alpha(), 1) << "the wheel stands at once";
}

}  // namespace
}  // namespace ossel
