#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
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
  // A statement prepared once for many runs (a lookup by id for each row): its
  // number for run(), or none (and the reason) when it does not compile.
  std::optional<std::size_t> prepare(const std::string& sql, std::string& error);
  bool run(std::size_t statement, std::initializer_list<std::int64_t> parameters, const Row& row,
           std::string& error);
  template <std::size_t Count>
  bool run(std::size_t statement, const std::array<std::int64_t, Count>& parameters, const Row& row,
           std::string& error) {
    return runWith(statement, parameters.data(), Count, row, error);
  }

 private:
  struct Statements;
  bool runWith(std::size_t statement, const std::int64_t* parameters, std::size_t count, const Row& row,
               std::string& error);

  sqlite3* _db;
  std::unique_ptr<Statements> _statements;
  std::vector<Value> _columns;
};

}  // namespace ossel
