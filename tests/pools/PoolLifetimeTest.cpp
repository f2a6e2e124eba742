// The pools belong to the application: a second application in the same process
// (a restart) starts with empty pools, and the views the first one pooled end with it.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

#include "configurations/OsselConfig.h"
#include "manager/OsselPoolManager.h"
#include "mvc/model/OsselModel.h"
#include "mvc/view/OsselApplication.h"
#include "mvc/view/components/LayerComponentOssel.h"
#include "mvc/view/components/RurarudComponent.h"
#include "mvc/view/scenes/StartScene.h"
#include "support/AppHarness.h"

namespace ossel {
namespace {

// Opens the first slice's layer and closes it again, so that the layer and its trays
// wait in the pools; the layer, held weakly.
std::weak_ptr<LayerComponentOssel> poolALayer(AppHarness& app) {
  StartScene& scene = *app.app()->startScene();
  OsselConfig::hasTutorial = false;
  EXPECT_TRUE(app.waitUntil([&] { return scene.wheel()->domainList().size() == 10; }));
  // Halfway out on the first slice, which stands at -72 degrees on a fresh wheel.
  const double angle = -72 * std::numbers::pi / 180;
  const double distance = 0.5 * scene.wheel()->radius();
  const Point center = OsselConfig::centerPtRoulette;
  app.tap(center.x + distance * std::cos(angle), center.y + distance * std::sin(angle));
  EXPECT_TRUE(app.waitUntil([&] { return !scene.activeLayers().empty(); }, 5));
  if (scene.activeLayers().empty()) return {};
  std::weak_ptr<LayerComponentOssel> layer = scene.activeLayers().front();
  scene.removeLayers(StartScene::ALL_LAYERS);
  return layer;
}

TEST(PoolLifetime, TheViewsAnApplicationPooledEndWithItAndTheNextStartsWithEmptyPools) {
  std::weak_ptr<LayerComponentOssel> firstLayer;
  std::weak_ptr<IModel> firstModel;
  {
    AppHarness first;
    ASSERT_TRUE(first.waitForStart());
    ASSERT_TRUE(first.passIntro());
    firstModel = first.app()->osselModel();
    firstLayer = poolALayer(first);
    ASSERT_FALSE(firstLayer.expired());
    const auto& pools = OsselPoolManager::getInstance();
    ASSERT_EQ(pools.layerPool().size(), 1U);
    EXPECT_FALSE(pools.trayPool().empty());
    EXPECT_EQ(pools.model(), first.app()->osselModel());
  }
  EXPECT_TRUE(firstLayer.expired()) << "the first application's pooled layer outlived it";
  EXPECT_TRUE(firstModel.expired()) << "a pooled view still holds the first application's model";

  AppHarness second;
  ASSERT_TRUE(second.waitForStart());
  const auto& pools = OsselPoolManager::getInstance();
  EXPECT_TRUE(pools.layerPool().empty());
  EXPECT_TRUE(pools.trayPool().empty());
  EXPECT_EQ(pools.model(), second.app()->osselModel());
  ASSERT_TRUE(second.passIntro());
  const auto layer = poolALayer(second);
  ASSERT_FALSE(layer.expired());
  EXPECT_EQ(layer.lock()->model(), second.app()->osselModel()) << "the second application got a layer of the first";
}

}  // namespace
}  // namespace ossel
