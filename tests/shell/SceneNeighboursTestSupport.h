/*
 * Gives the shell tests a stage on a manual clock, a private storage folder and known start
 * values. SetUp() sets process-wide state that the code under test reads, so a derived fixture has
 * to call it before its own preparations and call TearDown() after its own clean-up. The storage
 * folder lasts as long as the fixture object.
 */
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "configurations/Config.h"
#include "configurations/OsselConfig.h"
#include "manager/SettingsManager.h"
#include "platform/RunLoop.h"
#include "platform/StorageDirectory.h"
#include "platform/display/AssetManager.h"
#include "support/ProjectAssets.h"
#include "support/StageHarness.h"
#include "utils/MyResource.h"

namespace ossel::shelltest {

// A fresh storage folder under the system's temporary directory, removed with its content.
class StorageFolder {
 public:
  StorageFolder() {
    static std::atomic<int> counter{0};
    // The process id separates parallel runs, and the counter separates folders made by one
    // process within the same clock tick.
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    _path = std::filesystem::temp_directory_path() /
            ("ossel-shell-" + std::to_string(::getpid()) + "-" + std::to_string(stamp) + "-" +
             std::to_string(counter++));
    std::filesystem::create_directories(_path);
  }
  ~StorageFolder() {
    std::error_code ignored;
    // Failure goes into the error code, so a file that cannot be removed does not throw out of the
    // destructor.
    std::filesystem::remove_all(_path, ignored);
  }
  // A copy would remove the same folder a second time, possibly while the other object still uses
  // it.
  StorageFolder(const StorageFolder&) = delete;
  StorageFolder& operator=(const StorageFolder&) = delete;

  [[nodiscard]] const std::filesystem::path& path() const { return _path; }

 private:
  std::filesystem::path _path;
};

using test::projectAssets;

// A stage on a manual clock with the project's assets, a fresh settings store and
// the stage values the views read, as the application sets them at start-up.
class ShellFixture : public ::testing::Test {
 protected:
  explicit ShellFixture(double screenWidth = 1080, double screenHeight = 1920)
      : harness(screenWidth, screenHeight) {}

  void SetUp() override {
    // The root is set before the settings are reset, so the next settings store starts in the
    // fresh folder.
    StorageDirectory::setRoot(storage.path());
    SettingsManager::resetInstance();
    previousStore = MyResource::assetStore();
    MyResource::setAssetStore(projectAssets());
    Config::appBounds = {0, 0, harness.stageWidth(), harness.stageHeight()};
    // The smaller ratio wins, so the design size fits both ways: a 1080 by 2340 stage gives min(1,
    // 1.21875) = 1.
    Config::scaleWidth = std::min(harness.stageWidth() / 1080.0, harness.stageHeight() / 1920.0);
    // On a 1080 by 1920 stage this is the point (540, 1093).
    OsselConfig::centerPtRoulette = {harness.stageWidth() / 2, 0.5692708333333333 * harness.stageHeight()};
    OsselConfig::hasTriggeredTutorial = false;
    OsselConfig::hasTutorial = true;
  }
  void TearDown() override {
    MyResource::setAssetStore(previousStore);
    SettingsManager::resetInstance();
  }

  StageHarness harness;
  StorageFolder storage;
  std::shared_ptr<AssetManager> previousStore;
};

}  // namespace ossel::shelltest
