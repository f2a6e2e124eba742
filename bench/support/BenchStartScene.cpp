/*
 * Builds the start scene with the global state it relies on and drives it by hand, frame by frame.
 * The constructor sets the storage root, settings, clocks, assets and layout before the scene is
 * initialized, and the destructor takes the scene down before it clears them. That state is shared
 * by the whole process, so one instance should live at a time.
 */
#include "BenchStartScene.h"

#include <benchmark/benchmark.h>

#include <QImage>

#include <chrono>
#include <utility>

#include "BenchFolder.h"
#include "BenchScreen.h"
#include "configurations/Config.h"
#include "configurations/OsselConfig.h"
#include "manager/OsselPoolManager.h"
#include "manager/SettingsManager.h"
#include "platform/StorageDirectory.h"
#include "platform/display/FrameClock.h"
#include "utils/MyResource.h"

namespace ossel {

BenchStartScene::BenchStartScene(const BenchFolder& folder, bool firstRun, std::shared_ptr<WorkerManager> worker) {
  StorageDirectory::setRoot(folder.path());
  SettingsManager::resetInstance();
  // Saved after the root is set and before the scene is initialized, so the choice is in place
  // when the scene starts.
  SettingsManager::getInstance().saveProperty(SettingsManager::KEY_AS_FIRST_MENU_RUN, firstRun);
  FrameClock::setCurrent(frames);
  MyResource::setAssetStore(loadShippedAssets());
  MyResource::setAnimationClock(animation);
  useReferenceScreen();
  OsselConfig::sliceWidth = 476;
  OsselConfig::hasTutorial = false;
  model->setWorkerManager(std::move(worker));
  OsselPoolManager::getInstance().setModel(model);
  scene->setName(Config::PAGE_START);
  scene->setModel(model);
  stage->addChild(scene);
  scene->initialize();
  scene->onShow();
}

BenchStartScene::~BenchStartScene() {
  // The scene leaves the stage while the model, clocks and assets are still set.
  stage->removeChildren(0, -1, true);
  OsselPoolManager::getInstance().setModel(nullptr);
  MyResource::setAnimationClock(nullptr);
  MyResource::setAssetStore(nullptr);
  FrameClock::setCurrent(nullptr);
}

void BenchStartScene::frame() {
  // Both clocks advance by the same 1/60 second before the scene's own step.
  frames->advanceFrames(1, FRAME);
  animation->update(FRAME);
  scene->onUpdate();
}

double BenchStartScene::timedFrame() {
  const auto started = std::chrono::steady_clock::now();
  frame();
  const QImage image = stage->drawToImage(1);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  // Keeps the compiler from dropping the drawing as unused; it stands after the time is taken.
  benchmark::DoNotOptimize(image.constBits());
  return seconds;
}

}  // namespace ossel
