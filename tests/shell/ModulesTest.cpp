/*
 * Drives the gallery and camera modules, the local reminder and the rating counters against
 * scripted platform services. A test that needs such a service installs it as the process-wide
 * instance and keeps a reference, so it can set the answers first and read back what was asked of
 * the device. The modules post their outcomes to the run loop, so a test has to turn the loop
 * between the call and its checks. The reminder goes through the singleton mediator and the saved
 * settings instead, and its effects are read straight after the call. Tear-down takes the
 * installed services out again, because they would otherwise outlive the test.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "SceneNeighboursTestSupport.h"
#include "configurations/ModelEvents.h"
#include "featuremodule/CameraRollModule.h"
#include "featuremodule/CameraUIImagePhotoModule.h"
#include "manager/LocalNotificationManager.h"
#include "manager/SingletonMediator.h"
#include "mvc/model/OsselModel.h"
#include "platform/LocalNotifications.h"
#include "platform/ScriptedCameraDevice.h"
#include "platform/ScriptedGalleryPicker.h"
#include "platform/ScriptedLocalNotifications.h"
#include "platform/display/Sprite.h"

namespace ossel::shelltest {
namespace {

// ---- permissions and pictures ----

struct PermissionCase {
  const char* label;
  bool supported;
  PermissionStatus status;
  // The outcome of asking the user. No value means that the asking itself fails, which the camera
  // reports differently from a refusal.
  std::optional<PermissionStatus> answer;
  const char* event;
  // How often the module is expected to ask: 0 when permission was granted before or the device is
  // missing, 1 in the other rows.
  int requests;
  // Expected isAvailable() after the outcome; true just in the rows that end with the granted
  // event.
  bool available;
};

// Holds what the gallery and camera tests share: installing a scripted device, and collecting the
// events that one action causes.
class PictureModulesTest : public ShellFixture {
 protected:
  // Clears both devices whichever one the test installed. References handed out by
  // installGallery() and installCamera() must not be used after this.
  void TearDown() override {
    GalleryPicker::setInstance(nullptr);
    CameraDevice::setInstance(nullptr);
    ShellFixture::TearDown();
  }

  // Installs a new picker and returns a reference for scripting it. The reference is taken before
  // the move, since the unique_ptr is empty afterwards while the object stays at its address. Use
  // it only until another picker is installed.
  ScriptedGalleryPicker& installGallery() {
    auto picker = std::make_unique<ScriptedGalleryPicker>();
    ScriptedGalleryPicker& scripted = *picker;
    GalleryPicker::setInstance(std::move(picker));
    return scripted;
  }
  // Works as installGallery() does: the instance owns the camera, the caller just borrows it.
  ScriptedCameraDevice& installCamera() {
    auto camera = std::make_unique<ScriptedCameraDevice>();
    ScriptedCameraDevice& scripted = *camera;
    CameraDevice::setInstance(std::move(camera));
    return scripted;
  }

  // The events the module reports, once the loop has delivered what it posted.
  static std::vector<std::string> eventsOf(CameraModule& module, const std::function<void()>& action) {
    // Listening starts before the action runs, so nothing it causes is missed. Events that were
    // posted earlier and are still undelivered would be collected too, so a caller turns the loop
    // first if it has already initialized the module.
    std::vector<std::string> events;
    module.eventSignal().add([&events](const std::string& event) { events.push_back(event); });
    action();
    EXPECT_TRUE(events.empty()) << "outcomes are posted, never sent from inside the call";
    // Waits at most two seconds for a first event. The result is not checked here: a module that
    // stays silent gives an empty list, and the caller's comparison then fails.
    RunLoop::current().runUntil([&events] { return !events.empty(); }, std::chrono::milliseconds(2000));
    // Delivers what is still queued, so a second, unwanted event ends up in the list and breaks
    // the comparison with a single expected event.
    RunLoop::current().runPending();
    return events;
  }

  std::shared_ptr<OsselModel> model = std::make_shared<OsselModel>();
};

// Runs the five ways in which the gallery permission can turn out. The row that starts as Denied
// still expects one request, so an earlier denial does not stop the module from asking again. A
// failed request counts as denied here, unlike with the camera.
TEST_F(PictureModulesTest, GalleryPermissionOutcomes) {
  using S = PermissionStatus;
  const char* granted = CameraRollModule::CAMERA_ROLL_SUCCESS_PERMISSION;
  const char* denied = CameraRollModule::CAMERA_ROLL_DENIED_PERMISSION;
  for (const PermissionCase& row : {
           PermissionCase{"granted before", true, S::Granted, S::Granted, granted, 0, true},
           PermissionCase{"granted on asking", true, S::NotDetermined, S::Granted, granted, 1, true},
           PermissionCase{"refused", true, S::NotDetermined, S::Denied, denied, 1, false},
           PermissionCase{"asking fails", true, S::Denied, std::nullopt, denied, 1, false},
           PermissionCase{"no gallery", false, S::NotDetermined, S::Granted, denied, 0, false},
       }) {
    SCOPED_TRACE(row.label);
    // A new picker for each row starts the request count at zero. The module of the previous row
    // is already destroyed at this point, as it lives inside the loop body.
    ScriptedGalleryPicker& picker = installGallery();
    picker.setSupported(row.supported);
    picker.setPermissionStatus(row.status);
    picker.setPermissionAnswer(row.answer);
    CameraRollModule gallery(model);
    EXPECT_EQ(eventsOf(gallery, [&] { gallery.initialize(); }), std::vector<std::string>{row.event});
    EXPECT_EQ(picker.permissionRequestCount(), row.requests);
    EXPECT_EQ(gallery.isAvailable(), row.available);
  }
}

// The camera has a third outcome. A failed request and a missing device both give the unavailable
// event, and the request count tells them apart: 1 for the failure, 0 for the missing device. Just
// an actual refusal gives the denied event.
TEST_F(PictureModulesTest, CameraPermissionOutcomesTellARefusalFromAMissingCamera) {
  using S = PermissionStatus;
  const char* granted = CameraUIImagePhotoModule::CAMERA_SUCCESS_PERMISSION;
  const char* denied = CameraUIImagePhotoModule::CAMERA_DENIED_PERMISSION;
  const char* unavailable = CameraUIImagePhotoModule::CAMERA_UNAVAILABLE;
  for (const PermissionCase& row : {
           PermissionCase{"granted before", true, S::Granted, S::Granted, granted, 0, true},
           PermissionCase{"granted on asking", true, S::NotDetermined, S::Granted, granted, 1, true},
           PermissionCase{"refused by the user", true, S::NotDetermined, S::Denied, denied, 1, false},
           PermissionCase{"asking fails", true, S::NotDetermined, std::nullopt, unavailable, 1, false},
           PermissionCase{"no camera", false, S::NotDetermined, std::nullopt, unavailable, 0, false},
       }) {
    SCOPED_TRACE(row.label);
    ScriptedCameraDevice& device = installCamera();
    device.setSupported(row.supported);
    device.setPermissionStatus(row.status);
    device.setPermissionAnswer(row.answer);
    CameraUIImagePhotoModule camera(model);
    EXPECT_EQ(eventsOf(camera, [&] { camera.initialize(); }), std::vector<std::string>{row.event});
    EXPECT_EQ(device.permissionRequestCount(), row.requests);
    EXPECT_EQ(camera.isAvailable(), row.available);
  }
}

// Follows one pick from browseImage() to the url signal, then a cancelled one, which must come out
// as an event and leave the collected results alone.
TEST_F(PictureModulesTest, APickedPictureReachesTheUrlSignalOnceWithItsRequest) {
  ScriptedGalleryPicker& picker = installGallery();
  CameraRollModule gallery(model);
  gallery.initialize();
  std::vector<CameraObject> results;
  gallery.urlSignal().add([&results](const CameraObject& picked) { results.push_back(picked); });
  const MediaFile file{"beach.jpg", "file:///pictures/beach.jpg", "jpg", "/pictures/beach.jpg"};
  // The answer is queued before the browse call, so the picker has one ready when the module asks.
  picker.queuePick(file);
  gallery.browseImage(7, CameraModule::ORIGIN_REQUEST_TRAY);
  ASSERT_TRUE(RunLoop::current().runUntil([&results] { return !results.empty(); }));
  picker.deliver(file);  // the platform may hand the same picture over twice
  // The condition is false throughout, so the loop turns for the full 30 ms. That gives a second
  // delivery time to show up before the size is checked.
  RunLoop::current().runUntil([] { return false; }, std::chrono::milliseconds(30));
  ASSERT_EQ(results.size(), 1u);
  // The tray id and the request type come from the browseImage() call, the other fields from the
  // picked file. Together they show that the module joined the two.
  EXPECT_EQ(results[0].trayId, 7);
  EXPECT_EQ(results[0].requestType, "originRequestTray");
  EXPECT_EQ(results[0].filename, "beach.jpg");
  EXPECT_EQ(results[0].url, "file:///pictures/beach.jpg");
  EXPECT_EQ(results[0].extension, "jpg");
  EXPECT_EQ(results[0].nativePath, "/pictures/beach.jpg");

  picker.queueCancel();
  // The loop has been turned since initialize(), so the permission event is already gone and the
  // cancellation is the single event collected.
  EXPECT_EQ(eventsOf(gallery, [&] { gallery.browseImage(7, CameraModule::ORIGIN_REQUEST_GALLERY); }),
            std::vector<std::string>{CameraModule::PHOTO_CANCELLED});
  EXPECT_EQ(results.size(), 1u);
}

TEST_F(PictureModulesTest, AFailedCaptureReportsAnError) {
  ScriptedCameraDevice& device = installCamera();
  CameraUIImagePhotoModule camera(model);
  camera.initialize();
  // Lets the permission outcome of initialize() pass before eventsOf() starts to listen. Otherwise
  // it would stand in the list beside the error.
  RunLoop::current().runUntil([] { return false; }, std::chrono::milliseconds(20));
  device.queueError("lens cap");
  EXPECT_EQ(eventsOf(camera, [&] { camera.takePicture(3, CameraModule::ORIGIN_REQUEST_TRAY); }),
            std::vector<std::string>{CameraModule::PHOTO_ERROR});
  // One capture was really started, so the error comes from the device and not from the module
  // turning the call away.
  EXPECT_EQ(device.captureCount(), 1);
}

// ---- the reminder ----

class ReminderTest : public ShellFixture {
 protected:
  // The manager is reset after the base set-up has made the settings fresh, so each test starts
  // with a manager that has not been set up.
  void SetUp() override {
    ShellFixture::SetUp();
    LocalNotificationManager::resetInstance();
  }
  void TearDown() override {
    // The manager is dropped while its service is still installed; the service goes next, and the
    // settings are reset last.
    LocalNotificationManager::resetInstance();
    LocalNotifications::setInstance(nullptr);
    ShellFixture::TearDown();
  }
  // Support is set before the service is installed, so the manager's set-up finds the final value.
  // The reference is valid until TearDown() clears the instance.
  ScriptedLocalNotifications& install(bool supported = true) {
    auto service = std::make_unique<ScriptedLocalNotifications>();
    service->setSupported(supported);
    ScriptedLocalNotifications& recording = *service;
    LocalNotifications::setInstance(std::move(service));
    return recording;
  }
  // Saves the switch in the settings. A test that does not call this relies on notifications being
  // on in a fresh store.
  static void setNotifications(bool wanted) {
    SettingsManager::getInstance().saveProperty(SettingsManager::KEY_NOTIFICATIONS, wanted);
  }
};

TEST_F(ReminderTest, IsScheduledTwelveHoursAheadWhenNotificationsAreOnAndCancelledOnReturn) {
  ScriptedLocalNotifications& service = install();
  // Taken before the first scheduling, as the lower end of the window in which the fire date has
  // to lie.
  const auto before = LocalNotification::Clock::now();
  SingletonMediator::getInstance().startNotificationService();
  ASSERT_TRUE(service.isRegistered());
  ASSERT_EQ(service.channels().size(), 1u);
  EXPECT_EQ(service.channels()[0].id, "QuorvaneLocalNotifId");
  EXPECT_EQ(service.channels()[0].name, "QuorvaneLocalNotifChannel");
  EXPECT_FALSE(service.channels()[0].badge);
  ASSERT_EQ(service.pending().size(), 1u);  // the set-up schedules it

  // Clears the reminder made by the set-up, so the count below comes from the two explicit calls
  // alone.
  SingletonMediator::getInstance().cancelAllNotifications();
  EXPECT_TRUE(service.pending().empty());

  SingletonMediator::getInstance().startLocalNotification();
  SingletonMediator::getInstance().startLocalNotification();  // replaces, never adds
  ASSERT_EQ(service.pending().size(), 1u);
  const LocalNotification reminder = service.pending().front();
  EXPECT_EQ(reminder.id, 100);
  EXPECT_EQ(reminder.title, "Ossel");
  // 43,200,000 ms is 12 x 3,600 x 1,000, which is twelve hours.
  const auto twelveHours = std::chrono::milliseconds(43'200'000);
  // The clock is real, so the exact fire date is unknown. It has to lie between twelve hours after
  // the start of the test and twelve hours after this moment.
  EXPECT_GE(reminder.fireDate, before + twelveHours);
  EXPECT_LE(reminder.fireDate, LocalNotification::Clock::now() + twelveHours);
  // One cancellation in the whole run, from the explicit cancel. Scheduling again replaces the
  // pending reminder without adding an entry here.
  EXPECT_EQ(service.cancelledLog(), std::vector<std::int32_t>{100});
}

// The switch is saved before the service starts. Registration still takes place; just the
// scheduling is held back, in the set-up as well as in the explicit call.
TEST_F(ReminderTest, NothingIsScheduledWhileNotificationsAreOff) {
  ScriptedLocalNotifications& service = install();
  setNotifications(false);
  SingletonMediator::getInstance().startNotificationService();
  SingletonMediator::getInstance().startLocalNotification();
  EXPECT_TRUE(service.isRegistered());
  EXPECT_TRUE(service.pending().empty());
}

// Starts with the reminder call and skips startNotificationService(), so the set-up has to happen
// on the way and stop quietly at the missing support. Cancelling afterwards must be harmless too.
TEST_F(ReminderTest, ADeviceWithoutNotificationsGetsNoReminderAndNoFailure) {
  ScriptedLocalNotifications& service = install(false);
  SingletonMediator::getInstance().startLocalNotification();  // the first use sets the service up
  SingletonMediator::getInstance().cancelAllNotifications();
  EXPECT_FALSE(LocalNotificationManager::getInstance().isReady());
  EXPECT_FALSE(service.isRegistered());
  EXPECT_TRUE(service.pending().empty());
}

// Each known rule raises its own counter in the settings: two launch calls give 2, one camera call
// gives 1. The unknown rule leaves the three counters as they are. The totals can be exact because
// the fixture starts from a fresh store.
TEST_F(ReminderTest, LaunchesAreCountedForTheRatingPrompt) {
  SingletonMediator& mediator = SingletonMediator::getInstance();
  mediator.callRatingPrompt(SingletonMediator::RULE_LAUNCH_COUNT);
  mediator.callRatingPrompt(SingletonMediator::RULE_LAUNCH_COUNT);
  mediator.callRatingPrompt(SingletonMediator::RULE_CAM_COUNT);
  mediator.callRatingPrompt("noSuchRule");
  SettingsManager& settings = SettingsManager::getInstance();
  EXPECT_EQ(settings.getProperty("appLaunchCount", 0), 2);
  EXPECT_EQ(settings.getProperty("camUseCount", 0), 1);
  EXPECT_EQ(settings.getProperty("pixUseCount", 0), 0);
}

}  // namespace
}  // namespace ossel::shelltest
