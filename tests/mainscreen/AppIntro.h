#pragma once

#include <gtest/gtest.h>

#include "mvc/view/OsselApplication.h"
#include "mvc/view/components/IntroAnimationComponent.h"
#include "mvc/view/scenes/StartScene.h"
#include "support/AppHarness.h"

namespace ossel {

// A first run plays the logo intro over the start scene: this lets it play out and
// taps it away as a new user does, then waits until it has flown out. Later runs
// have no intro and pass at once.
inline void passIntro(AppHarness& app) {
  StartScene& scene = *app.app()->startScene();
  const auto intro = scene.introAnimation();
  if (!intro) return;
  ASSERT_TRUE(app.waitUntil([&] { return !intro->hasAnimation(); }, IntroAnimationComponent::ANIMATION_SECONDS + 1));
  app.tap(540, 1500);
  ASSERT_TRUE(app.waitUntil([&] { return !scene.introAnimation(); }, IntroAnimationComponent::FLY_OUT_SECONDS + 1));
}

}  // namespace ossel
