/*
 * Runs the database workers on SQLite files in a temporary folder and checks the signals, rows and
 * answers that come back. The work is asynchronous, so the helpers start an operation and turn
 * this thread's run loop until its callback has fired, which lets tests read as plain sequences.
 * Opening a file creates the connection that the SQL helper and the user manager then share, so it
 * has to come first. The earlier tests cover creating, completing and refusing a file, the later
 * ones storing and reading an account with its profile.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "TempFolder.h"
#include "mvc/model/User.h"
#include "platform/FileSystem.h"
#include "platform/RunLoop.h"
#include "platform/SqlConnection.h"
#include "support/ProjectAssets.h"
#include "utils/DebugLog.h"
#include "workers/WorkerSQLManager.h"
#include "workers/WorkerUserManager.h"

namespace ossel {
namespace {

using Signals = std::vector<std::pair<std::string, std::string>>;

class DatabaseTest : public ::testing::Test {
 protected:
  std::string databasePath() const { return (_folder.path() / "ossel" / "Ossel.db").string(); }

  // SQLite creates a missing file but not a missing folder, so the folder has to be there before a
  // test opens the database.
  void SetUp() override { std::filesystem::create_directories(_folder.path() / "ossel"); }

  // Opens the file with a new connection and waits for the manager's last report.
  Signals open(const Value& script, const std::string& path) {
    // Each call replaces the shared connection, so statements run after a second open go to the
    // newly opened file.
    _connection = std::make_shared<SqlConnection>();
    Signals signals;
    // Declared after the signals, so it is destroyed before them and its listener cannot outlive
    // the vector it writes to.
    auto manager = std::make_unique<WorkerSQLManager>(script, path, _connection);
    // Listening after construction is early enough because the reports arrive through the run
    // loop, which has not turned since.
    manager->sqlSignal.add([&signals](const std::string& name, const std::string& message) {
      signals.emplace_back(name, message);
    });
    // The connected signal is an interim report that success or an error follows, so the wait goes
    // on past it. For a new file the loop sees sqlconnected, then tableCreationComplete, and stops
    // there.
    RunLoop::current().runUntil([&signals] {
      return !signals.empty() && signals.back().first != WorkerSQLManager::SQL_CONNECTED;
    });
    // Lets anything still queued arrive, so that an unexpected extra signal shows up in the
    // comparison.
    RunLoop::current().runPending();
    return signals;
  }
  Signals open(const Value& script) { return open(script, databasePath()); }

  // Blocks until the statement has answered. The callback writes to a local variable, so returning
  // earlier would leave it with a dangling reference.
  SqlResult run(const std::string& sql, const Value& parameters = Value::object()) {
    std::optional<SqlResult> outcome;
    _connection->execute(sql, parameters, [&outcome](const SqlResult& result) { outcome = result; });
    RunLoop::current().runUntil([&outcome] { return outcome.has_value(); });
    return outcome.value_or(SqlResult{});
  }

  std::vector<std::string> columnsOf(const std::string& table) {
    std::vector<std::string> names;
    for (const Value& row : run("PRAGMA table_info(" + table + ")").rows) {
      names.push_back(row["name"].get<std::string>());
    }
    return names;
  }

  // Declared before the connection and so destroyed after it, which lets the connection let go of
  // its file first.
  test::TempFolder _folder;
  std::shared_ptr<SqlConnection> _connection;
};

// A file that lacks tables reports the connection and then the completion. A complete file reports
// the completion alone, so the two lists tell whether the schema script ran.
const Signals NEW_FILE = {{"sqlconnected", "DB Connect"}, {"tableCreationComplete", ""}};
const Signals EXISTING_FILE = {{"tableCreationComplete", ""}};

TEST_F(DatabaseTest, NewFileGetsTheThreeTablesInColumnOrder) {
  EXPECT_EQ(open(test::schemaStatements()), NEW_FILE);
  EXPECT_TRUE(std::filesystem::exists(databasePath()));
  // The lists are compared by position, so moving a column in the schema fails here even if its
  // name stays the same.
  EXPECT_EQ(columnsOf("mainApp"),
            (std::vector<std::string>{"nId", "nDomainId", "nTypeId", "sName", "sContent", "nCountId",
                                      "nParentId", "sTarget", "sThumbPath", "bEnable", "nRegionId",
                                      "nPrice", "sPixieList", "sChildTypes", "sUid",
                                      "nSubTrayCount"}));
  EXPECT_EQ(columnsOf("userAccount"), (std::vector<std::string>{"nId", "sUsername", "sPassword"}));
  EXPECT_EQ(columnsOf("userProfile"), (std::vector<std::string>{"nUserAccId", "sFname", "sLname",
                                                                "sMname", "sEmail", "sDeviceId"}));

  // Ids are never reused after the highest is deleted.
  run("INSERT INTO mainApp (sName) VALUES ('a')");
  run("INSERT INTO mainApp (sName) VALUES ('b')");
  // Without AUTOINCREMENT, SQLite would take the highest id left plus one and hand out 2 again.
  // With it the deleted 2 is remembered and the next row gets 3.
  run("DELETE FROM mainApp WHERE nId = 2");
  EXPECT_EQ(run("INSERT INTO mainApp (sName) VALUES ('c')").lastInsertRowId, 3);
}

TEST_F(DatabaseTest, CompleteFileRunsNoSchemaStatement) {
  // A script statement with a visible effect shows whether the schema ran again.
  Value script = test::schemaStatements();
  script.push_back({{"query", "INSERT INTO mainApp (sName) VALUES ('schema ran')"}});
  ASSERT_EQ(open(script), NEW_FILE);
  EXPECT_EQ(open(script), EXISTING_FILE);
  // One row means that the added insert ran at the first open and not at the second.
  EXPECT_EQ(run("SELECT nId FROM mainApp").rows.size(), 1U);
}

TEST_F(DatabaseTest, FileWithoutItsTablesGetsThem) {
  {  // a zero-byte file, as a first start killed right after creating it leaves
    std::ofstream empty(databasePath());
  }
  // SQLite takes a file of zero bytes as an empty database. The missing tables, not a missing
  // file, are what makes the schema run.
  EXPECT_EQ(open(test::schemaStatements()), NEW_FILE);
  EXPECT_EQ(columnsOf("userProfile").size(), 6U);

  // a file where only the first table was made: it keeps its rows and gets the rest
  run("DROP TABLE userAccount");
  run("DROP TABLE userProfile");
  run("INSERT INTO mainApp (sName) VALUES ('kept')");
  // The script runs although the first table is already there, so its statements have to leave
  // that table and its row alone.
  EXPECT_EQ(open(test::schemaStatements()), NEW_FILE);
  EXPECT_EQ(columnsOf("userAccount").size(), 3U);
  EXPECT_EQ(run("SELECT sName FROM mainApp").rows.at(0)["sName"], "kept");
  EXPECT_EQ(open(test::schemaStatements()), EXISTING_FILE);
}

// A database made by an earlier version has the tables and rows but no index: its next
// start gives it the item tree's indexes and keeps its rows.
TEST_F(DatabaseTest, EveryFileGetsTheIndexesOfTheItemTree) {
  const auto indexes = [this] {
    std::set<std::string> names;
    // SQLite stores no SQL text for the indexes it makes by itself for keys and unique columns, so
    // the last condition leaves those out.
    for (const Value& row : run("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = 'mainApp' "
                                "AND sql IS NOT NULL").rows) {
      names.insert(row["name"].get<std::string>());
    }
    return names;
  };
  const std::set<std::string> expected{"mainAppByParent", "mainAppByRegion", "mainAppByType"};
  ASSERT_EQ(open(test::schemaStatements()), NEW_FILE);
  EXPECT_EQ(indexes(), expected);

  for (const std::string& name : expected) run("DROP INDEX " + name);
  run("INSERT INTO mainApp (sName, nParentId) VALUES ('kept', 7)");
  ASSERT_TRUE(indexes().empty());
  // The signals are those of a complete file, so the indexes come back without the tables being
  // reported as new.
  EXPECT_EQ(open(test::schemaStatements()), EXISTING_FILE);
  EXPECT_EQ(indexes(), expected);
  EXPECT_EQ(run("SELECT sName FROM mainApp WHERE nParentId = 7").rows.size(), 1U);
}

TEST_F(DatabaseTest, ScriptProblemsOnANewFile) {
  EXPECT_EQ(open(Value::array()),
            (Signals{{"sqldatabaseerrorcreation", "DBScriptFile is missing"}}));
  // Each case has to start without a file, or it would test an existing one. Removing a path that
  // is not there is no error, so it does not matter whether the failed start left a file.
  std::filesystem::remove(databasePath());
  EXPECT_EQ(open(Value()), (Signals{{"sqldatabaseerrorcreation", "DBScriptFile is missing"}}));
  std::filesystem::remove(databasePath());

  Value withBlank = test::schemaStatements();
  // The blank query goes between real statements, so a complete set of tables shows that it is
  // skipped and the rest still runs.
  withBlank.insert(withBlank.begin() + 1, Value{{"query", "  \n "}});
  EXPECT_EQ(open(withBlank), NEW_FILE);
  std::filesystem::remove(databasePath());

  Value broken = test::schemaStatements();
  // The bad statement comes last, so the connection has already been reported when it fails. The
  // error signal then carries the connection text and not a message from SQLite.
  broken.push_back({{"query", "CREATE TABLE broken (("}});
  EXPECT_EQ(open(broken), (Signals{{"sqlconnected", "DB Connect"}, {"tableCreationError", "DB Connect"}}));
}

TEST_F(DatabaseTest, UnopenableFileGivesConnectionErrorAlone) {
  const std::string path = (_folder.path() / "missing" / "folder" / "Ossel.db").string();
  const Signals signals = open(test::schemaStatements(), path);
  ASSERT_EQ(signals.size(), 1U);
  EXPECT_EQ(signals[0].first, "connectionError");
  // The wording comes from below the manager, so the test asks only that there is some.
  EXPECT_FALSE(signals[0].second.empty());

  {  // a file that is no database at all
    std::ofstream garbage(databasePath());
    // SQLite reads the header when it first needs the file, not when it opens it. The failure
    // still has to be reported as a connection error, with no connected signal before it.
    garbage << "this is not a database file, just some text long enough to be read";
  }
  const Signals garbled = open(test::schemaStatements());
  ASSERT_EQ(garbled.size(), 1U);
  EXPECT_EQ(garbled[0].first, "connectionError");
}

class UserManagerTest : public DatabaseTest {
 protected:
  // The base set-up makes the folder, so it has to run before the file is opened. A failed
  // assertion here makes GoogleTest skip the test body, so no test runs on a half-made database.
  void SetUp() override {
    DatabaseTest::SetUp();
    ASSERT_EQ(open(test::schemaStatements()), NEW_FILE);
    _users = std::make_unique<WorkerUserManager>(_connection);
  }

  // Turns a call that answers through a callback into one that waits. The outer optional tells
  // whether the callback has fired and the inner one holds the user, so an answer of "no user"
  // still ends the wait.
  std::optional<std::optional<User>> await(const std::function<void(WorkerUserManager::UserCallback)>& start) {
    std::optional<std::optional<User>> answer;
    start([&answer](std::optional<User> user) { answer = std::move(user); });
    RunLoop::current().runUntil([&answer] { return answer.has_value(); });
    return answer;
  }
  std::optional<User> read() {
    // If the loop came back without an answer, value() would throw, so a lost callback cannot pass
    // for "no user".
    return await([this](auto callback) { _users->getUserApp(std::move(callback)); }).value();
  }
  std::optional<User> add(const User& user) {
    return await([this, &user](auto callback) { _users->addUser(user, std::move(callback)); }).value();
  }

  // The user name is "system" followed by the device id, and the same id is set on both the user
  // and the profile, so that a test can compare each after reading.
  static User deviceAccount() {
    User user("systemDEV-1", "31415");
    user.setDeviceId("DEV-1");
    Profile profile;
    profile.setDeviceId("DEV-1");
    user.setProfileInfo(profile);
    return user;
  }

  std::unique_ptr<WorkerUserManager> _users;
};

TEST_F(UserManagerTest, ReadAddRead) {
  EXPECT_FALSE(read().has_value());

  const std::optional<User> added = add(deviceAccount());
  ASSERT_TRUE(added.has_value());
  ASSERT_TRUE(added->ProfileInfo().has_value());
  // The profile table has no id column of its own, just the account's id, which is 1 for the first
  // account in a new file.
  EXPECT_EQ(added->ProfileInfo()->Id(), 1);

  const std::optional<User> stored = read();
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(stored->Username(), "systemDEV-1");
  EXPECT_EQ(stored->Password(), "31415");
  EXPECT_EQ(stored->deviceId(), "DEV-1");
  EXPECT_EQ(stored->ProfileInfo()->Id(), 1);
  // A name that was not set comes back as absent, not as empty text.
  EXPECT_FALSE(stored->ProfileInfo()->FirstName().has_value());
}

TEST_F(UserManagerTest, OperationsRunOneAtATimeInOrder) {
  std::vector<std::string> answers;
  // All three operations are started before the loop turns. If the second read overtook the
  // insert, the last answer would be "none".
  _users->getUserApp([&answers](std::optional<User> user) { answers.push_back(user ? "user" : "none"); });
  _users->addUser(deviceAccount(), [&answers](std::optional<User> user) {
    answers.push_back(user ? "added" : "failed");
  });
  _users->getUserApp([&answers](std::optional<User> user) { answers.push_back(user ? "user" : "none"); });
  EXPECT_TRUE(answers.empty());  // never answered inside the call
  RunLoop::current().runUntil([&answers] { return answers.size() == 3; });
  EXPECT_EQ(answers, (std::vector<std::string>{"none", "added", "user"}));
}

TEST_F(UserManagerTest, AFailedProfileInsertKeepsNeitherRow) {
  // With this table gone the account insert can succeed while the profile insert fails, which is
  // the case that has to be undone as a whole.
  run("DROP TABLE userProfile");
  EXPECT_FALSE(add(deviceAccount()).has_value());
  // The table is put back before reading, because a failing statement also answers "no user" and
  // could hide an account row that was left behind.
  run("CREATE TABLE userProfile (nUserAccId INTEGER NOT NULL, sFname TEXT, sLname TEXT, "
      "sMname TEXT, sEmail TEXT, sDeviceId TEXT)");
  EXPECT_FALSE(read().has_value());
  // The next attempt stores both.
  const std::optional<User> added = add(deviceAccount());
  ASSERT_TRUE(added.has_value());
  EXPECT_EQ(read()->ProfileInfo()->DeviceId(), "DEV-1");
}

TEST_F(UserManagerTest, AnAccountWithoutItsProfileIsCompleted) {
  run("INSERT INTO userAccount (sUsername, sPassword) VALUES ('systemDEV-9', '31415')");
  const std::optional<User> torn = read();
  ASSERT_TRUE(torn.has_value());
  // The account is returned with a profile object even though no profile row exists; id 0 marks
  // that state.
  EXPECT_EQ(torn->ProfileInfo()->Id(), 0);
  const std::optional<User> completed =
      await([this](auto callback) { _users->completeProfile("DEV-9", std::move(callback)); }).value();
  ASSERT_TRUE(completed.has_value());
  EXPECT_EQ(completed->ProfileInfo()->Id(), 1);
  EXPECT_EQ(completed->deviceId(), "DEV-9");
  EXPECT_EQ(completed->ProfileInfo()->DeviceId(), "DEV-9");
  // Reading again shows that the profile row was stored, not just filled in on the returned user.
  EXPECT_EQ(read()->ProfileInfo()->Id(), 1);
}

TEST_F(UserManagerTest, StatementErrorAnswersNothing) {
  run("DROP TABLE userProfile");
  run("DROP TABLE userAccount");
  // To the caller a failed statement looks the same as an empty table: the callback still fires,
  // with no user.
  EXPECT_FALSE(read().has_value());
  EXPECT_FALSE(add(deviceAccount()).has_value());
}

TEST_F(UserManagerTest, PasswordNeverReachesTheDebugLog) {
  std::vector<std::string> lines;
  DebugLog::setSink([&lines](const std::string& line) { lines.push_back(line); });
  const bool wasOn = DebugLog::canDebug();
  DebugLog::setCanDebug(true);
  const std::optional<User> added = add(deviceAccount());
  // Makes the next insert fail, so that the messages of the error path are collected as well as
  // those of the successful one.
  run("DROP TABLE userProfile");
  add(deviceAccount());  // the failing path logs too
  ASSERT_TRUE(added.has_value());
  added->traceProperties();
  DebugLog::setCanDebug(wasOn);
  // The sink refers to the local vector, so it is taken out before that vector goes.
  DebugLog::setSink(nullptr);
  // Without any lines the loop below would check nothing and still pass.
  EXPECT_FALSE(lines.empty());
  for (const std::string& line : lines) EXPECT_EQ(line.find("31415"), std::string::npos) << line;
}

}  // namespace
}  // namespace ossel
