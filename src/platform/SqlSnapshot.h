#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "platform/Value.h"

struct sqlite3;

namespace ossel {

// A consistent read of a database file, for work off the thread that owns the file's
// connection: a read-only connection of its own whose one read transaction, once
// begun, sees the database as it was at that moment, whatever the owning connection
// writes meanwhile (the file is in write-ahead-log mode, so neither waits for the
// other). Used on one thread at a time; statements run at once, row by row.
class SqlSnapshot {
 public:
  // The columns of one row, in select order, read as SqlConnection reads them.
  using Row = std::function<bool(const std::vector<Value>& columns)>;  // false stops

  // Nothing (and the reason) when the file cannot be opened.
  static std::unique_ptr<SqlSnapshot> open(const std::string& path, std::string& error);

  struct Opened;  // only open() makes one
  SqlSnapshot(const Opened&, sqlite3* db);
  ~SqlSnapshot();
  SqlSnapshot(const SqlSnapshot&) = delete;
  SqlSnapshot& operator=(const SqlSnapshot&) = delete;

  // From here on every statement reads the database as it is now.
  bool begin(std::string& error);
  // Runs one statement with integer parameters bound by position; false (and the
  // engine's reason) when it fails.
  bool each(const std::string& sql, std::initializer_list<std::int64_t> parameters, const Row& row,
            std::string& error);

 private:
  struct Statements;

  sqlite3* _db;
  std::unique_ptr<Statements> _statements;
  std::vector<Value> _columns;
};

}  // namespace ossel
