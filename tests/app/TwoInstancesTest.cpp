// One application at a time on a storage folder: a second one says so and leaves
// before it touches the data, and the first goes on.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/AppHarness.h"
#include "mvc/view/Ossel.h"
#include "mvc/view/OsselApplication.h"
#include "platform/ApplicationDirectory.h"
#include "platform/InstanceLock.h"
#include "platform/display/TextField.h"

// Checks that one storage folder serves one application at a time, first inside the test process
// and then with real programs. In the first test the test itself takes the InstanceLock before
// booting the harness. In the second, AppProcess spawns the program, and countOf polls the
// database to learn when the first process has filled it. A second process must then leave with
// the failure code, and a third must stay once the first is killed.
extern char** environ;

namespace ossel {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST(AppTwoInstances, ASecondApplicationOnTheSameStorageSaysSoAndLeavesTheDataAlone) {
  AppHarness::Options options;
  options.bootNow = false;
  AppHarness harness(options);
  // Taken before boot(), so the application finds the folder already held; it stays held until the
  // test ends.
  const InstanceLock first(harness.storage() / InstanceLock::FILE_NAME);  // the application open already
  ASSERT_EQ(first.state(), InstanceLock::State::Held);
  harness.boot();
  ASSERT_TRUE(harness.waitUntil([&] { return harness.ossel().hasFailed(); }, 20));
  const auto* message = harness.find<TextField>(std::string(Ossel::FAILURE_NAME) + "/" + Ossel::FAILURE_NAME + "Text");
  ASSERT_NE(message, nullptr);
  EXPECT_EQ(message->text(), Ossel::FAILURE_MESSAGE_ALREADY_OPEN);
  harness.screenshot("startup_already_open_1080x1920");
  EXPECT_EQ(harness.ossel().worker(), nullptr);
  // Neither a worker nor the data folder exists, so the refusal came before any data was touched.
  EXPECT_FALSE(fs::exists(harness.storage() / "ossel"));
  harness.advanceSeconds(5);
  EXPECT_EQ(harness.exitRequests(), std::vector<int>{Ossel::FAILURE_EXIT_CODE});
}

// The application program itself, started on a storage folder; killed when this goes.
class AppProcess {
 public:
  explicit AppProcess(const fs::path& storage) {
    const std::string program = (ApplicationDirectory::root() / "ossel").string();
    std::vector<std::string> arguments{program, "--storage", storage.string()};
    std::vector<std::string> environment{"QT_QPA_PLATFORM=offscreen"};
    for (char** entry = environ; *entry != nullptr; ++entry) {
      // An inherited entry for this variable is dropped, so the offscreen value above is the only
      // one the child sees.
      if (std::string(*entry).rfind("QT_QPA_PLATFORM=", 0) != 0) environment.emplace_back(*entry);
    }
    auto argv = pointers(arguments);
    auto envp = pointers(environment);
    // posix_spawn returns an error number and may leave the pid undefined, so it is reset to mark
    // that nothing runs.
    if (::posix_spawn(&_pid, program.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0) _pid = -1;
  }
  ~AppProcess() { kill(); }
  AppProcess(const AppProcess&) = delete;
  AppProcess& operator=(const AppProcess&) = delete;

  // Turns false again once running() or kill() has noticed or caused the end of the child.
  [[nodiscard]] bool started() const { return _pid > 0; }
  [[nodiscard]] bool running() {
    if (_pid <= 0) return false;
    int status = 0;
    // Zero means the child is still running. Once it has ended, this call reaps it and its status
    // can't be fetched again, so the code is stored and the pid cleared.
    if (::waitpid(_pid, &status, WNOHANG) == 0) return true;
    // A child ended by a signal has no exit code and gives -1.
    _exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    _pid = -1;
    return false;
  }
  // The exit code once the program has ended within `timeout`.
  std::optional<int> exitCode(std::chrono::seconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (running() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(20ms);
    // Empty means the time ran out with the program still running.
    if (running()) return std::nullopt;
    return _exitCode;
  }
  // Waits for the killed child, so it is gone on return and leaves no zombie. Clearing the pid
  // makes a later call, such as the destructor's, do nothing.
  void kill() {
    if (_pid <= 0) return;
    ::kill(_pid, SIGKILL);
    ::waitpid(_pid, nullptr, 0);
    _pid = -1;
  }

 private:
  // The list points into the given strings, which must outlive its use unchanged, and ends with
  // the null that posix_spawn expects.
  static std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> list;
    for (auto& text : texts) list.push_back(text.data());
    list.push_back(nullptr);
    return list;
  }

  pid_t _pid = -1;
  int _exitCode = -1;
};

// Gives -1 while the file or table doesn't exist yet, which is below FACTORY_ROWS, so the polling
// loop goes on.
int countOf(const fs::path& database, const char* table) {
  sqlite3* connection = nullptr;
  int rows = -1;
  if (sqlite3_open_v2(database.c_str(), &connection, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* statement = nullptr;
    const std::string sql = std::string("SELECT COUNT(*) FROM ") + table;
    if (sqlite3_prepare_v2(connection, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW) {
      rows = sqlite3_column_int(statement, 0);
    }
    sqlite3_finalize(statement);
  }
  sqlite3_close(connection);
  return rows;
}

constexpr int FACTORY_ROWS = 33;

// Two real processes on one folder: the second leaves with the failure code while the
// first goes on; once the first is killed, a new start has the folder.
TEST(AppTwoInstances, TwoProcessesOnOneFolderLeaveOneRunning) {
  const fs::path storage = fs::temp_directory_path() / ("ossel-two-instances-" + std::to_string(::getpid()));
  fs::remove_all(storage);
  const fs::path database = storage / "ossel" / "Ossel.db";
  {
    AppProcess first(storage);
    ASSERT_TRUE(first.started());
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (countOf(database, "mainApp") < FACTORY_ROWS && first.running() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(50ms);
    }
    ASSERT_EQ(countOf(database, "mainApp"), FACTORY_ROWS);

    AppProcess second(storage);
    ASSERT_TRUE(second.started());
    EXPECT_EQ(second.exitCode(30s), std::optional<int>(Ossel::FAILURE_EXIT_CODE));
    EXPECT_TRUE(first.running());
    EXPECT_EQ(countOf(database, "userAccount"), 1);
    EXPECT_EQ(countOf(database, "mainApp"), FACTORY_ROWS);

    // SIGKILL leaves the first process no chance to clean up, yet the next start must get the
    // folder.
    first.kill();
    AppProcess third(storage);
    ASSERT_TRUE(third.started());
    // A refused start leaves after its message; this one is still there well after.
    std::this_thread::sleep_for(8s);
    // Eight seconds is well past the five within which the test above sees a refused start exit.
    EXPECT_TRUE(third.running());
  }
  std::error_code ignored;
  fs::remove_all(storage, ignored);
}

}  // namespace
}  // namespace ossel
