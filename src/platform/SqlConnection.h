#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "platform/Value.h"

namespace ossel {

// Why a statement failed, where the reason matters to the user.
enum class SqlFailure {
  None,
  ReadOnly,  // the file or its folder cannot be written
  Damaged,   // the file is not a database, or its pages are broken
  Other,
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
  // The same, taking over the parameters (a batch of many values is not copied).
  void execute(std::string sql, Value&& parameters, StatementCallback callback);
  // One statement run once for each row of parameters in turn, in one go, as a batch
  // of inserts of one kind is: all runs or none (the first failure ends it and takes
  // the others back). The parameters stand row after row, `width` to a row, bound by
  // position.
  using Parameter = std::variant<std::int64_t, double, std::string>;
  void executeEach(std::string sql, std::size_t width, std::vector<Parameter> parameters,
                   StatementCallback callback);
  void close();
  [[nodiscard]] bool isOpen() const;

  SqlConnection(const SqlConnection&) = delete;
  SqlConnection& operator=(const SqlConnection&) = delete;

 private:
  struct Impl;
  std::shared_ptr<Impl> _impl;  // shared with the posted tasks, which hold it weakly
};

}  // namespace ossel
