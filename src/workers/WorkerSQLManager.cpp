/*
 * Brings a SQLite database to a usable state through a chain of asynchronous statements, where the
 * completion of one step starts the next. A new file goes from onOpened to applySchema; an
 * existing one goes first to a table check, which leads either to the schema or to a trial write.
 * The successful paths meet in createIndexes, whose last completion reports ready. Schema and
 * index statements are queued in batches, with a pending counter for each batch. Completions reach
 * the manager through a weak reference to _self, and _finished stops schema completions that
 * arrive after the final report.
 */
#include "workers/WorkerSQLManager.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <filesystem>
#include <set>

#include <unistd.h>

#include "platform/FileSystem.h"
#include "utils/DebugLog.h"
#include "workers/SqlTransaction.h"

namespace ossel {

namespace {

// Searches from both ends for the first character that is not a space: "  a b " keeps positions 2
// up to 5, "a b". In blank text the two searches cross, so first < last fails and the result is
// empty. The unsigned char parameter matters, as std::isspace is undefined for negative values.
std::string trimmed(const std::string& text) {
  const auto isSpace = [](unsigned char c) { return std::isspace(c) != 0; };
  const auto first = std::find_if_not(text.begin(), text.end(), isSpace);
  const auto last = std::find_if_not(text.rbegin(), text.rend(), isSpace).base();
  return first < last ? std::string(first, last) : std::string();
}

// Runs a member on the manager only while it still exists.
template <typename Member>
auto guarded(const std::shared_ptr<WorkerSQLManager*>& self, Member member) {
  // The lambda holds the holder of the manager's pointer weakly, so a completion still waiting in
  // the connection neither keeps the manager alive nor calls into it after its destructor.
  return [weak = std::weak_ptr<WorkerSQLManager*>(self), member](auto&&... args) {
    if (const auto alive = weak.lock()) ((**alive).*member)(args...);
  };
}

}  // namespace

const std::vector<std::string>& WorkerSQLManager::requiredTables() {
  static const std::vector<std::string> tables{"mainApp", "userAccount", "userProfile"};
  return tables;
}

const std::vector<std::string>& WorkerSQLManager::indexStatements() {
  static const std::vector<std::string> statements{
      "CREATE INDEX IF NOT EXISTS mainAppByParent ON mainApp (nParentId, nTypeId, nDomainId)",
      "CREATE INDEX IF NOT EXISTS mainAppByType ON mainApp (nTypeId, nDomainId)",
      "CREATE INDEX IF NOT EXISTS mainAppByRegion ON mainApp (nRegionId, nTypeId)",
  };
  return statements;
}

WorkerSQLManager::WorkerSQLManager(Value statements, std::string databasePath,
                                   std::shared_ptr<SqlConnection> connection)
    : WorkerBaseProcess(std::move(connection)),
      _statements(std::move(statements)),
      _databasePath(std::move(databasePath)),
      _self(std::make_shared<WorkerSQLManager*>(this)) {
  // Must be read before open, which can create the file; afterwards a new file could not be told
  // from an old one.
  const bool fileExisted = FileSystem::exists(_databasePath);
  std::weak_ptr<WorkerSQLManager*> weak = _self;
  _sqlConnection->open(_databasePath, [weak, fileExisted](bool ok, const std::string& error) {
    if (const auto alive = weak.lock()) (**alive).onOpened(ok, error, fileExisted);
  });
}

WorkerSQLManager::~WorkerSQLManager() = default;

void WorkerSQLManager::onOpened(bool ok, const std::string& error, bool fileExisted) {
  if (!ok) {
    _sqlConnection->close();
    // A new file that cannot be made in its folder: the folder is read-only.
    const auto folder = std::filesystem::path(_databasePath).parent_path();
    // Only a new file is judged by its folder. A path without a folder part has an empty parent
    // and counts as Other.
    const bool folderReadOnly = !fileExisted && !folder.empty() && std::filesystem::is_directory(folder) &&
                                ::access(folder.c_str(), W_OK) != 0;
    fail(CONNECTION_ERROR, error, folderReadOnly ? SqlFailure::ReadOnly : SqlFailure::Other);
    return;
  }
  if (fileExisted) {
    checkExistingTables();
    return;
  }
  applySchema();
}

// An existing file is ready as it stands when it holds every table; one that lacks
// some (the schema never ran to its end) gets the schema, whose statements all
// create only what is missing.
void WorkerSQLManager::checkExistingTables() {
  _sqlConnection->execute(
      "SELECT name FROM sqlite_master WHERE type = 'table'", Value::object(),
      guarded(_self, &WorkerSQLManager::onTableList));
}

void WorkerSQLManager::onTableList(const SqlResult& result) {
  if (!result.ok) {
    DebugLog::log("database file could not be read: " + result.error);
    _sqlConnection->close();
    fail(CONNECTION_ERROR, result.error, result.failure);
    return;
  }
  std::set<std::string> present;
  for (const Value& row : result.rows) {
    if (row.contains("name") && row["name"].is_string()) present.insert(row["name"].get<std::string>());
  }
  // Further tables in the file do not matter; one required name that is absent is enough to run
  // the schema.
  const bool complete = std::all_of(requiredTables().begin(), requiredTables().end(),
                                    [&present](const std::string& table) {
                                      return present.count(table) > 0;
                                    });
  if (complete) {
    checkWritable();
    return;
  }
  DebugLog::log("database file lacks tables; applying the schema");
  applySchema();
}

// Entries that are not objects, have no text under "query" or hold only blanks are skipped, so the
// size of the result, not of the script, is what applySchema counts.
std::vector<std::string> WorkerSQLManager::runnableStatements() const {
  std::vector<std::string> statements;
  if (!_statements.is_array()) return statements;
  for (const Value& entry : _statements) {
    if (!entry.is_object() || !entry.contains("query") || !entry["query"].is_string()) continue;
    const std::string query = trimmed(entry["query"].get<std::string>());
    if (!query.empty()) statements.push_back(query);
  }
  return statements;
}

void WorkerSQLManager::applySchema() {
  const std::vector<std::string> statements = runnableStatements();
  if (statements.empty()) {
    report(DATABASE_ERROR_CREATION, MESSAGE_SCRIPT_MISSING);
    return;
  }
  try {
    // Set to the full count before the first statement is queued: the counter is unsigned, and a
    // completion that found it at 0 would wrap it round.
    _pendingStatements = statements.size();
    for (const std::string& statement : statements) {
      _sqlConnection->execute(statement, Value::object(),
                              guarded(_self, &WorkerSQLManager::onSchemaStatement));
    }
  } catch (const std::exception& error) {
    report(DATABASE_ERROR_INITIALIZATION, error.what());
    return;
  }
  // Tells that the statements are queued, not that they have succeeded. It comes last because a
  // listener may destroy the manager.
  report(SQL_CONNECTED, MESSAGE_DB_CONNECT);
}

void WorkerSQLManager::onSchemaStatement(const SqlResult& result) {
  // With three statements queued and the first failing, the completions of the other two end here,
  // so the failure is reported once.
  if (_finished) return;
  if (!result.ok) {
    DebugLog::log("schema statement failed: " + result.error);
    fail(TABLE_CREATION_ERROR, MESSAGE_DB_CONNECT, result.failure);
    return;
  }
  // Only successes count down, so 0 means that the whole schema went through.
  if (--_pendingStatements == 0) createIndexes();
}

void WorkerSQLManager::createIndexes() {
  _pendingIndexes = indexStatements().size();
  for (const std::string& statement : indexStatements()) {
    _sqlConnection->execute(statement, Value::object(), guarded(_self, &WorkerSQLManager::onIndexStatement));
  }
}

void WorkerSQLManager::onIndexStatement(const SqlResult& result) {
  if (!result.ok) DebugLog::log("an index of the item tree could not be made: " + result.error);
  // Failures count down too: three indexes go 3, 2, 1, 0 whatever their results, and ready is
  // reported once all have ended.
  if (--_pendingIndexes == 0) report(TABLE_CREATION_COMPLETE, "");
}

// A page written inside a transaction that is rolled back at once: a read-only file or
// folder fails it, and nothing changes. The write starts only once the transaction has.
void WorkerSQLManager::checkWritable() {
  const std::weak_ptr<WorkerSQLManager*> weak = _self;
  _sqlConnection->execute(SqlTransaction::BEGIN, Value::object(), [weak](const SqlResult& begun) {
    const auto alive = weak.lock();
    if (!alive) return;
    // Without a begun transaction there is nothing to roll back, so the failed BEGIN is itself the
    // verdict.
    if (!begun.ok) return (**alive).onWriteChecked(begun);
    (**alive)._sqlConnection->execute("PRAGMA user_version = 0", Value::object(), [weak](const SqlResult& written) {
      const auto alive = weak.lock();
      if (!alive) return;
      (**alive)._sqlConnection->execute(SqlTransaction::ROLLBACK, Value::object(), [weak, written](const SqlResult&) {
        // Passes on the result of the write, copied into the lambda; the result of the rollback is
        // ignored.
        if (const auto alive = weak.lock()) (**alive).onWriteChecked(written);
      });
    });
  });
}

void WorkerSQLManager::onWriteChecked(const SqlResult& result) {
  if (result.ok) {
    createIndexes();
    return;
  }
  DebugLog::log("the database cannot be written: " + result.error);
  // Closed before fail, since the listener told there may destroy this manager.
  _sqlConnection->close();
  fail(CONNECTION_ERROR, result.error, result.failure);
}

void WorkerSQLManager::fail(const char* name, const std::string& message, SqlFailure reason) {
  // Stored before the report so that a listener can already read failure(), and never as None,
  // which would look like no failure.
  _failure = reason == SqlFailure::None ? SqlFailure::Other : reason;
  report(name, message);
}

void WorkerSQLManager::report(const char* name, const std::string& message) {
  // As a std::string the name is compared by its text, not by its address.
  const std::string signalName = name;
  if (signalName != SQL_CONNECTED) _finished = true;
  // A listener may destroy this manager while it is told; nothing is touched after.
  sqlSignal.dispatch(signalName, message);
}

}  // namespace ossel
