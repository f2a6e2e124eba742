#pragma once

#include <string>

namespace ossel {

// The one door to the device services: it counts usage for the rating prompt and
// passes the reminder requests on to the notification service, which each of the
// reminder operations creates (and sets up) on first use.
class SingletonMediator {
 public:
  static constexpr const char* RULE_LAUNCH_COUNT = "launchCount";
  static constexpr const char* RULE_CAM_COUNT = "camCount";
  static constexpr const char* RULE_PIX_COUNT = "pixCount";
  // A counter at this value or above offers the rating prompt.
  static constexpr int RATING_THRESHOLD = 3;

  static SingletonMediator& getInstance();

  // Counts one use for the rule ("appLaunchCount", "camUseCount" or "pixUseCount")
  // and offers the rating prompt once the count has reached 3; an unknown rule
  // counts nothing and offers nothing.
  void callRatingPrompt(const std::string& rule);
  // Sets up the notification service.
  void startNotificationService();
  // The Settings row "Accept Notifications" switched on, and off.
  void turnOnNotifications();
  void turnOffNotifications();
  // The application was activated or invoked: the pending reminder goes.
  void cancelAllNotifications();
  // The application was deactivated: the reminder 12 hours from now.
  void startLocalNotification();

  SingletonMediator(const SingletonMediator&) = delete;
  SingletonMediator& operator=(const SingletonMediator&) = delete;

 private:
  SingletonMediator() = default;
};

}  // namespace ossel
