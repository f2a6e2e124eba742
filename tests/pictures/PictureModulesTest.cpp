/*
 * Installs scripted gallery and camera fakes as the shared platform instances and checks which
 * events the camera and gallery modules emit, and when they come relative to the capture. The
 * request tests script the fakes, send a request, let the run loop turn for a while and then
 * compare the events with the fakes' counters. The last test drives no device: it checks who keeps
 * whom alive between the model and its modules.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "featuremodule/CameraRollModule.h"
#include "featuremodule/CameraUIImagePhotoModule.h"
#include "mvc/model/OsselModel.h"
#include "platform/RunLoop.h"
#include "platform/ScriptedCameraDevice.h"
#include "platform/ScriptedGalleryPicker.h"

namespace ossel::picturetest {
namespace {

class PictureModuleRequestsTest : public ::testing::Test {
 protected:
  // The raw pointers stay usable after the moves because ownership changes hands while the objects
  // stay where they are. They are borrowed, so a test must not use them once TearDown has replaced
  // the instances.
  void SetUp() override {
    auto gallery = std::make_unique<ScriptedGalleryPicker>();
    picker = gallery.get();
    GalleryPicker::setInstance(std::move(gallery));
    auto camera = std::make_unique<ScriptedCameraDevice>();
    device = camera.get();
    CameraDevice::setInstance(std::move(camera));
  }
  void TearDown() override {
    GalleryPicker::setInstance(nullptr);
    CameraDevice::setInstance(nullptr);
    // Runs what is still queued now, so that it cannot spill into the next test on the same run
    // loop.
    RunLoop::current().runPending();
  }
  // The condition never holds, so the loop runs its full 30 ms; that also gives an unwanted second
  // event time to show up.
  static void settle() { RunLoop::current().runUntil([] { return false; }, std::chrono::milliseconds(30)); }
  static std::vector<std::string>& record(CameraModule& module, std::vector<std::string>& events) {
    module.eventSignal().add([&events](const std::string& event) { events.push_back(event); });
    return events;
  }

  std::shared_ptr<OsselModel> model = std::make_shared<OsselModel>();
  ScriptedGalleryPicker* picker = nullptr;
  ScriptedCameraDevice* device = nullptr;
};

TEST_F(PictureModuleRequestsTest, APendingCameraRequestStartsOnTheGrantBeforeTheGrantIsReported) {
  device->setPermissionStatus(PermissionStatus::NotDetermined);
  CameraUIImagePhotoModule camera(model);
  // -1 tells "never reported" apart from "reported before any capture", which would be 0.
  int capturesWhenReported = -1;
  camera.eventSignal().add([&](const std::string& event) {
    if (event == CameraUIImagePhotoModule::CAMERA_SUCCESS_PERMISSION) capturesWhenReported = device->captureCount();
  });
  camera.cacheRequest(12, CameraModule::ORIGIN_REQUEST_TRAY);
  EXPECT_TRUE(camera.hasPendingRequest());
  camera.initialize();
  settle();
  EXPECT_EQ(capturesWhenReported, 1);
  EXPECT_FALSE(camera.hasPendingRequest());
  EXPECT_EQ(camera.camObject().trayId, 12);
  EXPECT_EQ(camera.camObject().requestType, "originRequestTray");
}

TEST_F(PictureModuleRequestsTest, ARequestThatCannotBeServedEndsWithAnError) {
  struct Case {
    const char* label;
    bool supported;
    PermissionStatus status;
    std::optional<PermissionStatus> answer;
    const char* event;
  };
  // A refusal is told apart: trying again cannot help until the user allows the camera.
  for (const Case& row : {Case{"refused on asking", true, PermissionStatus::NotDetermined, PermissionStatus::Denied,
                               CameraModule::PHOTO_REFUSED},
                          Case{"asking fails", true, PermissionStatus::Denied, std::nullopt, CameraModule::PHOTO_ERROR},
                          Case{"no camera", false, PermissionStatus::NotDetermined, std::nullopt,
                               CameraModule::PHOTO_ERROR}}) {
    SCOPED_TRACE(row.label);
    device->setSupported(row.supported);
    device->setPermissionStatus(row.status);
    device->setPermissionAnswer(row.answer);
    // The module is new for each row but the device is shared, so all three device settings are
    // written again every time.
    CameraUIImagePhotoModule camera(model);
    std::vector<std::string> events;
    record(camera, events);
    camera.takePicture(3, CameraModule::ORIGIN_REQUEST_TRAY);
    settle();
    EXPECT_EQ(events, std::vector<std::string>{row.event});
    EXPECT_EQ(device->captureCount(), 0);
    EXPECT_FALSE(camera.isAvailable());
  }

  picker->setSupported(false);
  CameraRollModule gallery(model);
  std::vector<std::string> events;
  record(gallery, events);
  gallery.browseImage(3, CameraModule::ORIGIN_REQUEST_TRAY);
  settle();
  EXPECT_EQ(events, std::vector<std::string>{CameraModule::PHOTO_ERROR});
  EXPECT_EQ(picker->browseCount(), 0);
}

TEST_F(PictureModuleRequestsTest, TheModelOwnsTheModulesAndTheModulesDoNotOwnTheModel) {
  auto gallery = std::make_shared<CameraRollModule>(model);
  auto camera = std::make_shared<CameraUIImagePhotoModule>(model);
  model->setCameraRoll(gallery);
  model->setCamera(camera);
  const std::weak_ptr<OsselModel> watched = model;
  EXPECT_EQ(gallery->model(), model);
  // Drops the test's own strong reference; expired() then shows that neither module holds one. The
  // local pointers keep the modules alive to be asked afterwards.
  model.reset();
  EXPECT_TRUE(watched.expired());
  EXPECT_EQ(gallery->model(), nullptr);
  EXPECT_EQ(camera->model(), nullptr);
}

}  // namespace
}  // namespace ossel::picturetest
