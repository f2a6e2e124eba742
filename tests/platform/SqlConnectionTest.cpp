/*
 * Runs real SQLite files in a temporary folder through SqlConnection and checks its results,
 * errors and order. open and execute return at once, and their callbacks come later, while the
 * test spins its RunLoop; the fixture's run() wraps this into a call that waits for its result.
 * Statements are handled in the order they were started, so the completion of a later one shows
 * that the earlier ones are done, and several tests rely on that. The last tests cover connections
 * that are closed, cannot be opened or are destroyed with work pending.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "TemporaryFolder.h"
#include "platform/RunLoop.h"
#include "platform/SqlConnection.h"

namespace ossel {
namespace {

class SqlConnectionTest : public ::testing::Test {
 protected:
  // Opens the database and creates the table that the tests share in shape but not in content,
  // since each test gets a fixture and a folder of its own.
  void SetUp() override {
    bool opened = false;
    bool done = false;
    connection.open((folder / "Ossel.db").string(), [&](bool ok, const std::string&) {
      opened = ok;
      done = true;
    });
    EXPECT_FALSE(done);  // never inside the call
    ASSERT_TRUE(RunLoop::current().runUntil([&] { return done; }));
    ASSERT_TRUE(opened);
    ASSERT_TRUE(run("CREATE TABLE item (id INTEGER PRIMARY KEY, label TEXT, price REAL,"
                    " flag INTEGER, picture BLOB, note TEXT)").ok);
  }

  // Starts one statement and spins the loop until its result arrives. The EXPECT_FALSE checks that
  // the callback did not run inside execute, and a time-out fails the test and returns a default
  // result.
  SqlResult run(const std::string& sql, const Value& parameters = nullptr) {
    std::optional<SqlResult> result;
    connection.execute(sql, parameters, [&](const SqlResult& r) { result = r; });
    EXPECT_FALSE(result.has_value());
    EXPECT_TRUE(RunLoop::current().runUntil([&] { return result.has_value(); }));
    return result.value_or(SqlResult{});
  }

  // Declared before the connection, so it is destroyed after it and the files are no longer in use
  // when the folder is removed.
  TemporaryFolder folder;
  SqlConnection connection;
};

TEST_F(SqlConnectionTest, TheDatabaseAndItsLogAreCreatedPrivate) {
  using std::filesystem::perms;
  const auto modeOf = [](const std::filesystem::path& path) {
    // perms::all also covers the set-id and sticky bits, so the comparisons below ask for exactly
    // mode 0600.
    return std::filesystem::status(path).permissions() & perms::all;
  };
  ASSERT_TRUE(run("INSERT INTO item (label) VALUES ('x')").ok);
  EXPECT_EQ(modeOf(folder / "Ossel.db"), perms::owner_read | perms::owner_write);
  // Looked up while the connection is open, because SQLite normally deletes the -wal file when the
  // last connection closes.
  ASSERT_TRUE(std::filesystem::exists(folder / "Ossel.db-wal"));
  EXPECT_EQ(modeOf(folder / "Ossel.db-wal"), perms::owner_read | perms::owner_write);
}

TEST_F(SqlConnectionTest, NamedParametersBindEveryTypeAndRowsComeBackTyped) {
  // Pasted into the SQL text, the quote would end the literal and the rest would be read as SQL.
  // Bound as a parameter, it has to come back character for character.
  const std::string hostile = "x'); DROP TABLE item; --";
  // A parameter is found with or without its colon: "price" has none. ":unused" matches nothing in
  // the statement and must not make it fail.
  const SqlResult insert = run(
      "INSERT INTO item (label, price, flag, picture, note) VALUES (:label, :price, :flag, :pic, :note)",
      Value{{":label", hostile}, {"price", 2.5}, {":flag", true},
            {":pic", Value::binary(Bytes{0, 1, 255})}, {":note", nullptr}, {":unused", 1}});
  ASSERT_TRUE(insert.ok) << insert.error;
  EXPECT_EQ(insert.lastInsertRowId, 1);
  EXPECT_EQ(insert.rowsAffected, 1);
  EXPECT_EQ(run("INSERT INTO item (label) VALUES (:label)", Value{{":label", "second"}})
                .lastInsertRowId,
            2);

  const SqlResult select = run("SELECT id, label, price, flag, picture, note FROM item WHERE id = :id",
                               Value{{":id", 1}});
  ASSERT_TRUE(select.ok) << select.error;
  ASSERT_EQ(select.rows.size(), 1u);
  const Value& row = select.rows[0];
  // The flag was bound as true and comes back as 1, since SQLite has no boolean type of its own.
  EXPECT_EQ(row, (Value{{"id", 1}, {"label", hostile}, {"price", 2.5}, {"flag", 1},
                        {"picture", Value::binary(Bytes{0, 1, 255})}, {"note", nullptr}}));
  EXPECT_EQ(row.begin().key(), "id");  // columns in select order
  EXPECT_TRUE(row["id"].is_number_integer());
  // Zero, although the insert before it changed a row: the count belongs to this statement alone.
  EXPECT_EQ(select.rowsAffected, 0);

  const SqlResult update = run("UPDATE item SET price = :p", Value{{":p", 1}});
  EXPECT_EQ(update.rowsAffected, 2);
}

TEST_F(SqlConnectionTest, StatementsRunInTheOrderStartedEvenFromInsideACallback) {
  std::vector<std::string> completions;
  const auto insert = [&](const std::string& label, SqlConnection::StatementCallback then) {
    connection.execute("INSERT INTO item (label) VALUES (:label)", Value{{":label", label}},
                       std::move(then));
  };
  // "c" is started from the callback of "a", when "b" is already queued, so it must come third.
  insert("a", [&](const SqlResult&) {
    completions.push_back("a");
    insert("c", [&](const SqlResult&) { completions.push_back("c"); });
  });
  insert("b", [&](const SqlResult&) { completions.push_back("b"); });
  EXPECT_TRUE(completions.empty());
  ASSERT_TRUE(RunLoop::current().runUntil([&] { return completions.size() == 3; }));
  EXPECT_EQ(completions, (std::vector<std::string>{"a", "b", "c"}));

  // Ids are handed out as the rows go in, so sorting by id shows the order in which the inserts
  // really ran.
  const SqlResult rows = run("SELECT label FROM item ORDER BY id");
  ASSERT_EQ(rows.rows.size(), 3u);
  EXPECT_EQ(rows.rows[1]["label"], "b");
  EXPECT_EQ(rows.rows[2]["label"], "c");
}

TEST_F(SqlConnectionTest, FailingStatementsReportTheirErrorAndTheQueueGoesOn) {
  // A syntax error, two statements in one text and an empty text. Each must fail with a message of
  // its own and leave the connection usable.
  const std::vector<std::string> bad = {
      "SELEC nothing",
      "INSERT INTO item (id) VALUES (1); INSERT INTO item (id) VALUES (1)",
      "",
  };
  for (const auto& sql : bad) {
    const SqlResult result = run(sql);
    EXPECT_FALSE(result.ok) << sql;
    EXPECT_FALSE(result.error.empty()) << sql;
  }
  ASSERT_TRUE(run("INSERT INTO item (id) VALUES (7)").ok);
  const SqlResult duplicate = run("INSERT INTO item (id) VALUES (7)");
  EXPECT_FALSE(duplicate.ok);
  EXPECT_NE(duplicate.error.find("UNIQUE"), std::string::npos) << duplicate.error;
  // Only the row with id 7 exists, so the refused pair of inserts did not carry out its first half
  // either.
  EXPECT_EQ(run("SELECT COUNT(*) AS n FROM item").rows.at(0)["n"], 1);
}

TEST_F(SqlConnectionTest, CloseLetsStartedStatementsFinishAndRefusesLaterOnes) {
  std::optional<SqlResult> started;
  connection.execute("INSERT INTO item (label) VALUES ('kept')", nullptr,
                     [&](const SqlResult& r) { started = r; });
  connection.close();
  EXPECT_FALSE(connection.isOpen());
  // Waiting for this refused statement is enough to have the earlier one completed, since
  // callbacks keep the order of the calls.
  const SqlResult late = run("SELECT 1");
  ASSERT_TRUE(started.has_value());
  EXPECT_TRUE(started->ok) << started->error;
  EXPECT_FALSE(late.ok);
}

TEST(SqlConnectionFailureTest, ClosedOrUnopenableConnectionsFailEveryStatement) {
  const TemporaryFolder folder;
  SqlConnection connection;
  std::optional<SqlResult> beforeOpen;
  // Started before open, so it must fail rather than wait for a later one.
  connection.execute("SELECT 1", nullptr, [&](const SqlResult& r) { beforeOpen = r; });
  std::optional<bool> opened;
  std::string openError;
  // SQLite creates a missing file but not the folders above it, so this open fails.
  connection.open((folder / "no/such/folder/x.db").string(), [&](bool ok, const std::string& e) {
    opened = ok;
    openError = e;
  });
  std::optional<SqlResult> afterFailedOpen;
  connection.execute("SELECT 1", nullptr, [&](const SqlResult& r) { afterFailedOpen = r; });
  // Only the last callback is awaited; finding the other two already called checks the order as
  // well.
  ASSERT_TRUE(RunLoop::current().runUntil([&] { return afterFailedOpen.has_value(); }));
  ASSERT_TRUE(beforeOpen && opened);
  EXPECT_FALSE(beforeOpen->ok);
  EXPECT_FALSE(*opened);
  EXPECT_FALSE(openError.empty());
  EXPECT_FALSE(afterFailedOpen->ok);
  EXPECT_FALSE(connection.isOpen());
}

TEST(SqlConnectionFailureTest, CompletionsOfADestroyedConnectionAreDropped) {
  const TemporaryFolder folder;
  // Lives outside the block, so a callback that still came after the connection's end could be
  // seen here.
  bool called = false;
  {
    SqlConnection connection;
    connection.open((folder / "x.db").string(), [&](bool, const std::string&) { called = true; });
    connection.execute("SELECT 1", nullptr, [&](const SqlResult&) { called = true; });
  }
  RunLoop::current().runUntil([] { return false; }, std::chrono::milliseconds(30));
  EXPECT_FALSE(called);
}

}  // namespace
}  // namespace ossel
