/*
 * Checks that one InstanceLock at a time holds a lock file, both inside one process and between
 * two. Constructing the object tries for the lock and destroying it gives the lock up, so the
 * tests open further objects on the same file and read their state.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>

#include "TemporaryFolder.h"
#include "platform/InstanceLock.h"

namespace ossel {
namespace {

using State = InstanceLock::State;

TEST(InstanceLock, OneHolderAtATimeAndFreeAgainOnceItGoes) {
  const TemporaryFolder folder;
  const auto file = folder / InstanceLock::FILE_NAME;
  auto first = std::make_unique<InstanceLock>(file);
  EXPECT_EQ(first->state(), State::Held);
  EXPECT_EQ((std::filesystem::status(file).permissions() & std::filesystem::perms::all),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  // Refused even though the holder is in the same process.
  EXPECT_EQ(InstanceLock(file).state(), State::HeldElsewhere);
  first.reset();
  EXPECT_EQ(InstanceLock(file).state(), State::Held);
}

// The kernel lets go of a lock whose process ends, even by a kill.
TEST(InstanceLock, AKilledHolderLeavesTheLockFree) {
  const TemporaryFolder folder;
  const auto file = folder / InstanceLock::FILE_NAME;
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const InstanceLock held(file);
    // The byte is sent only after the lock has been tried, so the parent's blocking read cannot
    // run ahead of it. The child then pauses with the lock held until it is killed, and no
    // destructor runs.
    const char mark = held.state() == State::Held ? 'y' : 'n';
    [[maybe_unused]] const auto written = ::write(ready[1], &mark, 1);
    ::pause();
    ::_exit(0);
  }
  char mark = 0;
  ASSERT_EQ(::read(ready[0], &mark, 1), 1);
  EXPECT_EQ(mark, 'y');
  EXPECT_EQ(InstanceLock(file).state(), State::HeldElsewhere);
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  EXPECT_EQ(InstanceLock(file).state(), State::Held);
  ::close(ready[0]);
  ::close(ready[1]);
}

TEST(InstanceLock, AFolderThatCannotHoldTheFileGivesNoLock) {
  const TemporaryFolder folder;
  // A file that cannot be made is reported apart from a lock held by someone else.
  EXPECT_EQ(InstanceLock(folder / "missing" / InstanceLock::FILE_NAME).state(), State::Unavailable);
}

}  // namespace
}  // namespace ossel
