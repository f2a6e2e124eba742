/*
 * Runs the application's start-up against a worker on its own thread and checks the two answers,
 * the rows left in the database and the settings written beside it. A test calls startUp(), which
 * returns once both answers are in and has destroyed its WorkerManager by then; only afterwards
 * does query() open the same database file on the test's thread. Runs within one test share the
 * fixture's temporary folder, so a second startUp() finds what the first one left. Tests take away
 * or prepare part of that state between runs to show how start-up completes it.
 */
#include <gtest/gtest.h>

#include "StartUpTestHarness.h"
#include "platform/KeyValueStore.h"
#include "workers/FactoryTable.h"

namespace ossel::startuptest {
namespace {

struct StartUpAnswers {
  std::vector<std::string> order;  // "account" and "database", as they arrived
  Value account;                   // the packed account, or null
  Value database;                  // "HEAVY TASK DONE", or null
};

// One run of the application's start-up against a worker on its own thread.
StartUpAnswers startUp(const StorageFolders& folders) {
  WorkerManager handle;
  handle.start();
  // The commands are sent only after the worker has reported that it is running.
  EXPECT_TRUE(RunLoop::current().runUntil([&] { return handle.isRunning(); }));
  StartUpAnswers answers;
  const auto ignore = [](const Value&) {};
  handle.command(OsselWorker::START_UP_USER_DATABASE, ignore, [&](const Value& values) {
    answers.order.push_back("account");
    // The account travels as a byte array in the first element of the reply; if it can't be
    // decoded, the account stays null, just as for a failed start.
    const auto packed = MessageCodec::fromByteArray(values[0]);
    answers.account = packed.value_or(Value());
  });
  handle.commandWithArguments(OsselWorker::START_UP_DATABASE, ignore,
                              [&](const Value& values) {
                                answers.order.push_back("database");
                                answers.database = values[0];
                              },
                              startUpArguments(folders));
  // Counts arrivals instead of looking at the values, because null is a legitimate answer to
  // either command.
  EXPECT_TRUE(RunLoop::current().runUntil([&] { return answers.order.size() == 2; }));
  return answers;
}

// Reads the database file on the test's thread, after the worker is gone.
std::vector<Value> query(const std::filesystem::path& database, const std::string& sql) {
  SqlConnection connection;
  std::optional<bool> opened;
  connection.open(database.string(), [&](bool ok, const std::string&) { opened = ok; });
  // The wait ends on success and on failure alike, since an optional holding false also has a
  // value.
  EXPECT_TRUE(RunLoop::current().runUntil([&] { return opened.has_value(); }));
  auto result = storetest::await<SqlResult>([&](auto done) { connection.execute(sql, Value::object(), done); });
  EXPECT_TRUE(result.ok) << result.error;
  // The rows are already held in result, so the connection can be closed before they are returned,
  // and a following startUp() doesn't meet a second open connection from the test.
  connection.close();
  return result.rows;
}

class StartUpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The delay is set through static functions and outlives the test object, so the old value is
    // kept here and put back in TearDown().
    previousDelay = WorkerThread::stateReportDelay();
    WorkerThread::setStateReportDelay(5ms);
    // Has to come before startUp(), so that the worker's settings land in this test's folder,
    // where setting() and removeSettings() look for them.
    StorageDirectory::setRoot(folder.path());
  }
  void TearDown() override { WorkerThread::setStateReportDelay(previousDelay); }

  // Makes a new KeyValueStore for each call, so a value read before a run isn't carried over by
  // the test. A key that was not written gives an empty optional.
  std::optional<Value> setting(const std::string& key) const {
    return KeyValueStore(folder.path() / "osselV1.0.0").get(key);
  }
  void removeSettings() const { std::filesystem::remove(folder.path() / "osselV1.0.0"); }

  std::chrono::milliseconds previousDelay{};
  TemporaryFolder folder;
  StorageFolders folders{folder.path()};
};

// Compares by position, so the rows must come ordered by nId. The fatal size check guards the
// indexing below, but it leaves only this function: the calling test carries on.
void expectFactoryTable(const std::vector<Value>& rows) {
  ASSERT_EQ(rows.size(), 33u);
  const auto factory = FactoryTable::rows();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Value& row = rows[i];
    const FactoryRow& expected = factory[i];
    EXPECT_EQ(row["nId"], expected.id);
    EXPECT_EQ(row["nTypeId"], expected.typeId);
    EXPECT_EQ(row["sName"], expected.name);
    EXPECT_EQ(row["sContent"], expected.name);
    EXPECT_EQ(row["nDomainId"], expected.domainId);
    EXPECT_EQ(row["nParentId"], expected.parentId);
    EXPECT_EQ(row["nRegionId"], expected.region);
    EXPECT_EQ(row["sChildTypes"], expected.childTypes);
    // The database gives numbers here, while the factory file holds the same columns as texts, "1"
    // and "0.0".
    EXPECT_EQ(row["bEnable"], 1);
    EXPECT_EQ(row["nPrice"], 0.0);
    EXPECT_EQ(row["sPixieList"], "");
  }
}

