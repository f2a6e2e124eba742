/*
 * Schedules and cancels a single reminder through the platform's notification service. The first
 * getInstance call builds the manager and runs setUp, which subscribes to the service's events,
 * registers and then cancels or schedules according to whether the application is in the
 * foreground. Events and the settings switch all end in scheduleNotification, which alone decides
 * whether a reminder may be placed. Until setUp has succeeded, _ready stays false and both
 * scheduling and cancelling do nothing.
 */
#include "manager/LocalNotificationManager.h"

#include <chrono>
#include <exception>
#include <string>
#include <vector>

#include "manager/SettingsManager.h"
#include "platform/LocalNotification.h"
#include "platform/LocalNotifications.h"
#include "platform/display/AppLifecycle.h"
#include "utils/DebugLog.h"
#include "utils/Utils.h"

namespace ossel {

namespace {

std::unique_ptr<LocalNotificationManager>& instanceSlot() {
  static std::unique_ptr<LocalNotificationManager> instance;
  return instance;
}

const std::vector<std::string>& reminderBodies() {
  static const std::vector<std::string> bodies = {
      "Declutter your mind! Tap to dance!",
      "Rurarud has started working! Tap now!",
      "Tap to declutter! Ossel's waiting!",
  };
  return bodies;
}

const std::vector<std::string>& reminderPictures() {
  static const std::vector<std::string> pictures = {
      "assets/notification/notification_1.png",
      "assets/notification/notification_2.png",
  };
  return pictures;
}

}  // namespace

LocalNotificationManager& LocalNotificationManager::getInstance() {
  auto& instance = instanceSlot();
  if (!instance) {
    instance = std::make_unique<LocalNotificationManager>();
    // Runs once the instance is in its slot, so a getInstance call made during set-up finds this
    // object instead of building a second one.
    instance->setUp();
  }
  return *instance;
}

// Destroying the instance releases _alive, so listeners it left on the service fall silent.
void LocalNotificationManager::resetInstance() { instanceSlot().reset(); }

LocalNotificationManager::LocalNotificationManager() = default;

// The platform service may be gone already (it lives per thread, this instance until
// the process ends): its listeners are not removed, they find this instance gone.
LocalNotificationManager::~LocalNotificationManager() = default;

void LocalNotificationManager::setUp() {
  // A platform that fails here only loses the reminder; the application goes on.
  try {
    LocalNotifications& service = LocalNotifications::instance();
    if (!service.initialise() || !service.isSupported()) {
      DebugLog::log("notifications: not supported here; no reminder will be scheduled");
      return;
    }
    service.setUpService({{CHANNEL_ID, CHANNEL_NAME, false}});
    // Listeners go on before registration, so an event raised while registering reaches them.
    // _ready follows last: if any of these calls throws, it stays false.
    subscribe(service);
    service.registerService();
    _ready = true;
  } catch (const std::exception& error) {
    DebugLog::log(std::string("notifications: set-up failed: ") + error.what());
    return;
  } catch (...) {
    DebugLog::log("notifications: set-up failed");
    return;
  }
  // A start in the foreground is the user coming back: a reminder left pending by the
  // last run goes. A start in the background schedules the next one.
  if (isInForeground()) {
    cancelAllNotifications();
  } else {
    scheduleNotification();
  }
}

void LocalNotificationManager::subscribe(LocalNotifications& service) {
  // Each listener holds a weak handle beside the raw this pointer and checks it first, since the
  // service can keep the listener after this manager is destroyed.
  const std::weak_ptr<int> alive = _alive;
  service.authorisationChanged.add([this, alive](PermissionStatus status) {
    if (!alive.expired()) onAuthorisationChanged(status);
  });
  service.received.add([this, alive](const LocalNotification&) {
    if (!alive.expired()) onReceived();
  });
  service.selected.add([this, alive](const LocalNotification&) {
    if (!alive.expired()) onSelected();
  });
}

// Other statuses need no action: a reminder is not placed from here but when scheduleNotification
// is next called in the background.
void LocalNotificationManager::onAuthorisationChanged(PermissionStatus status) {
  if (status == PermissionStatus::NotDetermined) {
    LocalNotifications::instance().requestAuthorisation();
  } else if (status == PermissionStatus::Denied) {
    // The device settings open only when the user asks, from the Settings row.
    DebugLog::log("notifications: the user does not allow notifications");
  }
}

// The reminder has fired, so the next one is set, provided the application is still in the
// background; in the foreground this call does nothing.
void LocalNotificationManager::onReceived() { scheduleNotification(); }

// Cancelling works in the foreground too, while the scheduling that follows takes effect only if
// the application still counts as inactive at that moment.
void LocalNotificationManager::onSelected() {
  cancelAllNotifications();
  scheduleNotification();
}

bool LocalNotificationManager::notificationsWanted() {
  const Value wanted = SettingsManager::getInstance().getProperty(SettingsManager::KEY_NOTIFICATIONS, true);
  // A missing setting yields the default true, and a stored value that is not a boolean also
  // counts as on; only a stored false turns reminders off.
  return !wanted.is_boolean() || wanted.get<bool>();
}

bool LocalNotificationManager::isInForeground() { return AppLifecycle::instance().isActive(); }

LocalNotification LocalNotificationManager::makeReminder() {
  LocalNotification reminder;
  reminder.id = NOTIFICATION_ID;
  reminder.channelId = CHANNEL_ID;
  reminder.icon = ICON;
  reminder.largeIcon = ICON;
  reminder.alert = TITLE;
  reminder.title = TITLE;
  // The text and the picture are drawn independently on each call, so any body can appear with
  // either picture. If the draw yields nothing, the first entry of the list is used.
  reminder.body = Utils::getRandomItemFromArrayString(reminderBodies()).value_or(reminderBodies().front());
  // The delay counts from this call, not from the last use: a reminder made at 20:00 fires at
  // 08:00 the next day.
  reminder.fireDate = LocalNotification::Clock::now() + std::chrono::milliseconds(REMINDER_DELAY_MS);
  reminder.vibrate = true;
  reminder.lights = true;
  reminder.style = "image";
  reminder.styleText = TITLE;
  reminder.stylePicture =
      Utils::getRandomItemFromArrayString(reminderPictures()).value_or(reminderPictures().front());
  return reminder;
}

void LocalNotificationManager::scheduleNotification() {
  if (!_ready || !notificationsWanted() || isInForeground()) return;
  LocalNotifications::instance().schedule(makeReminder());
}

void LocalNotificationManager::turnOnNotification() {
  // Stored first, because scheduleNotification reads this setting back. The choice is kept even
  // when the service is not ready or permission is denied.
  SettingsManager::getInstance().saveChoice(SettingsManager::KEY_NOTIFICATIONS, true);
  if (_ready) {
    LocalNotifications& service = LocalNotifications::instance();
    const PermissionStatus status = service.authorisationStatus();
    if (status == PermissionStatus::NotDetermined) {
      service.requestAuthorisation();
    } else if (status == PermissionStatus::Denied && service.canOpenSettings()) {
      service.openSettings();
    }
  }
  // Switched on from the foreground, this schedules nothing yet.
  scheduleNotification();
}

void LocalNotificationManager::turnOffNotification() {
  // Cancelling does not look at the setting, so the order with the store below does not affect it.
  cancelAllNotifications();
  SettingsManager::getInstance().saveChoice(SettingsManager::KEY_NOTIFICATIONS, false);
}

void LocalNotificationManager::cancelAllNotifications() {
  if (!_ready) return;
  LocalNotifications::instance().cancel(NOTIFICATION_ID);
}

}  // namespace ossel
