// The reminder notification through the service facade, with the application's
// lifecycle played as the root application plays it.
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "ServicesFixture.h"
#include "manager/SingletonMediator.h"

namespace ossel::servicestest {
namespace {

using namespace std::chrono_literals;
using Clock = LocalNotification::Clock;

class Reminder : public ServicesFixture {
 protected:
  // What the root application does when the user leaves and comes back.
  static void leave() {
    AppLifecycle::instance().dispatchDeactivate();
    SingletonMediator::getInstance().startLocalNotification();
  }
  static void comeBack() {
    AppLifecycle::instance().dispatchActivate();
    SingletonMediator::getInstance().cancelAllNotifications();
  }
  static void start() { SingletonMediator::getInstance().startNotificationService(); }
  static void switchRow(bool on) { SettingsSingleController::getInstance().executeWithParams(33, "Accept Notifications", 2, on); }

  [[nodiscard]] std::vector<std::int32_t> pendingIds() const {
    std::vector<std::int32_t> ids;
    for (const auto& notification : notifications->pending()) ids.push_back(notification.id);
    return ids;
  }
};

TEST_F(Reminder, LeavingTwiceLeavesOneReminderTwelveHoursAfterTheSecondLeave) {
  start();
  EXPECT_TRUE(notifications->isRegistered());
  ASSERT_EQ(notifications->channels().size(), 1U);
  EXPECT_EQ(notifications->channels()[0], (NotificationChannel{"QuorvaneLocalNotifId", "QuorvaneLocalNotifChannel", false}));
  EXPECT_TRUE(notifications->scheduledLog().empty());  // the user is here

  leave();
  comeBack();
  EXPECT_TRUE(notifications->pending().empty());
  const auto secondLeave = Clock::now();
  leave();
  ASSERT_EQ(pendingIds(), std::vector<std::int32_t>{100});
  // Twelve hours from the moment of the second leave (within the time the call took).
  const auto& last = notifications->scheduledLog().back();
  EXPECT_GE(last.notification.fireDate, secondLeave + 43'200'000ms);
  EXPECT_LE(last.notification.fireDate, last.scheduledAt + 43'200'000ms);
  const LocalNotification reminder = notifications->pending().at(0);
  EXPECT_EQ(reminder.channelId, "QuorvaneLocalNotifId");
  EXPECT_EQ(reminder.title, "Ossel");
  EXPECT_TRUE(reminder.vibrate && reminder.lights);
  EXPECT_EQ(reminder.style, "image");
  EXPECT_NE(reminder.stylePicture.find("assets/notification/notification_"), std::string::npos);
  EXPECT_EQ(notifications->scheduledLog().size(), 2U);
}

TEST_F(Reminder, NothingIsScheduledWhileTheUserIsInTheApplication) {
  // A reminder the last run left pending goes when the application starts in front.
  notifications->schedule(LocalNotificationManager::makeReminder());
  start();
  EXPECT_TRUE(notifications->pending().empty());
  switchRow(false);
  switchRow(true);  // on, in the foreground
  notifications->select(100);
  pump();
  EXPECT_TRUE(notifications->scheduledLog().size() == 1U);  // only the leftover of the test
  EXPECT_TRUE(notifications->pending().empty());

  leave();  // in the background a fired reminder brings the next
  ASSERT_TRUE(notifications->fire(100));
  pump();
  EXPECT_EQ(pendingIds(), std::vector<std::int32_t>{100});
  EXPECT_EQ(notifications->scheduledLog().size(), 3U);
}

TEST_F(Reminder, SwitchedOffNoReminderComesUntilSwitchedOnAgain) {
  start();
  leave();
  comeBack();
  switchRow(false);
  EXPECT_EQ(setting("notifications"), Value(false));
  EXPECT_EQ(notifications->cancelledLog().back(), 100);
  leave();
  EXPECT_TRUE(notifications->pending().empty());
  comeBack();
  switchRow(true);
  EXPECT_EQ(setting("notifications"), Value(true));
  leave();
  EXPECT_EQ(pendingIds(), std::vector<std::int32_t>{100});

  // Started in the background (the wish persists), the set-up schedules at once.
  resetServices();
  notifications->cancel(100);
  start();
  EXPECT_EQ(pendingIds(), std::vector<std::int32_t>{100});
}

TEST_F(Reminder, TheDeviceSettingsOpenOnlyOnTheUsersOwnTap) {
  notifications->setCanOpenSettings(true);
  notifications->setAuthorisationStatus(PermissionStatus::Denied);
  start();
  notifications->changeAuthorisation(PermissionStatus::Denied);
  pump();
  EXPECT_EQ(notifications->settingsOpenedCount(), 0);

  switchRow(true);
  EXPECT_EQ(notifications->settingsOpenedCount(), 1);
  EXPECT_EQ(notifications->authorisationRequestCount(), 0);

  // Not asked yet: the change asks, and so does the user's tap.
  notifications->setAuthorisationStatus(PermissionStatus::NotDetermined);
  notifications->changeAuthorisation(PermissionStatus::NotDetermined);
  pump();
  EXPECT_EQ(notifications->authorisationRequestCount(), 1);
  notifications->setAuthorisationStatus(PermissionStatus::NotDetermined);
  switchRow(true);
  EXPECT_EQ(notifications->authorisationRequestCount(), 2);
  EXPECT_EQ(notifications->settingsOpenedCount(), 1);
}

TEST_F(Reminder, WithoutNotificationsNothingIsScheduledAndTheRowStillStoresTheWish) {
  notifications->setSupported(false);
  start();
  EXPECT_FALSE(LocalNotificationManager::getInstance().isReady());
  switchRow(false);
  EXPECT_EQ(setting("notifications"), Value(false));
  switchRow(true);
  leave();
  EXPECT_TRUE(notifications->scheduledLog().empty());
  EXPECT_TRUE(notifications->cancelledLog().empty());
}

}  // namespace
}  // namespace ossel::servicestest
