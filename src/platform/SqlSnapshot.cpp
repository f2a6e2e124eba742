/*
 * Runs read-only queries on a SQLite connection of its own, inside one transaction. open() makes
 * the connection, begin() starts the transaction and fixes what it sees, and each(), or prepare()
 * followed by run(), executes statements. These paths meet in runWith(), which binds, steps and
 * hands each row to the caller's function. Compiled statements are kept by their SQL text until
 * the snapshot is destroyed.
 */
#include "platform/SqlSnapshot.h"

#include <sqlite3.h>

#include <unordered_map>
#include <vector>

#include "platform/SqlColumnValue.h"

namespace ossel {

namespace {

constexpr int BUSY_TIMEOUT_MS = 5000;

struct StatementFinalizer {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

}  // namespace

// The statements run so far, kept prepared: a lookup by id runs once per row.
struct SqlSnapshot::Statements {
  std::vector<Statement> prepared;
  std::unordered_map<std::string, std::size_t> bySql;
};

// Complete only in this file: std::make_unique needs a public constructor, but code elsewhere
// cannot build the argument it asks for.
struct SqlSnapshot::Opened {};

SqlSnapshot::SqlSnapshot(const Opened&, sqlite3* db) : _db(db), _statements(std::make_unique<Statements>()) {}

SqlSnapshot::~SqlSnapshot() {
  // Statements are finalized first, so that the rollback and the close find none still open. A
  // rollback without a transaction merely returns an error, which is ignored.
  _statements.reset();
  if (_db != nullptr) {
    sqlite3_exec(_db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close_v2(_db);
  }
}

std::unique_ptr<SqlSnapshot> SqlSnapshot::open(const std::string& path, std::string& error) {
  sqlite3* db = nullptr;
  // NOMUTEX turns off SQLite's own locking of the connection, so callers must keep to one thread
  // at a time.
  const int status = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
  if (status != SQLITE_OK) {
    // SQLite usually hands back a handle even when opening fails. Its message must be read before
    // the close, and the handle is null only when there was no memory for it.
    error = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(status);
    sqlite3_close_v2(db);
    return nullptr;
  }
  sqlite3_busy_timeout(db, BUSY_TIMEOUT_MS);
  // A read in another order than the file's (rows by id, in tree order) keeps more
  // pages at hand than the engine's default 2 MB.
  sqlite3_exec(db, "PRAGMA cache_size=-8192", nullptr, nullptr, nullptr);
  return std::make_unique<SqlSnapshot>(Opened{}, db);
}

// A read transaction starts with its first read, which fixes what it sees.
bool SqlSnapshot::begin(std::string& error) {
  if (sqlite3_exec(_db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) {
    error = sqlite3_errmsg(_db);
    return false;
  }
  // Plain BEGIN reads nothing, so this query does the first read. The schema table exists in an
  // empty database too.
  return each("select count(*) from sqlite_master", {}, [](const std::vector<Value>&) { return true; }, error);
}

bool SqlSnapshot::each(const std::string& sql, std::initializer_list<std::int64_t> parameters, const Row& row,
                       std::string& error) {
  const auto statement = prepare(sql, error);
  return statement && run(*statement, parameters, row, error);
}

std::optional<std::size_t> SqlSnapshot::prepare(const std::string& sql, std::string& error) {
  const auto known = _statements->bySql.find(sql);
  // Numbers are positions in a list that only grows, so one handed out earlier stays valid as more
  // statements are added.
  if (known != _statements->bySql.end()) return known->second;
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v3(_db, sql.c_str(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &raw, nullptr) !=
      SQLITE_OK) {
    error = sqlite3_errmsg(_db);
    return std::nullopt;
  }
  _statements->prepared.emplace_back(raw);
  const std::size_t index = _statements->prepared.size() - 1;
  _statements->bySql.emplace(sql, index);
  return index;
}

bool SqlSnapshot::run(std::size_t index, std::initializer_list<std::int64_t> parameters, const Row& row,
                      std::string& error) {
  return runWith(index, parameters.begin(), parameters.size(), row, error);
}

bool SqlSnapshot::runWith(std::size_t index, const std::int64_t* parameters, std::size_t parameterCount,
                          const Row& row, std::string& error) {
  // A number that prepare() did not give out makes at() throw.
  sqlite3_stmt* statement = _statements->prepared.at(index).get();
  for (std::size_t i = 0; i < parameterCount; ++i) {
    // SQLite counts parameters from 1, so parameters[0] binds to the first one. Bindings survive a
    // reset: pass a value for every parameter on each run.
    sqlite3_bind_int64(statement, static_cast<int>(i + 1), parameters[i]);
  }
  const int count = sqlite3_column_count(statement);
  int status = SQLITE_OK;
  bool stopped = false;
  while (!stopped && (status = sqlite3_step(statement)) == SQLITE_ROW) {
    // One buffer serves all runs, so a row's columns hold only until the callback returns or runs
    // another statement on this snapshot.
    _columns.resize(static_cast<std::size_t>(count));
    for (int column = 0; column < count; ++column) _columns[static_cast<std::size_t>(column)] = sqlColumnValue(statement, column);
    stopped = !row(_columns);
  }
  // A callback that stops early counts as success, although the last status is then SQLITE_ROW and
  // not SQLITE_DONE.
  const bool ok = stopped || status == SQLITE_DONE;
  if (!ok) error = sqlite3_errmsg(_db);
  // Without the reset the statement would stay in the middle of its run, and the next binding
  // would be refused.
  sqlite3_reset(statement);
  return ok;
}

}  // namespace ossel
