#include "manager/LocalNotificationManager.h"

#include <chrono>
#include <exception>
#include <string>
#include <vector>

#include "manager/SettingsManager.h"
#include "platform/LocalNotification.h"
#include "platform/LocalNotifications.h"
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
    instance->setUp();
  }
  return *instance;
}

void LocalNotificationManager::resetInstance() { instanceSlot().reset(); }

void LocalNotificationManager::setUp() {
  // A platform that fails here only loses the reminder; the application goes on.
  try {
    LocalNotifications& service = LocalNotifications::instance();
    if (!service.initialise() || !service.isSupported()) {
      DebugLog::log("notifications: not supported here; no reminder will be scheduled");
      return;
    }
    service.setUpService({{CHANNEL_ID, CHANNEL_NAME, false}});
    service.registerService();
    _ready = true;
  } catch (const std::exception& error) {
    DebugLog::log(std::string("notifications: set-up failed: ") + error.what());
    return;
  } catch (...) {
    DebugLog::log("notifications: set-up failed");
    return;
  }
  scheduleNotification();
}

bool LocalNotificationManager::notificationsWanted() {
  const Value wanted = SettingsManager::getInstance().getProperty(SettingsManager::KEY_NOTIFICATIONS, true);
  return !wanted.is_boolean() || wanted.get<bool>();
}

LocalNotification LocalNotificationManager::makeReminder() {
  LocalNotification reminder;
  reminder.id = NOTIFICATION_ID;
  reminder.channelId = CHANNEL_ID;
  reminder.icon = ICON;
  reminder.largeIcon = ICON;
  reminder.alert = TITLE;
  reminder.title = TITLE;
  reminder.body = Utils::getRandomItemFromArrayString(reminderBodies()).value_or(reminderBodies().front());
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
  if (!_ready || !notificationsWanted()) return;
  LocalNotifications::instance().schedule(makeReminder());
}

void LocalNotificationManager::cancelAllNotifications() {
  if (!_ready) return;
  LocalNotifications::instance().cancel(NOTIFICATION_ID);
}

}  // namespace ossel
