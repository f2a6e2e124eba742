// What the start-up does when a part of the platform is missing or fails.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "support/AppHarness.h"
#include "support/PictureChecks.h"
#include "featuremodule/CameraRollModule.h"
#include "featuremodule/CameraUIImagePhotoModule.h"
#include "mvc/model/OsselModel.h"
#include "mvc/view/Ossel.h"
#include "mvc/view/OsselApplication.h"
#include "platform/ApplicationDirectory.h"
#include "platform/ScriptedCameraDevice.h"
#include "platform/ScriptedGalleryPicker.h"
#include "platform/display/TextField.h"
#include "workers/WorkerManager.h"

namespace ossel {
namespace {

namespace fs = std::filesystem;

AppHarness::Options unbooted() {
  AppHarness::Options options;
  options.bootNow = false;
  return options;
}

TEST(AppPictureSources, NoCameraOrARefusedGalleryDoNotStopTheStartUp) {
  {
    AppHarness harness(unbooted());
    harness.camera().setNoCamera();
    harness.boot();
    ASSERT_TRUE(harness.waitForStart());
    ASSERT_NE(harness.app()->osselModel()->camera(), nullptr);
    EXPECT_FALSE(harness.app()->osselModel()->camera()->isAvailable());
    EXPECT_TRUE(harness.app()->osselModel()->cameraRoll()->isAvailable());
    EXPECT_FALSE(harness.hasExited());
  }
  {
    AppHarness harness(unbooted());
    harness.gallery().setPermissionStatus(PermissionStatus::NotDetermined);
    harness.gallery().setPermissionAnswer(PermissionStatus::Denied);
    harness.boot();
    ASSERT_TRUE(harness.waitForStart());
    ASSERT_NE(harness.app()->osselModel()->cameraRoll(), nullptr);
    EXPECT_FALSE(harness.app()->osselModel()->cameraRoll()->isAvailable());
    EXPECT_TRUE(harness.app()->osselModel()->camera()->isAvailable());
    EXPECT_FALSE(harness.hasExited());
  }
}

TEST(AppPictureSources, ACameraPermissionRefusedByTheUserEndsTheApplication) {
  AppHarness harness(unbooted());
  harness.camera().setPermissionStatus(PermissionStatus::NotDetermined);
  harness.camera().setPermissionAnswer(PermissionStatus::Denied);
  harness.boot();
  ASSERT_TRUE(harness.waitUntil([&] { return harness.hasExited(); }));
  EXPECT_EQ(harness.exitRequests(), std::vector<int>{0});
  EXPECT_FALSE(harness.app()->hasStarted());
  EXPECT_EQ(harness.findByName(Ossel::FAILURE_NAME), nullptr);
}

// The failure message shows over everything, and the application exits a few
// seconds later with a failure code.
void expectFailureScreenThenExit(AppHarness& harness) {
  ASSERT_TRUE(harness.waitUntil([&] { return harness.ossel().hasFailed(); }, 20));
  const auto* message = harness.find<TextField>(std::string(Ossel::FAILURE_NAME) + "/" + Ossel::FAILURE_NAME + "Text");
  ASSERT_NE(message, nullptr);
  EXPECT_EQ(message->text(), Ossel::FAILURE_MESSAGE);
  EXPECT_EQ(harness.stage().children().back()->name(), Ossel::FAILURE_NAME);
  EXPECT_FALSE(harness.hasExited());
  harness.advanceSeconds(5);
  EXPECT_EQ(harness.exitRequests(), std::vector<int>{Ossel::FAILURE_EXIT_CODE});
}

TEST(AppStartUpFailure, AWorkerThatNeverRunsEndsInAMessageAndAnExit) {
  AppHarness::Options options;
  options.workerTimeoutSeconds = 10;
  // A worker whose root cannot be built never reports "running".
  options.makeWorker = [] { return std::make_shared<WorkerManager>([](WorkerChannel&) { return nullptr; }); };
  AppHarness harness(options);
  harness.advanceSeconds(9.5);
  EXPECT_FALSE(harness.ossel().hasFailed());
  EXPECT_NE(harness.ossel().preloader(), nullptr);
  expectFailureScreenThenExit(harness);
  const test::Picture failure(harness.screenshot("startup_failure_1080x1920"));
  ASSERT_TRUE(failure.loaded());
  EXPECT_TRUE(test::Picture::near(failure.at(0.05, 0.05), 0x1E1E1E));
  EXPECT_TRUE(test::Picture::near(failure.at(0.5, 0.3), 0x1E1E1E));
  const double lettering = failure.share(test::Picture::white);  // the message, white on dark
  EXPECT_GT(lettering, 0.002);
  EXPECT_LT(lettering, 0.1);
}

// The application's own files copied to a folder of their own with one picture that
// cannot be read; the application reads from there while this lives.
class BrokenApplicationAsset {
 public:
  BrokenApplicationAsset() : _previous(ApplicationDirectory::root()) {
    _folder = fs::temp_directory_path() / ("ossel-broken-asset-" + std::to_string(::getpid()));
    fs::remove_all(_folder);
    fs::create_directories(_folder);
    fs::copy(_previous / "assets", _folder / "assets", fs::copy_options::recursive);
    std::ofstream(_folder / "assets" / "textures" / "broken.svg") << "not a picture";
    ApplicationDirectory::setRoot(_folder);
  }
  ~BrokenApplicationAsset() {
    ApplicationDirectory::setRoot(_previous);
    std::error_code ignored;
    fs::remove_all(_folder, ignored);
  }
  BrokenApplicationAsset(const BrokenApplicationAsset&) = delete;
  BrokenApplicationAsset& operator=(const BrokenApplicationAsset&) = delete;

 private:
  fs::path _previous;
  fs::path _folder;
};

TEST(AppStartUpFailure, ABrokenApplicationAssetEndsInAMessageAndAnExit) {
  const BrokenApplicationAsset broken;
  AppHarness harness;
  expectFailureScreenThenExit(harness);
  EXPECT_FALSE(harness.app()->hasStarted());
}

// The stored jot textures are the user's: one that cannot be read is skipped, so it
// never locks the user out of the application.
TEST(AppStartUp, ABrokenStoredJotTextureIsSkippedAndTheStartSceneShows) {
  AppHarness harness(unbooted());
  const fs::path folder = harness.storage() / "ossel" / "jot_textures";
  fs::create_directories(folder);
  std::ofstream(folder / "jot_1.png") << "not a picture";
  harness.boot();
  ASSERT_TRUE(harness.waitForStart());
  EXPECT_FALSE(harness.ossel().hasFailed());
  EXPECT_EQ(harness.findByName(Ossel::FAILURE_NAME), nullptr);
  EXPECT_FALSE(harness.hasExited());
}

TEST(AppStartUpFailure, ADatabaseThatCannotOpenEndsInAMessageAndAnExit) {
  AppHarness harness(unbooted());
  // A folder where the database file belongs: the worker answers the start-up with null.
  fs::create_directories(harness.storage() / "ossel" / "Ossel.db");
  harness.boot();
  expectFailureScreenThenExit(harness);
  EXPECT_FALSE(harness.app()->hasStarted());
}

}  // namespace
}  // namespace ossel
