// A statement text that runs again reuses its compiled statement: each run must
// still behave as a fresh one.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "TemporaryFolder.h"
#include "platform/RunLoop.h"
#include "platform/SqlConnection.h"

namespace ossel {
namespace {

// Gives each test a new database and a run() that waits for the result. The connection is the last
// member and so goes first, before its folder is deleted.
class SqlStatementReuseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bool opened = false;
    connection.open((folder / "reuse.db").string(), [&](bool ok, const std::string&) { opened = ok; });
    // The open is not awaited by itself: the table is created after it, so once run() returns,
    // opened has its final value.
    ASSERT_TRUE(run("CREATE TABLE item (id INTEGER PRIMARY KEY, label TEXT, note TEXT)").ok);
    ASSERT_TRUE(opened);
  }

  SqlResult run(const std::string& sql, const Value& parameters = nullptr) {
    std::optional<SqlResult> result;
    connection.execute(sql, parameters, [&](const SqlResult& r) { result = r; });
    EXPECT_TRUE(RunLoop::current().runUntil([&] { return result.has_value(); }));
    return result.value_or(SqlResult{});
  }

  TemporaryFolder folder;
  SqlConnection connection;
};

// Kept in one constant because reuse depends on the text being the same from run to run.
constexpr const char* INSERT = "INSERT INTO item (id, label, note) VALUES (:id, :label, :note)";

TEST_F(SqlStatementReuseTest, AParameterLeftOutIsNullNotTheLastRunsValue) {
  ASSERT_TRUE(run(INSERT, Value{{":id", 1}, {":label", "first"}, {":note", "kept?"}}).ok);
  // Leaves out :note, which the run before had bound to "kept?"; that value would show up in row 2
  // if it stayed with the statement.
  ASSERT_TRUE(run(INSERT, Value{{":id", 2}, {":label", "second"}}).ok);
  const SqlResult rows = run("SELECT id, note FROM item ORDER BY id");
  ASSERT_EQ(rows.rows.size(), 2u);
  EXPECT_EQ(rows.rows[0]["note"], "kept?");
  EXPECT_TRUE(rows.rows[1]["note"].is_null());
}

TEST_F(SqlStatementReuseTest, AFailedRunLeavesTheStatementUsableAndCountsAreItsOwn) {
  ASSERT_TRUE(run(INSERT, Value{{":id", 1}, {":label", "a"}}).ok);
  // Fails on the repeated primary key halfway through a run of the shared statement. The next run
  // must start afresh, with its own row id and count.
  const SqlResult clash = run(INSERT, Value{{":id", 1}, {":label", "b"}});
  EXPECT_FALSE(clash.ok);
  const SqlResult next = run(INSERT, Value{{":id", 2}, {":label", "c"}});
  ASSERT_TRUE(next.ok) << next.error;
  EXPECT_EQ(next.lastInsertRowId, 2);
  EXPECT_EQ(next.rowsAffected, 1);
  EXPECT_EQ(run("SELECT id FROM item ORDER BY id").rows.size(), 2u);
  EXPECT_EQ(run("DELETE FROM item").rowsAffected, 2);
}

TEST_F(SqlStatementReuseTest, RowsFollowTheTableWhenItsColumnsChange) {
  ASSERT_TRUE(run(INSERT, Value{{":id", 1}, {":label", "a"}}).ok);
  // The same text runs before and after the table grows from three columns to four, so the column
  // list of the first run may not be reused. The old row shows the new column's default, 2.5.
  const std::string selectAll = "SELECT * FROM item";
  EXPECT_EQ(run(selectAll).rows.at(0).size(), 3u);
  ASSERT_TRUE(run("ALTER TABLE item ADD COLUMN price REAL DEFAULT 2.5").ok);
  const SqlResult after = run(selectAll);
  ASSERT_EQ(after.rows.size(), 1u);
  EXPECT_EQ(after.rows[0]["price"], 2.5);
}

TEST_F(SqlStatementReuseTest, ARepeatedColumnNameKeepsItsFirstPlaceAndItsLastValue) {
  ASSERT_TRUE(run(INSERT, Value{{":id", 4}, {":label", "x"}}).ok);
  // v is first the id, 4, and then 'last'. The second value replaces the first in place, so the
  // row has two keys and v stays ahead of label.
  const SqlResult rows = run("SELECT id AS v, label, 'last' AS v FROM item");
  ASSERT_EQ(rows.rows.size(), 1u);
  EXPECT_EQ(rows.rows[0], (Value{{"v", "last"}, {"label", "x"}}));
  EXPECT_EQ(rows.rows[0].begin().key(), "v");
}

}  // namespace
}  // namespace ossel
