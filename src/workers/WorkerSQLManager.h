#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/Signal.h"
#include "platform/SqlConnection.h"
#include "platform/Value.h"
#include "workers/WorkerBaseProcess.h"

namespace ossel {

// Opens the database file on the shared connection and gives a file without its
// tables the schema from the script (an array of {"query": statement}). It reports
// through sqlSignal, a pair (name, message), and does nothing more once it has
// reported ready or failed:
//   new file:        "sqlconnected" then "tableCreationComplete" (or "tableCreationError")
//   complete file:   "tableCreationComplete" alone; no schema statement runs
//   file whose tables are missing (a first start cut short): treated as a new file
//   open failure:    "connectionError" alone
// A complete file must also take a write (a transaction rolled back at once): a file
// or folder that cannot be written fails with "connectionError", so that no later
// edit fails unseen. failure() tells a read-only file from a damaged one.
// Before it reports ready, every database gets the indexes of indexStatements() that
// it lacks (one made by an earlier version at its next start); an index that cannot
// be made (a full storage) leaves the database usable, only slower, and is tried
// again at the next start.
// Opening starts in the constructor; every report comes later from the run loop,
// so a listener added right after construction hears them all.
class WorkerSQLManager : public WorkerBaseProcess {
 public:
  static constexpr const char* SQL_CONNECTED = "sqlconnected";
  static constexpr const char* TABLE_CREATION_COMPLETE = "tableCreationComplete";
  static constexpr const char* CONNECTION_ERROR = "connectionError";
  static constexpr const char* DATABASE_ERROR_CREATION = "sqldatabaseerrorcreation";
  static constexpr const char* DATABASE_ERROR_INITIALIZATION = "sqldatabaseerrorinitialization";
  static constexpr const char* TABLE_CREATION_ERROR = "tableCreationError";
  static constexpr const char* MESSAGE_DB_CONNECT = "DB Connect";
  static constexpr const char* MESSAGE_SCRIPT_MISSING = "DBScriptFile is missing";

  // The tables a complete database holds.
  static const std::vector<std::string>& requiredTables();
  // The indexes of the item tree's lookups ("CREATE INDEX IF NOT EXISTS" statements):
  // by parent (a slice's trays, a tray's children, a sub-tray's cascade), by type (the
  // slices, the lists and deletes by type) and by region (a tray's cascade).
  static const std::vector<std::string>& indexStatements();

  WorkerSQLManager(Value statements, std::string databasePath,
                   std::shared_ptr<SqlConnection> connection);
  ~WorkerSQLManager() override;

  Signal<const std::string&, const std::string&> sqlSignal;

  // Why the opening failed; None until a failure is reported.
  [[nodiscard]] SqlFailure failure() const { return _failure; }

 private:
  void onOpened(bool ok, const std::string& error, bool fileExisted);
  void checkExistingTables();
  void onTableList(const SqlResult& result);
  void checkWritable();
  void onWriteChecked(const SqlResult& result);
  void fail(const char* name, const std::string& message, SqlFailure reason);
  void applySchema();
  void createIndexes();
  void onIndexStatement(const SqlResult& result);
  void onSchemaStatement(const SqlResult& result);
  void report(const char* name, const std::string& message);
  [[nodiscard]] std::vector<std::string> runnableStatements() const;

  Value _statements;
  std::string _databasePath;
  std::size_t _pendingStatements = 0;
  std::size_t _pendingIndexes = 0;
  bool _finished = false;
  SqlFailure _failure = SqlFailure::None;
  // Completions that arrive after this manager is gone are dropped.
  std::shared_ptr<WorkerSQLManager*> _self;
};

}  // namespace ossel
