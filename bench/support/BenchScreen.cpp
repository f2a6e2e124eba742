/*
 * Prepares what a scene needs before it can be built: the shipped assets, loaded to the end, and
 * global layout values for a fixed screen.
 */
#include "BenchScreen.h"

#include "configurations/Config.h"
#include "configurations/OsselConfig.h"
#include "configurations/OsselFormats.h"
#include "platform/ApplicationDirectory.h"
#include "platform/RunLoop.h"

namespace ossel {

std::shared_ptr<AssetManager> loadShippedAssets() {
  auto store = std::make_shared<AssetManager>(1);
  store->enqueue((ApplicationDirectory::assets() / "textures").string());
  store->enqueue((ApplicationDirectory::assets() / "data").string());
  bool done = false;
  store->loadQueue([](double) {}, {}, [&done] { done = true; });
  // Loading ends through a callback, so the run loop must turn here; there is no time limit.
  RunLoop::current().runUntil([&done] { return done; });
  return store;
}

void useReferenceScreen() {
  Config::appBounds = {0, 0, 1080, 1920};
  Config::scaleWidth = 1;
  OsselConfig::standardFontSize = OsselFormats::DEFAULT_FONT_SIZE;
  OsselConfig::centerPtRoulette = {540, 1093};
}

}  // namespace ossel