TEST_F(StartUpTest, FreshStartAnswersTheAccountFirstAndSeedsTheFactoryTable) {
  const auto answers = startUp(folders);
  EXPECT_EQ(answers.order, (std::vector<std::string>{"account", "database"}));
  EXPECT_EQ(answers.database, "HEAVY TASK DONE");

  const std::string deviceId = answers.account.value("deviceId", "");
  EXPECT_EQ(deviceId.size(), 35u);
  // The user name is the word "system" followed by the 35 characters of the device id, 41
  // characters in all.
  EXPECT_EQ(answers.account["Username"], "system" + deviceId);
  EXPECT_FALSE(answers.account.contains("Password"));
  EXPECT_EQ(answers.account["_profileInfo"]["DeviceId"], deviceId);
  EXPECT_GT(answers.account["_profileInfo"]["Id"].get<int>(), 0);

  expectFactoryTable(query(folders.database, "select * from mainApp order by nId"));
  EXPECT_EQ(setting("deviceid"), Value(deviceId));
  // The three default counts add up to 6 + 5 + 12 = 23, which is also the number of rows besides
  // the slices.
  EXPECT_EQ(setting("countDefaultTab"), Value(6));
  EXPECT_EQ(setting("countDefaultSubTabs"), Value(5));
  EXPECT_EQ(setting("countDefaultSnippets"), Value(12));
  EXPECT_EQ(setting("snippetCount"), Value(5));
  // In a new database the rows get their factory ids, so these settings name the last five rows,
  // 29 to 33.
  EXPECT_EQ(setting("enableDisableSnippetId"), Value(29));
  EXPECT_EQ(setting("soundSearchSFXSnippetId"), Value(30));
  EXPECT_EQ(setting("soundRouletteSFXSnippetId"), Value(31));
  EXPECT_EQ(setting("soundGeneralSFXSnippetId"), Value(32));
  EXPECT_EQ(setting("notificationSnippetId"), Value(33));
  EXPECT_EQ(setting("sfxVolume"), Value(0.5));
  EXPECT_EQ(setting("notifications"), Value(true));
  // The password is a setting with its built-in default, never part of the answer.
  EXPECT_TRUE(setting("deviceAccountPassword").has_value());
}

TEST_F(StartUpTest, LaterStartInsertsNothingAndKeepsTheAccount) {
  const auto first = startUp(folders);
  const auto second = startUp(folders);
  EXPECT_EQ(second.order, (std::vector<std::string>{"account", "database"}));
  EXPECT_EQ(second.database, "HEAVY TASK DONE");
  EXPECT_EQ(second.account["deviceId"], first.account["deviceId"]);
  expectFactoryTable(query(folders.database, "select * from mainApp order by nId"));
  // SQLite keeps the highest id handed out in sqlite_sequence, even after rows are deleted. A
  // value of 33 therefore shows that the second start didn't insert rows and remove them again,
  // which the row comparison alone would miss.
  EXPECT_EQ(query(folders.database, "select seq from sqlite_sequence where name='mainApp'")[0]["seq"], 33);
  EXPECT_EQ(query(folders.database, "select count(*) as n from userAccount")[0]["n"], 1);
  EXPECT_EQ(setting("snippetCount"), Value(5));
  EXPECT_EQ(setting("countDefaultSnippets"), Value(12));
}

// The account row in the database is the surviving source of the device id, and start-up writes it
// back to the new settings.
TEST_F(StartUpTest, DatabaseKeptWhileTheSettingsWereLostKeepsItsDeviceId) {
  const auto first = startUp(folders);
  removeSettings();
  const auto second = startUp(folders);
  EXPECT_EQ(second.account["deviceId"], first.account["deviceId"]);
  EXPECT_EQ(setting("deviceid"), first.account["deviceId"]);
}

// The opposite case: the id survives in the settings, and the new database gets an account with
// that same id as well as a full factory table.
TEST_F(StartUpTest, SettingsKeptWhileTheDatabaseWasLostReuseTheDeviceId) {
  const auto first = startUp(folders);
  std::filesystem::remove(folders.database);
  const auto second = startUp(folders);
  EXPECT_EQ(second.account["deviceId"], first.account["deviceId"]);
  EXPECT_EQ(second.database, "HEAVY TASK DONE");
  expectFactoryTable(query(folders.database, "select * from mainApp order by nId"));
}

