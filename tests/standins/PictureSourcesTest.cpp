/*
 * Checks how pictures reach the application from the gallery and the camera, using scripted
 * sources that play back queued outcomes and desktop ones on a machine that offers neither.
 * Listeners collect the files, cancels and errors, and the tests turn the run loop until the
 * expected number has come in. Several tests also look straight after a call, because outcomes are
 * posted and must not arrive inside it. Permission requests return whether asking could start,
 * while the answer itself comes through the callback.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/CameraDevice.h"
#include "platform/DesktopCameraDevice.h"
#include "platform/DesktopGalleryPicker.h"
#include "platform/GalleryPicker.h"
#include "platform/RunLoop.h"
#include "platform/ScriptedCameraDevice.h"
#include "platform/ScriptedGalleryPicker.h"

namespace ossel {
namespace {

const MediaFile HOLIDAY = MediaFile::fromPath("/pictures/holiday.jpg");

// What a picture source reported, in order.
struct Outcomes {
  std::vector<MediaFile> files;
  int cancels = 0;
  std::vector<std::string> errors;
  // Adds up the three kinds, so a test can wait for the next outcome without knowing which it will
  // be: three files and one cancel give 4.
  [[nodiscard]] int count() const {
    return static_cast<int>(files.size() + errors.size()) + cancels;
  }
};

// Gives up after five seconds and returns false; the callers assert on the result, so a missing
// event fails the test instead of hanging it.
bool waitFor(const std::function<bool()>& done) {
  return RunLoop::current().runUntil(done, std::chrono::seconds(5));
}

TEST(MediaFileTest, AFileGivesItsNameUrlExtensionAndPath) {
  EXPECT_EQ(HOLIDAY, (MediaFile{"holiday.jpg", "file:///pictures/holiday.jpg", "jpg",
                                "/pictures/holiday.jpg"}));
  // The last part of the path has no dot, so the extension is empty. In the URL the space is
  // percent-encoded.
  EXPECT_EQ(MediaFile::fromPath("/my pictures/scan").extension, "");
  EXPECT_EQ(MediaFile::fromPath("/my pictures/scan").url, "file:///my%20pictures/scan");
}

TEST(ScriptedGalleryPickerTest, PermissionAnswersArePostedAndAGrantSticks) {
  ScriptedGalleryPicker picker;
  // No answer is scripted yet, so this request shows the default one, Granted.
  picker.setPermissionStatus(PermissionStatus::NotDetermined);
  std::optional<PermissionStatus> answer;
  ASSERT_TRUE(picker.requestPermission([&](PermissionStatus status) { answer = status; }));
  EXPECT_FALSE(answer);  // never inside the call
  ASSERT_TRUE(waitFor([&] { return answer.has_value(); }));
  EXPECT_EQ(*answer, PermissionStatus::Granted);
  EXPECT_EQ(picker.permissionStatus(), PermissionStatus::Granted);

  picker.setPermissionAnswer(PermissionStatus::Denied);
  // Cleared so that the wait below sees the second answer and not the one left from the first.
  answer.reset();
  ASSERT_TRUE(picker.requestPermission([&](PermissionStatus status) { answer = status; }));
  ASSERT_TRUE(waitFor([&] { return answer.has_value(); }));
  // The scripted answer decides even though the earlier grant had already set the status to
  // Granted.
  EXPECT_EQ(*answer, PermissionStatus::Denied);

  picker.setPermissionAnswer(std::nullopt);  // asking fails at once
  EXPECT_FALSE(picker.requestPermission([](PermissionStatus) { FAIL(); }));
  // The refused request counts as well: one granted, one denied and one that could not be asked.
  EXPECT_EQ(picker.permissionRequestCount(), 3);
}

TEST(ScriptedGalleryPickerTest, EachOpeningDeliversWhatWasQueued) {
  ScriptedGalleryPicker picker;
  Outcomes seen;
  picker.selected.add([&](const MediaFile& file) { seen.files.push_back(file); });
  picker.cancelled.add([&] { ++seen.cancels; });
  // Openings take from the queue in the order it was filled, so the first one delivers the picture
  // and the second the cancel.
  picker.queuePick(HOLIDAY);
  picker.queueCancel();

  picker.browseForImage();
  EXPECT_EQ(seen.count(), 0);
  ASSERT_TRUE(waitFor([&] { return seen.count() == 1; }));
  EXPECT_EQ(seen.files, std::vector<MediaFile>{HOLIDAY});
  EXPECT_FALSE(picker.isOpen());

  picker.browseForImage();
  ASSERT_TRUE(waitFor([&] { return seen.count() == 2; }));
  EXPECT_EQ(seen.cancels, 1);

  picker.browseForImage();  // nothing queued: stays open until the test acts
  // Runs whatever has been posted, so an outcome wrongly sent for the empty queue would arrive
  // here and close the picker.
  RunLoop::current().runPending();
  EXPECT_TRUE(picker.isOpen());
  picker.deliver(HOLIDAY);
  picker.deliver(HOLIDAY);  // a platform may deliver twice
  // One pick, one cancel and two deliveries make 4; the second delivery is passed on although the
  // first had already answered the opening.
  ASSERT_TRUE(waitFor([&] { return seen.count() == 4; }));
  EXPECT_EQ(picker.browseCount(), 3);
}

TEST(ScriptedCameraDeviceTest, NoCameraRefusesAndCapturesDeliverWhatWasQueued) {
  ScriptedCameraDevice camera;
  Outcomes seen;
  camera.captured.add([&](const MediaFile& file) { seen.files.push_back(file); });
  camera.cancelled.add([&] { ++seen.cancels; });
  camera.failed.add([&](const std::string& reason) { seen.errors.push_back(reason); });

  camera.queuePicture(HOLIDAY);
  camera.queueError("lens cap");
  camera.queueCancel();
  // The three captures are requested before the loop turns, so each must take its own queued
  // outcome and none may be lost or merged.
  for (int i = 0; i < 3; ++i) camera.capturePicture();
  ASSERT_TRUE(waitFor([&] { return seen.count() == 3; }));
  EXPECT_EQ(seen.files, std::vector<MediaFile>{HOLIDAY});
  EXPECT_EQ(seen.errors, std::vector<std::string>{"lens cap"});
  EXPECT_EQ(seen.cancels, 1);

  camera.setNoCamera();
  EXPECT_FALSE(camera.isSupported());
  EXPECT_EQ(camera.permissionStatus(), PermissionStatus::Denied);
  // A request without a camera is refused through the return value alone; the callback must not
  // run.
  EXPECT_FALSE(camera.requestPermission([](PermissionStatus) { FAIL(); }));
}

TEST(PictureSourceInstanceTest, TheHarnessInstallsScriptedSources) {
  auto picker = std::make_unique<ScriptedGalleryPicker>();
  // setInstance() takes ownership, so the address is noted before the move. It is used only while
  // that picker is installed.
  ScriptedGalleryPicker* installed = picker.get();
  GalleryPicker::setInstance(std::move(picker));
  EXPECT_EQ(&GalleryPicker::instance(), installed);
  // Passing null removes the scripted picker, and the next instance() call yields the desktop one.
  // The cast gives null for any other type.
  GalleryPicker::setInstance(nullptr);
  EXPECT_NE(dynamic_cast<DesktopGalleryPicker*>(&GalleryPicker::instance()), nullptr);

  auto camera = std::make_unique<ScriptedCameraDevice>();
  ScriptedCameraDevice* installedCamera = camera.get();
  CameraDevice::setInstance(std::move(camera));
  EXPECT_EQ(&CameraDevice::instance(), installedCamera);
  // Takes the scripted camera out again so that it does not stay behind for later tests in the
  // process.
  CameraDevice::setInstance(nullptr);
}

// The tests run on the offscreen platform without widgets: there is no file chooser.
TEST(DesktopGalleryPickerTest, ASessionWithoutAFileChooserReportsTheGalleryUnavailable) {
  DesktopGalleryPicker picker;
  EXPECT_FALSE(picker.isSupported());
  EXPECT_EQ(picker.permissionStatus(), PermissionStatus::Denied);
  EXPECT_FALSE(picker.requestPermission([](PermissionStatus) { FAIL(); }));
  int cancels = 0;
  picker.cancelled.add([&] { ++cancels; });
  picker.browseForImage();
  // Opening an unavailable gallery counts as a cancel, but one that is posted: none yet here,
  // exactly one after the loop has turned.
  EXPECT_EQ(cancels, 0);
  ASSERT_TRUE(waitFor([&] { return cancels == 1; }));
}

TEST(DesktopCameraDeviceTest, ADesktopWithoutACameraReportsNoCamera) {
  DesktopCameraDevice camera;
  // The rest holds only on a machine without a camera, so the test depends on the hardware and
  // steps aside when one is found.
  if (camera.isSupported()) GTEST_SKIP() << "this machine has a camera";
  EXPECT_EQ(camera.permissionStatus(), PermissionStatus::Denied);
  EXPECT_FALSE(camera.requestPermission([](PermissionStatus) { FAIL(); }));
  std::vector<std::string> errors;
  camera.failed.add([&](const std::string& reason) { errors.push_back(reason); });
  camera.capturePicture();
  ASSERT_TRUE(waitFor([&] { return !errors.empty(); }));
  // Unlike the gallery, the missing camera is reported as a failure with a reason, and only once.
  EXPECT_EQ(errors, std::vector<std::string>{"no camera"});
}

}  // namespace
}  // namespace ossel
