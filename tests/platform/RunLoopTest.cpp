/*
 * Exercises RunLoop as a queue of posted tasks and timers that run only while runUntil spins it.
 * Tasks posted from any thread run on the loop's own thread, and a Handle reaches that loop from
 * elsewhere and notices when it is gone. runUntil returns true once its condition holds and false
 * on time-out, so a condition that is never true serves as a plain wait.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "platform/RunLoop.h"

namespace ossel {
namespace {

using namespace std::chrono_literals;

TEST(RunLoopTest, PostedTasksRunLaterAndInOrder) {
  auto& loop = RunLoop::current();
  std::vector<int> order;
  for (int i = 0; i < 5; ++i) loop.post([&order, i] { order.push_back(i); });
  // The inner task is posted only while the outer one runs, so 99 lands behind the five already
  // queued.
  loop.post([&] { loop.post([&] { order.push_back(99); }); });
  EXPECT_TRUE(order.empty());
  EXPECT_TRUE(loop.runUntil([&] { return order.size() == 6; }));
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 99}));
}

TEST(RunLoopTest, DelayedTasksRunByDelayAndCancelledOnesNever) {
  auto& loop = RunLoop::current();
  std::vector<std::string> order;
  // The timers are started out of order, so the expected result can come only from their delays.
  loop.postDelayed(60ms, [&] { order.push_back("late"); });
  const auto cancelled = loop.postDelayed(20ms, [&] { order.push_back("cancelled"); });
  loop.postDelayed(10ms, [&] { order.push_back("early"); });
  loop.post([&] { order.push_back("posted"); });
  loop.cancel(cancelled);
  EXPECT_TRUE(loop.runUntil([&] { return order.size() == 3; }));
  // Spins a little longer so that a task running after "late" would still show up in the order.
  loop.runUntil([] { return false; }, 40ms);
  EXPECT_EQ(order, (std::vector<std::string>{"posted", "early", "late"}));
}

TEST(RunLoopTest, TaskCancellingAnotherFromInsideATimer) {
  auto& loop = RunLoop::current();
  int ran = 0;
  // Declared ahead of the first timer because its task captures the id by reference. The id is
  // filled in before the loop spins, so the cancel sees the real one.
  RunLoop::TimerId second = 0;
  loop.postDelayed(5ms, [&] { ++ran; loop.cancel(second); });
  second = loop.postDelayed(30ms, [&] { ran += 100; });
  loop.runUntil([] { return false; }, 60ms);
  // Had the second timer run as well, this would be 101.
  EXPECT_EQ(ran, 1);
}

TEST(RunLoopTest, PostFromAnotherThreadRunsOnTheLoopThread) {
  auto& loop = RunLoop::current();
  const auto mainThread = std::this_thread::get_id();
  std::atomic<int> ran = 0;
  std::vector<int> order;
  bool onLoopThread = true;
  std::thread other([&] {
    for (int i = 0; i < 100; ++i) {
      loop.post([&, i] {
        onLoopThread = onLoopThread && std::this_thread::get_id() == mainThread;
        order.push_back(i);
        ++ran;
      });
    }
  });
  // Joined before the loop spins, so the tasks must outlive the thread that posted them.
  other.join();
  EXPECT_TRUE(loop.runUntil([&] { return ran == 100; }));
  EXPECT_TRUE(onLoopThread);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(order[static_cast<std::size_t>(i)], i);
}

TEST(RunLoopTest, HandleReachesAnotherThreadsLoopAndDropsPostsOnceItIsGone) {
  // current() belongs to the calling thread, so the other thread has to hand out a handle to its
  // own loop.
  std::promise<RunLoop::Handle> handed;
  std::atomic<bool> ran = false;
  std::atomic<bool> ranOnOtherThread = false;
  std::thread other([&] {
    handed.set_value(RunLoop::current().handle());
    RunLoop::current().runUntil([&] { return ran.load(); });
    // Gives up the loop before the thread ends, so after the join the handle must report it gone
    // and refuse posts.
    RunLoop::discardCurrent();
  });
  const auto otherThread = other.get_id();
  const RunLoop::Handle handle = handed.get_future().get();
  EXPECT_TRUE(handle.post([&] {
    ranOnOtherThread = std::this_thread::get_id() == otherThread;
    // Set last, since it is what ends the other thread's loop.
    ran = true;
  }));
  other.join();
  EXPECT_TRUE(ranOnOtherThread);
  EXPECT_FALSE(handle.isAlive());
  EXPECT_FALSE(handle.post([] {}));
  EXPECT_FALSE(RunLoop::Handle().post([] {}));
}

TEST(RunLoopTest, RunUntilAnswersFalseOnTimeOut) {
  EXPECT_FALSE(RunLoop::current().runUntil([] { return false; }, 20ms));
}

}  // namespace
}  // namespace ossel
