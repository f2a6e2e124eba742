// Starting on a storage folder whose files were damaged between two runs.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/AppHarness.h"
#include "manager/SettingsManager.h"
#include "mvc/model/OsselModel.h"
#include "mvc/model/User.h"
#include "mvc/view/Ossel.h"
#include "mvc/view/OsselApplication.h"
#include "platform/SqlConnection.h"
#include "platform/display/TextField.h"
#include "workers/OsselWorker.h"
#include "workers/WorkerManager.h"

namespace ossel {
namespace {

namespace fs = std::filesystem;

// A storage folder that outlives several runs of the application in one test.
class StorageFolder {
 public:
  // Process id and counter keep parallel runs and the folders of one run apart, as in
  // "ossel-damaged-4711-0" and "ossel-damaged-4711-1". What an earlier process with the same id
  // left is removed first.
  StorageFolder() {
    static std::atomic<int> counter{0};
    _path = fs::temp_directory_path() /
            ("ossel-damaged-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    fs::remove_all(_path);
    fs::create_directories(_path);
  }
  ~StorageFolder() {
    // Errors are swallowed, since a destructor must not throw. Owner rights are restored on the
    // top folder only; a test that restricts a subfolder has to undo that itself.
    std::error_code ignored;
    fs::permissions(_path, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(_path, ignored);
  }
  StorageFolder(const StorageFolder&) = delete;
  StorageFolder& operator=(const StorageFolder&) = delete;

  [[nodiscard]] const fs::path& path() const { return _path; }
  [[nodiscard]] fs::path database() const { return _path / "ossel" / "Ossel.db"; }
  [[nodiscard]] fs::path infobase() const { return _path / "ossel" / "ossel_data"; }
  [[nodiscard]] fs::path settings() const { return _path / "osselV1.0.0"; }

  [[nodiscard]] AppHarness::Options options() const {
    AppHarness::Options options;
    options.storage = _path;
    return options;
  }

 private:
  fs::path _path;
};

// The message is copied before it is freed, and the connection is closed before the status is
// checked, so a failing statement leaves nothing open. A failed ASSERT leaves only this helper:
// the test is marked failed but goes on.
void execute(const fs::path& database, const std::string& sql) {
  sqlite3* connection = nullptr;
  ASSERT_EQ(sqlite3_open(database.c_str(), &connection), SQLITE_OK);
  char* error = nullptr;
  const int status = sqlite3_exec(connection, sql.c_str(), nullptr, nullptr, &error);
  const std::string message = error != nullptr ? error : "";
  sqlite3_free(error);
  sqlite3_close(connection);
  ASSERT_EQ(status, SQLITE_OK) << message;
}

// A file that is missing or cannot be opened reads as an empty string.
std::string readFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void writeFile(const fs::path& file, const std::string& text) {
  // The stream is a temporary, so the text is flushed and the file closed by the end of this
  // statement.
  std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

std::string textSetting(const char* key) {
  const Value value = SettingsManager::getInstance().getProperty(key, "");
  // A value of another type comes back as its JSON text, so a failed comparison shows what was
  // stored.
  return value.is_string() ? value.get<std::string>() : value.dump();
}

// Runs the application once on the folder until its master export is written; gives
// the master's base name.
std::string firstRun(const StorageFolder& folder) {
  // The harness is local, so this run of the application has ended before the caller changes files
  // or rows.
  AppHarness harness(folder.options());
  EXPECT_TRUE(harness.waitForStart());
  const std::string master = textSetting(SettingsManager::KEY_DEFAULT_XML);
  // The export is awaited separately, as the callers go on to remove or compare it and need it to
  // be there.
  EXPECT_TRUE(harness.waitUntil([&] { return fs::exists(folder.infobase() / (master + ".xml")); }));
  return master;
}

TEST(AppDamagedFiles, ARowNestedFarTooDeepIsReadAsNoChildTypesAndTheStartGoesOn) {
  StorageFolder folder;
  const std::string master = firstRun(folder);
  // With the master gone, the next run has to write it again, and the test can wait for that as
  // proof that the rows were read.
  fs::remove(folder.infobase() / (master + ".xml"));
  // Nesting this deep would exhaust the stack of a parser that recurses once per level. Help gets
  // balanced brackets and Sounds unclosed ones, so both well-formed and broken text are tried.
  const std::string deep(400000, '[');
  execute(folder.database(), "update mainApp set sChildTypes='" + deep + std::string(400000, ']') +
                                 "' where sName='Help'; update mainApp set sChildTypes='" + deep +
                                 "', sPixieList='" + deep + "' where sName='Sounds';");

  AppHarness harness(folder.options());
  ASSERT_TRUE(harness.waitForStart());
  ASSERT_TRUE(harness.waitUntil([&] { return fs::exists(folder.infobase() / (master + ".json")) &&
                                             fs::exists(folder.infobase() / (master + ".xml")); }));
  const Value companion = Value::parse(readFile(folder.infobase() / (master + ".json")));
  EXPECT_EQ(companion["childTypes"]["Help11"], Value::array());
  EXPECT_EQ(companion["childTypes"]["Sounds13"], Value::array());
}

Value settingsFile(const StorageFolder& folder) { return Value::parse(readFile(folder.settings())); }

int masterExports(const StorageFolder& folder) {
  int count = 0;
  for (const auto& entry : fs::directory_iterator(folder.infobase())) {
    const std::string name = entry.path().filename().string();
    // The .json companion has the same base name; the extension keeps it from being counted as a
    // second master.
    if (name.starts_with("Ossel_Master_") && entry.path().extension() == ".xml") ++count;
  }
  return count;
}

TEST(AppDamagedFiles, ADamagedSettingsFileIsKeptAsideAndWhatTheDataHoldsIsRecovered) {
  // The keys whose values must survive the damage. The start-up takes the serial from the exports,
  // the device id from the account, and the counts and row ids from the seeded rows.
  const char* recovered[] = {"xmlserial", "defaultXML", "deviceid", "countDefaultTab", "countDefaultSubTabs",
                             "countDefaultSnippets", "snippetCount", "enableDisableSnippetId",
                             "soundSearchSFXSnippetId", "soundRouletteSFXSnippetId", "soundGeneralSFXSnippetId",
                             "notificationSnippetId"};
  // The first three cannot be parsed as JSON, while the array can but is not an object, so a check
  // for parse errors alone would miss it.
  for (const std::string damage : {"truncated", "not JSON", "empty", "an array"}) {
    SCOPED_TRACE(damage);
    StorageFolder folder;
    const std::string master = firstRun(folder);
    const Value before = settingsFile(folder);
    // The serial has to exist before the damage, or finding it equal afterwards would prove
    // nothing.
    ASSERT_TRUE(before["xmlserial"].is_string());
    const std::string text = readFile(folder.settings());
    const std::string damaged = damage == "truncated" ? text.substr(0, text.size() / 2)
                                : damage == "not JSON" ? "\x01\x02 settings"
                                : damage == "empty"    ? ""
                                                       : "[1,2,3]";
    writeFile(folder.settings(), damaged);

    AppHarness harness(folder.options());
    ASSERT_TRUE(harness.waitForStart());
    ASSERT_TRUE(harness.waitUntil([&] { return fs::exists(folder.infobase() / (master + ".xml")); }));
    // The copy set aside must hold the damaged bytes exactly as they were, not a repaired version.
    EXPECT_EQ(readFile(folder.path() / "osselV1.0.0.corrupt"), damaged);
    const Value after = settingsFile(folder);
    for (const char* key : recovered) EXPECT_EQ(after[key], before[key]) << key;
    // Fixed numbers as well as the comparison, so that a first run which stored wrong values does
    // not pass merely by agreeing with the second. The 12 snippets include the toggle rows.
    EXPECT_EQ(after["soundSearchSFXSnippetId"], 30);
    EXPECT_EQ(after["countDefaultSnippets"], 12);
    // Still one master: the recovered name was used again, and no second export appeared under a
    // new one.
    EXPECT_EQ(masterExports(folder), 1);
  }
}

// The stored name becomes part of a file path, so one that leads out of the export folder, or into
// a folder below it, must not be used.
TEST(AppDamagedFiles, AMasterNameWithAFolderPartIsReplacedByAFreshOne) {
  for (const std::string stored : {"../../escaped", "/tmp/ossel-absolute-master", "sub/name", "..", ""}) {
    SCOPED_TRACE(stored);
    StorageFolder folder;
    firstRun(folder);
    // With the folder emptied, the single master counted at the end can only come from the second
    // run.
    for (const auto& entry : fs::directory_iterator(folder.infobase())) fs::remove(entry.path());
    Value settings = settingsFile(folder);
    settings["defaultXML"] = stored;
    writeFile(folder.settings(), settings.dump());

    AppHarness harness(folder.options());
    ASSERT_TRUE(harness.waitForStart());
    const std::string master = textSetting(SettingsManager::KEY_DEFAULT_XML);
    EXPECT_TRUE(master.starts_with("Ossel_Master_")) << master;
    ASSERT_TRUE(harness.waitUntil([&] { return fs::exists(folder.infobase() / (master + ".xml")); }));
    // The export folder lies two levels below the storage folder, so "../../escaped" would end up
    // right here.
    EXPECT_FALSE(fs::exists(folder.path() / "escaped.xml"));
    // Joining an absolute path to a folder with fs::path drops the folder, so this name would have
    // landed in /tmp.
    EXPECT_FALSE(fs::exists("/tmp/ossel-absolute-master.xml"));
    EXPECT_EQ(masterExports(folder), 1);
  }
}

int profileRows(const fs::path& database) {
  sqlite3* connection = nullptr;
  // Stays -1 when the database cannot be opened or queried, which sets a failure apart from an
  // empty table.
  int rows = -1;
  // Opened read-only, because the application is still running on this file and the count must
  // neither create nor change it.
  if (sqlite3_open_v2(database.c_str(), &connection, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(connection, "SELECT COUNT(*) FROM userProfile", -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW) {
      rows = sqlite3_column_int(statement, 0);
    }
    // Finalizing a null statement does nothing, and SQLite wants the handle closed even after a
    // failed open, so both calls suit every path.
    sqlite3_finalize(statement);
  }
  sqlite3_close(connection);
  return rows;
}

TEST(AppDamagedFiles, AnAccountStoredWithoutItsProfileIsCompletedAtTheNextStart) {
  StorageFolder folder;
  firstRun(folder);
  const std::string deviceId = settingsFile(folder)["deviceid"].get<std::string>();
  execute(folder.database(), "DELETE FROM userProfile");
  // The two rounds take the device id from different places: first from the settings, then, with
  // these gone, from the account's name.
  for (const bool settingsLost : {false, true}) {
    SCOPED_TRACE(settingsLost ? "settings lost too" : "settings kept");
    if (settingsLost) {
      // The first round has put the profile back, so it has to be deleted again.
      execute(folder.database(), "DELETE FROM userProfile");
      fs::remove(folder.settings());
    }
    AppHarness harness(folder.options());
    ASSERT_TRUE(harness.waitForStart());
    // The account reaches the model by its own answer, apart from the start, so it is awaited
    // separately.
    ASSERT_TRUE(harness.waitUntil([&] { return harness.app()->osselModel()->user() != nullptr; }));
    const auto user = harness.app()->osselModel()->user();
    ASSERT_TRUE(user->ProfileInfo().has_value());
    // The profile id is the id of its account, which is 1 for the first account stored.
    EXPECT_EQ(user->ProfileInfo()->Id(), 1);
    EXPECT_EQ(user->ProfileInfo()->DeviceId(), deviceId);
    EXPECT_EQ(user->deviceId(), deviceId);
    // Exactly one row: the completion neither failed nor added a second profile.
    EXPECT_EQ(profileRows(folder.database()), 1);
    EXPECT_EQ(settingsFile(folder)["deviceid"], deviceId);
  }
}

TEST(AppDamagedFiles, TemporaryFilesOfWritesAKillInterruptedAreRemovedAtTheNextStart) {
  StorageFolder folder;
  firstRun(folder);
  const pid_t child = ::fork();
  // The child ends at once, and with _exit, so it runs none of the exit handlers copied from the
  // test process. Once waitpid has collected it, its id stands for a writer that is no longer
  // alive.
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  const std::string killed = std::to_string(child);
  // One leftover in each of three places: beside the settings, among the exports and in the images
  // folder. The dead child's id is part of each name.
  const std::vector<fs::path> leftOvers{folder.path() / (".osselV1.0.0." + killed + ".7.tmp"),
                                        folder.infobase() / (".Ossel_Current.xml." + killed + ".2.tmp"),
                                        folder.path() / "ossel" / "images" / (".pix_1.png." + killed + ".5.tmp")};
  for (const auto& file : leftOvers) writeFile(file, "half a write");

  AppHarness harness(folder.options());
  ASSERT_TRUE(harness.waitForStart());
  // Checked without waiting, so the removal has to be finished by the time the start is reported;
  // for the images folder, processDone tidies before it answers ready.
  for (const auto& file : leftOvers) EXPECT_FALSE(fs::exists(file)) << file;
}

// The start-up ends in the failure message; gives its text.
std::string failureShown(AppHarness& harness) {
  // The plain texts returned here and below match no expected message, so the caller's comparison
  // fails and prints which step was missed.
  if (!harness.waitUntil([&] { return harness.ossel().hasFailed(); }, 20)) return "no failure";
  const auto* message =
      harness.find<TextField>(std::string(Ossel::FAILURE_NAME) + "/" + Ossel::FAILURE_NAME + "Text");
  // A failed start may leave no application object at all; if there is one, it must not count as
  // started.
  EXPECT_FALSE(harness.app() != nullptr && harness.app()->hasStarted());
  return message != nullptr ? message->text() : "no message";
}

TEST(AppDamagedFiles, ADataFileThatIsNotADatabaseIsReportedDamagedAndLeftAsItIs) {
  StorageFolder folder;
  // There is no first run here, so the folder for the database has to be made by hand.
  fs::create_directories(folder.database().parent_path());
  const std::string junk = "these are not the pages of a database\n" + std::string(5000, 'x');
  writeFile(folder.database(), junk);
  AppHarness harness(folder.options());
  EXPECT_EQ(failureShown(harness), Ossel::FAILURE_MESSAGE_DAMAGED);
  harness.screenshot("startup_failure_damaged_1080x1920");
  // The junk must survive byte for byte: a start that made a new database in its place would
  // destroy data that might still be rescued.
  EXPECT_EQ(readFile(folder.database()), junk);
  // SQLite keeps a -wal file beside a database in write-ahead mode, so finding one would show that
  // the start had gone on to use the file.
  EXPECT_FALSE(fs::exists(folder.database().string() + "-wal"));
}

TEST(AppDamagedFiles, ADatabaseOpenedReadOnlyFailsTheStartUpInsteadOfEveryLaterEdit) {
  StorageFolder folder;
  // A read-only connection cannot create the database, so a normal run has to make it first.
  firstRun(folder);
  AppHarness::Options options = folder.options();
  // Only the worker's open mode is changed and the file modes stay as they are, so this case also
  // works for the superuser.
  options.makeWorker = [] {
    return std::make_shared<WorkerManager>([](WorkerChannel& channel) {
      return std::make_unique<OsselWorker>(channel, SqlConnection::OpenMode::ReadOnly);
    });
  };
  AppHarness harness(options);
  EXPECT_EQ(failureShown(harness), Ossel::FAILURE_MESSAGE_READ_ONLY);
  harness.screenshot("startup_failure_read_only_1080x1920");
}

// File modes do not hold back the superuser, so these run only for another user.
TEST(AppDamagedFiles, AReadOnlyDatabaseFileOrFolderFailsTheStartUp) {
  if (::geteuid() == 0) GTEST_SKIP() << "file modes do not apply to root";
  for (const bool folderReadOnly : {false, true}) {
    StorageFolder folder;
    firstRun(folder);
    // The folder matters as well as the file: SQLite creates its journal or -wal file next to the
    // database, so a writable file in a read-only folder still cannot be changed.
    const fs::path target = folderReadOnly ? folder.database().parent_path() : folder.database();
    fs::permissions(target, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    {
      AppHarness harness(folder.options());
      EXPECT_EQ(failureShown(harness), Ossel::FAILURE_MESSAGE_READ_ONLY) << (folderReadOnly ? "folder" : "file");
    }
    // Given back before the storage folder is destroyed, because deleting a file needs write
    // access to the folder that holds it.
    fs::permissions(target, fs::perms::owner_write, fs::perm_options::add);
  }
}

}  // namespace
}  // namespace ossel
