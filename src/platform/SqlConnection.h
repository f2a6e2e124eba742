#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/Value.h"

namespace ossel {

// Why a statement failed, where the reason matters to the user.
enum class SqlFailure {
  None,
  ReadOnly,  // the file or its folder cannot be written
  Damaged,   // the file is not a database, or its pages are broken
  Full,      // the storage has no room left for what the statement writes
  Other,
};

// One row of a statement while it runs, read in place: valid only while a row reader
// is being called with it.
class SqlRow {
 public:
  enum class Type { Integer, Real, Text, Blob, Null };

  [[nodiscard]] int columnCount() const;
  [[nodiscard]] std::string_view columnName(int column) const;
  [[nodiscard]] Type type(int column) const;
  [[nodiscard]] std::int64_t integer(int column) const;
  [[nodiscard]] double real(int column) const;
  [[nodiscard]] std::string_view text(int column) const;
  // The cell as a collected row holds it.
  [[nodiscard]] Value value(int column) const;

 private:
  friend struct SqlRowOf;
  explicit SqlRow(void* statement) : _statement(statement) {}
  void* _statement;
};

struct SqlResult {
  bool ok = false;
  std::string error;           // the engine's error text when !ok
  SqlFailure failure = SqlFailure::None;
  std::vector<Value> rows;     // one object per row, columns in select order
  std::int64_t lastInsertRowId = 0;
  int rowsAffected = 0;
};

// An asynchronous SQLite connection owned by one thread. Statements take named
// parameters (an object {":name": value}); they run one at a time in the order
// started, and a new statement is accepted while one runs. Each completion comes
// later from the owning thread's loop, never inside the call that started it.
// A database file that the connection creates is private to the user (mode 0600).
// A database that cannot even be read because the storage has no room left for the
// shared index of its write-ahead log is opened again in exclusive locking mode,
// which keeps that index in memory: the data shows, and writes fail with
// SqlFailure::Full until room is made.
class SqlConnection {
 public:
  using OpenCallback = std::function<void(bool ok, const std::string& error)>;
  using StatementCallback = std::function<void(const SqlResult&)>;
  // ReadOnly opens an existing file without ever writing it.
  enum class OpenMode { ReadWrite, ReadOnly };

  explicit SqlConnection(OpenMode mode = OpenMode::ReadWrite);
  ~SqlConnection();

  void open(const std::string& path, OpenCallback callback);
  void execute(const std::string& sql, const Value& parameters, StatementCallback callback);
  // As execute, but each row goes to `reader` while the statement runs instead of into
  // the result's rows (which stays empty): the caller builds what it needs at once.
  using RowReader = std::function<void(const SqlRow& row)>;
  void execute(const std::string& sql, const Value& parameters, RowReader reader, StatementCallback callback);
  // The same, taking over the parameters (a batch of many values is not copied).
  void execute(std::string sql, Value&& parameters, StatementCallback callback);
  void execute(std::string sql, Value&& parameters, RowReader reader, StatementCallback callback);
  // One statement run once for each row of parameters in turn, in one go, as a batch
  // of inserts of one kind is: all runs or none (the first failure ends it and takes
  // the others back). The parameters stand row after row, `width` to a row, bound by
  // position.
  using Parameter = std::variant<std::int64_t, double, std::string>;
  void executeEach(std::string sql, std::size_t width, std::vector<Parameter> parameters,
                   StatementCallback callback);
  void close();
  [[nodiscard]] bool isOpen() const;
  // The storage had no room for the last write that failed, and no write has
  // succeeded since.
  [[nodiscard]] bool storageFull() const;

  // Hears the text of every statement as it starts to run (diagnostics and tests).
  using StatementObserver = std::function<void(const std::string& sql)>;
  void setStatementObserver(StatementObserver observer);

  SqlConnection(const SqlConnection&) = delete;
  SqlConnection& operator=(const SqlConnection&) = delete;

 private:
  struct Impl;
  std::shared_ptr<Impl> _impl;  // shared with the posted tasks, which hold it weakly
};

}  // namespace ossel