// Makes the database file with its tables and a trigger that refuses the insert of
// one factory row, so that a first run breaks off part-way.
void prepareBrokenDatabase(const std::filesystem::path& database, const std::string& refusedName) {
  for (const auto& statement : storetest::schemaStatements()) query(database, statement["query"]);
  // A trigger is stored in the database file, so it also acts on the worker's connection.
  // RAISE(ABORT) makes the insert fail with an error. The name is pasted into the SQL text and so
  // must not contain a single quote.
  query(database, "CREATE TRIGGER refuse BEFORE INSERT ON mainApp WHEN NEW.sName='" + refusedName +
                      "' BEGIN SELECT RAISE(ABORT, 'refused'); END;");
}

TEST_F(StartUpTest, FirstRunBrokenOffPartWayLeavesNothingAndIsCompletedNextTime) {
  // "Delete" is row 20 of 33, the parent of "Slice", so the refusal hits the middle of the table
  // and not its first row.
  prepareBrokenDatabase(folders.database, "Delete");
  const auto broken = startUp(folders);
  EXPECT_EQ(broken.order, (std::vector<std::string>{"account", "database"}));
  EXPECT_TRUE(broken.database.is_null());
  EXPECT_TRUE(query(folders.database, "select * from mainApp").empty());
  // The counts are missing too, so a broken run doesn't leave settings that describe rows which
  // are not there.
  EXPECT_FALSE(setting("countDefaultTab").has_value());

  // Without this the next run would be refused at the same row.
  query(folders.database, "DROP TRIGGER refuse;");
  const auto next = startUp(folders);
  EXPECT_EQ(next.database, "HEAVY TASK DONE");
  EXPECT_EQ(next.account["deviceId"], broken.account["deviceId"]);
  // The ids are 1 to 33 again, so the broken run used none of them up.
  expectFactoryTable(query(folders.database, "select * from mainApp order by nId"));
  EXPECT_EQ(setting("countDefaultTab"), Value(6));
}

TEST_F(StartUpTest, SlicesWithoutSettingsRowsGetOnlyTheSettingsRowsWithTheirOwnIds) {
  for (const auto& statement : storetest::schemaStatements()) query(folders.database, statement["query"]);
  // Inserting id 40 and deleting it leaves the table empty but the id counter at 40. The ten
  // slices below then get 41 to 50, and the first settings row gets 51.
  query(folders.database, "insert into mainApp(nId, nDomainId, nTypeId, sName) values (40, 2, 0, 'old tray')");
  query(folders.database, "delete from mainApp");
  for (const auto& slice : FactoryTable::slices()) {
    query(folders.database, "insert into mainApp(nDomainId, nTypeId, sName, nParentId, nRegionId) values (" +
                                std::to_string(slice.domainId) + ", 4, '" + slice.name + "', 0, 0)");
  }
  EXPECT_EQ(startUp(folders).database, "HEAVY TASK DONE");
  // The Settings slice itself also has domain 5; leaving out type 4 drops it, and 33 - 10 = 23
  // rows remain.
  const auto rows = query(folders.database, "select * from mainApp where nDomainId=5 and nTypeId!=4 order by nId");
  ASSERT_EQ(rows.size(), 23u);
  EXPECT_EQ(rows[0]["nId"], 51);  // after the highest id ever used
  // Parents and regions are the ids the parents really got.
  const auto idOf = [&](const std::string& name) {
    for (const auto& row : rows) {
      if (row["sName"] == name) return row["nId"].get<int>();
    }
    return -1;
  };
  for (const auto& row : rows) {
    // The factory table gives this row parent 20 and region 12. With numbering that starts at 51
    // those ids would point at nothing, so start-up has to translate them.
    if (row["sName"] == "Slice") {
      EXPECT_EQ(row["nParentId"], idOf("Delete"));
      EXPECT_EQ(row["nRegionId"], idOf("Infobase"));
    }
    if (row["sName"] == "Search") {
      EXPECT_EQ(row["nParentId"], idOf("Sounds"));
    }
  }
  // The setting follows the real id as well, not the factory id 30.
  EXPECT_EQ(setting("soundSearchSFXSnippetId"), Value(idOf("Search")));
}

TEST_F(StartUpTest, DatabaseThatCannotBeOpenedAnswersNullToBoth) {
  StorageFolders unusable(folder.path());
  // The constructor has already made the usual folders, but not this one. SQLite creates a missing
  // file, not a missing folder, so opening fails. Both commands must still be answered, or
  // startUp() would wait in vain.
  unusable.database = folder.path() / "missing-folder" / "Ossel.db";
  const auto answers = startUp(unusable);
  EXPECT_EQ(answers.order, (std::vector<std::string>{"account", "database"}));
  EXPECT_TRUE(answers.account.is_null());
  EXPECT_TRUE(answers.database.is_null());
}

}  // namespace
}  // namespace ossel::startuptest
