#pragma once

#include <string>

namespace ossel {

// The one door to the device services: it counts usage for the rating prompt and
// passes the reminder requests on to the notification service, which each of the
// three reminder operations creates on first use.
class SingletonMediator {
 public:
  static constexpr const char* RULE_LAUNCH_COUNT = "launchCount";
  static constexpr const char* RULE_CAM_COUNT = "camCount";
  static constexpr const char* RULE_PIX_COUNT = "pixCount";

  static SingletonMediator& getInstance();

  // Counts one use for the rule ("appLaunchCount", "camUseCount" or "pixUseCount");
  // an unknown rule counts nothing. This platform has no rating prompt to offer.
  void callRatingPrompt(const std::string& rule);
  // Sets up the notification service, which schedules the reminder when the
  // setting "notifications" is on.
  void startNotificationService();
  // Cancels the pending reminder.
  void cancelAllNotifications();
  // Schedules the reminder 12 hours from now when notifications are on.
  void startLocalNotification();

  SingletonMediator(const SingletonMediator&) = delete;
  SingletonMediator& operator=(const SingletonMediator&) = delete;

 private:
  SingletonMediator() = default;
};

}  // namespace ossel
