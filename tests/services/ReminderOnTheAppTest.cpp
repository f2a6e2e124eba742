// The reminder on the running application, with the window losing and regaining the
// focus as the user leaves and comes back.
#include <gtest/gtest.h>

#include <chrono>

#include "platform/ScriptedLocalNotifications.h"
#include "support/AppHarness.h"

namespace ossel {
namespace {

using namespace std::chrono_literals;

TEST(ReminderOnTheApp, LeavingComingBackAndLeavingAgainLeavesOneReminderFromTheSecondLeave) {
  AppHarness harness;
  ASSERT_TRUE(harness.waitForStart());
  auto& notifications = harness.notifications();
  EXPECT_TRUE(notifications.isRegistered());
  EXPECT_TRUE(notifications.scheduledLog().empty());  // started in front of the user

  harness.deactivate();
  ASSERT_EQ(notifications.pending().size(), 1U);
  harness.activate();
  EXPECT_TRUE(notifications.pending().empty());
  const auto secondLeave = LocalNotification::Clock::now();
  harness.deactivate();

  const auto pending = notifications.pending();
  ASSERT_EQ(pending.size(), 1U);
  EXPECT_EQ(pending[0].id, 100);
  EXPECT_GE(pending[0].fireDate, secondLeave + 43'200'000ms);
  EXPECT_LE(pending[0].fireDate, notifications.scheduledLog().back().scheduledAt + 43'200'000ms);
  harness.activate();
}

}  // namespace
}  // namespace ossel
