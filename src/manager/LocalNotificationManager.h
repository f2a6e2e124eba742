#pragma once

#include <cstdint>
#include <memory>

#include "manager/Manager.h"

namespace ossel {

struct LocalNotification;

// Keeps the one reminder notification: scheduled 12 hours after the user leaves the
// application and cancelled when the user comes back. Main thread only.
class LocalNotificationManager : public Manager {
 public:
  static constexpr std::int32_t NOTIFICATION_ID = 100;
  static constexpr std::int64_t REMINDER_DELAY_MS = 43'200'000;  // 12 hours
  static constexpr const char* CHANNEL_ID = "QuorvaneLocalNotifId";
  static constexpr const char* CHANNEL_NAME = "QuorvaneLocalNotifChannel";
  static constexpr const char* TITLE = "Ossel";
  static constexpr const char* ICON = "assets/notification/notification_icon.png";

  // Creates the service and sets it up on the first call: the platform's
  // notifications, the channel and the registration; when the setting
  // "notifications" is on, the reminder is scheduled.
  static LocalNotificationManager& getInstance();
  // Forgets the instance, so the next getInstance() sets up afresh over the platform
  // service installed then (tests install scripted ones).
  static void resetInstance();

  // Schedules the reminder REMINDER_DELAY_MS from now, replacing a pending one, when
  // the service is ready and the setting "notifications" is on.
  void scheduleNotification();
  // Cancels the pending reminder.
  void cancelAllNotifications();
  // Set up and registered with the platform.
  [[nodiscard]] bool isReady() const { return _ready; }

  // The reminder as it would be scheduled now.
  [[nodiscard]] static LocalNotification makeReminder();

  LocalNotificationManager() = default;

 private:
  void setUp();
  [[nodiscard]] static bool notificationsWanted();

  bool _ready = false;
};

}  // namespace ossel
