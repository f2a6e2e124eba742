#pragma once

#include <cstdint>
#include <memory>

#include "manager/Manager.h"
#include "platform/PermissionStatus.h"

namespace ossel {

class LocalNotifications;
struct LocalNotification;

// Keeps the one reminder notification: scheduled 12 hours after the user leaves the
// application, cancelled when the user comes back, switched by the setting
// "notifications". A reminder is only ever scheduled while the application is in the
// background: whatever asks in the foreground (the start-up, the Settings row, a
// notification that arrives) leaves it to the next time the user leaves. Main thread
// only.
class LocalNotificationManager : public Manager {
 public:
  static constexpr std::int32_t NOTIFICATION_ID = 100;
  static constexpr std::int64_t REMINDER_DELAY_MS = 43'200'000;  // 12 hours
  static constexpr const char* CHANNEL_ID = "QuorvaneLocalNotifId";
  static constexpr const char* CHANNEL_NAME = "QuorvaneLocalNotifChannel";
  static constexpr const char* TITLE = "Ossel";
  static constexpr const char* ICON = "assets/notification/notification_icon.png";

  // Creates the service and sets it up on the first call: the platform's
  // notifications, the channel, the events and the registration; then, in the
  // foreground, cancels a reminder left by the last run, in the background schedules one.
  static LocalNotificationManager& getInstance();
  // Forgets the instance, so the next getInstance() sets up afresh over the platform
  // service installed then (tests install scripted ones).
  static void resetInstance();

  // Schedules the reminder REMINDER_DELAY_MS from now, replacing a pending one, when
  // the service is ready, the setting "notifications" is on and the application is
  // in the background.
  void scheduleNotification();
  // The user switched reminders on: stores "notifications" true and asks for the
  // reminder. A permission not asked yet is asked for; one the user denied opens
  // the device's settings where the platform can, since the user asked for it.
  void turnOnNotification();
  // Cancels the pending reminder, then stores "notifications" false.
  void turnOffNotification();
  // Cancels the pending reminder.
  void cancelAllNotifications();
  // The setting "notifications": whether the user wants the reminder (on unless stored off).
  [[nodiscard]] static bool notificationsWanted();
  // Set up and registered with the platform.
  [[nodiscard]] bool isReady() const { return _ready; }

  // The reminder as it would be scheduled now.
  [[nodiscard]] static LocalNotification makeReminder();

  LocalNotificationManager();
  ~LocalNotificationManager() override;

 private:
  void setUp();
  void subscribe(LocalNotifications& service);
  void onAuthorisationChanged(PermissionStatus status);
  void onReceived();
  void onSelected();
  [[nodiscard]] static bool isInForeground();

  bool _ready = false;
  std::shared_ptr<int> _alive = std::make_shared<int>(0);
};

}  // namespace ossel
