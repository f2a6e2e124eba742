/*
 * Exercises local notifications in a desktop form, which keeps pending reminders in a state file,
 * and a scripted form, which logs calls and fires on request. The desktop tests build several
 * services over one file to stand for successive runs, and a callback collects what would be
 * shown. Received and authorisation events arrive while the run loop turns, so the tests wait on
 * it before reading them. Where silence is expected, the loop is turned for a fixed time instead.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/TempFolder.h"
#include "platform/DesktopLocalNotifications.h"
#include "platform/FileSystem.h"
#include "platform/RunLoop.h"
#include "platform/ScriptedLocalNotifications.h"

namespace ossel {
namespace {

using namespace std::chrono_literals;
using Clock = LocalNotification::Clock;

LocalNotification reminder(std::int32_t id, Clock::time_point fireDate, std::string body = "Tap!") {
  LocalNotification notification;
  notification.id = id;
  notification.channelId = "QuorvaneLocalNotifId";
  notification.title = "Ossel";
  notification.body = std::move(body);
  // Drops everything finer than a millisecond, so 12.345678 s becomes 12.345 s. The comparison
  // after a reload then does not depend on the state file keeping finer digits.
  notification.fireDate = Clock::time_point(
      std::chrono::duration_cast<std::chrono::milliseconds>(fireDate.time_since_epoch()));
  notification.vibrate = true;
  notification.style = "image";
  notification.stylePicture = "assets/notification/notification_1.png";
  return notification;
}

// A desktop service over a state file in a fresh folder, whose shown notifications
// are recorded instead of reaching the desktop.
class DesktopLocalNotificationsTest : public ::testing::Test {
 protected:
  // Every call builds a new service over the same file, so a second call acts as the next run of
  // the application. The callback captures the fixture, which must therefore outlive the service.
  std::unique_ptr<DesktopLocalNotifications> service() {
    return std::make_unique<DesktopLocalNotifications>(
        _file, [this](const LocalNotification& shown) { _shown.push_back(shown); });
  }

  test::TempFolder _folder;
  // Members are initialised in order of declaration, so _folder has to stay above this line.
  std::filesystem::path _file = _folder.path() / DesktopLocalNotifications::STATE_FILE;
  std::vector<LocalNotification> _shown;
};

TEST_F(DesktopLocalNotificationsTest, APendingReminderOutlivesTheRunAndCancellingForgetsIt) {
  // Read once and used for both the scheduled and the expected reminder; a second reading of the
  // clock would give a different fire date.
  const auto inTwelveHours = Clock::now() + 12h;
  {
    auto notifications = service();
    EXPECT_TRUE(notifications->initialise());
    EXPECT_TRUE(notifications->isSupported());
    notifications->schedule(reminder(100, Clock::now() + 1h, "first"));
    notifications->schedule(reminder(100, inTwelveHours, "second"));  // replaces the first
    ASSERT_EQ(notifications->pending().size(), 1u);
  }
  {
    // The first service was destroyed with its block, so whatever is pending here can only have
    // come from the file.
    auto restored = service();
    ASSERT_EQ(restored->pending().size(), 1u);
    EXPECT_EQ(restored->pending()[0], reminder(100, inTwelveHours, "second"));
    restored->cancel(100);
    EXPECT_TRUE(restored->pending().empty());
  }
  // A third service shows that cancel() reached the file and not just the memory of the service
  // that ran it.
  EXPECT_TRUE(service()->pending().empty());
  EXPECT_TRUE(_shown.empty());
}

TEST_F(DesktopLocalNotificationsTest, AReminderWhoseTimePassedWhileNothingRanIsDropped) {
  // Three entries: one overdue by a minute, one due in an hour and one that is not a reminder at
  // all. Only id 7 may survive, and the bad entry must not stop the others from loading.
  Value state{{"pending", Value::array({reminder(100, Clock::now() - 1min).toValue(),
                                        reminder(7, Clock::now() + 1h).toValue(), Value("junk")})}};
  ASSERT_TRUE(FileSystem::writeTextAtomically(_file, state.dump()));
  auto notifications = service();
  ASSERT_EQ(notifications->pending().size(), 1u);
  EXPECT_EQ(notifications->pending()[0].id, 7);
  EXPECT_TRUE(_shown.empty());
  EXPECT_EQ(service()->pending().size(), 1u);  // the file was cleaned as well
}

TEST_F(DesktopLocalNotificationsTest, ADueReminderIsShownReceivedAndNoLongerPending) {
  auto notifications = service();
  std::vector<std::int32_t> received;
  notifications->received.add([&](const LocalNotification& n) { received.push_back(n.id); });
  notifications->schedule(reminder(100, Clock::now() + 20ms));
  // Five seconds is only the upper limit; the loop ends as soon as the reminder due in 20 ms is
  // received.
  ASSERT_TRUE(RunLoop::current().runUntil([&] { return !received.empty(); }, 5s));
  EXPECT_EQ(received, std::vector<std::int32_t>{100});
  ASSERT_EQ(_shown.size(), 1u);
  EXPECT_EQ(_shown[0].body, "Tap!");
  EXPECT_TRUE(notifications->pending().empty());
  // The fired reminder must be gone from the file too, or the next run would find it again.
  EXPECT_TRUE(service()->pending().empty());
}

TEST_F(DesktopLocalNotificationsTest, ACancelledReminderNeverFires) {
  auto notifications = service();
  notifications->schedule(reminder(100, Clock::now() + 20ms));
  // The run loop has not turned since schedule(), so the cancel comes before the reminder can
  // fire.
  notifications->cancel(100);
  // Turns the loop for the full 100 ms, five times the reminder's delay, so a timer left behind
  // would have fired.
  RunLoop::current().runUntil([] { return false; }, 100ms);
  EXPECT_TRUE(_shown.empty());
}

TEST_F(DesktopLocalNotificationsTest, ADesktopIsAuthorisedAndAnUnwritableFolderDoesNotFail) {
  auto notifications = service();
  std::vector<PermissionStatus> changes;
  notifications->authorisationChanged.add([&](PermissionStatus s) { changes.push_back(s); });
  EXPECT_EQ(notifications->authorisationStatus(), PermissionStatus::Granted);
  notifications->requestAuthorisation();
  // The answer is not given inside the request: a listener hears of it only on a later turn of the
  // loop, even though the status is already Granted.
  EXPECT_TRUE(changes.empty());
  ASSERT_TRUE(RunLoop::current().runUntil([&] { return !changes.empty(); }, 5s));
  EXPECT_EQ(changes, std::vector<PermissionStatus>{PermissionStatus::Granted});

  // A state file that cannot be written: scheduling still works for this run.
  ASSERT_TRUE(FileSystem::createFolders(_file));
  // With a folder standing where the state file belongs, the service has to start without a saved
  // state and keep the reminder in memory.
  auto stranded = service();
  stranded->schedule(reminder(100, Clock::now() + 1h));
  EXPECT_EQ(stranded->pending().size(), 1u);
}

TEST(ScriptedLocalNotificationsTest, TestsReadWhatWasScheduledAndFireIt) {
  ScriptedLocalNotifications notifications;
  std::vector<std::int32_t> received;
  std::vector<std::int32_t> selected;
  notifications.received.add([&](const LocalNotification& n) { received.push_back(n.id); });
  notifications.selected.add([&](const LocalNotification& n) { selected.push_back(n.id); });

  // Taken before scheduling, as the lower bound for the time recorded in the log.
  const auto before = Clock::now();
  notifications.setUpService({{"QuorvaneLocalNotifId", "QuorvaneLocalNotifChannel", false}});
  // 43,200,000 ms is twelve hours. Scheduling id 100 twice adds two log entries but leaves one
  // pending reminder, the later one.
  notifications.schedule(reminder(100, before + 43'200'000ms));
  notifications.schedule(reminder(100, before + 43'200'000ms, "again"));
  ASSERT_EQ(notifications.scheduledLog().size(), 2u);
  EXPECT_GE(notifications.scheduledLog()[1].scheduledAt, before);
  ASSERT_EQ(notifications.pending().size(), 1u);
  EXPECT_EQ(notifications.pending()[0].body, "again");
  EXPECT_EQ(notifications.channels().at(0).name, "QuorvaneLocalNotifChannel");

  // Selecting does not use the reminder up: the fire() that follows still finds it pending. That
  // fire() removes it, so the second one returns false.
  notifications.select(100);
  EXPECT_TRUE(notifications.fire(100));
  EXPECT_FALSE(notifications.fire(100));
  EXPECT_TRUE(received.empty());  // posted
  ASSERT_TRUE(RunLoop::current().runUntil([&] { return !received.empty(); }, 5s));
  EXPECT_EQ(selected, std::vector<std::int32_t>{100});
  EXPECT_TRUE(notifications.pending().empty());

  // Id 100 is no longer pending, yet the call is logged. The single entry also shows that
  // replacing a reminder earlier did not count as a cancel.
  notifications.cancel(100);
  EXPECT_EQ(notifications.cancelledLog(), std::vector<std::int32_t>{100});

  // The status and the answer to come are set separately; the request moves the status from
  // NotDetermined to Denied and reports the change.
  notifications.setAuthorisationStatus(PermissionStatus::NotDetermined);
  notifications.setAuthorisationAnswer(PermissionStatus::Denied);
  std::vector<PermissionStatus> changes;
  notifications.authorisationChanged.add([&](PermissionStatus s) { changes.push_back(s); });
  notifications.requestAuthorisation();
  ASSERT_TRUE(RunLoop::current().runUntil([&] { return !changes.empty(); }, 5s));
  EXPECT_EQ(notifications.authorisationStatus(), PermissionStatus::Denied);
}

}  // namespace
}  // namespace ossel
