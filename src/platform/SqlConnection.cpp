#include "platform/SqlConnection.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <deque>
#include <limits>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "platform/RunLoop.h"
#include "platform/SqlColumnValue.h"

namespace ossel {

namespace {

struct DatabaseCloser {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct StatementFinalizer {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Database = std::unique_ptr<sqlite3, DatabaseCloser>;
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

constexpr int BUSY_TIMEOUT_MS = 5000;
constexpr const char* NOT_OPEN = "the database is not open";
// A transaction's end: when it goes through, the storage had room for it.
constexpr const char* COMMIT = "COMMIT";

// Named parameters are ":name"; a key given without its prefix gets the colon.
std::string parameterName(const std::string& key) {
  if (!key.empty() && (key.front() == ':' || key.front() == '@' || key.front() == '$')) {
    return key;
  }
  return ":" + key;
}

int bindValue(sqlite3_stmt* statement, int index, const Value& value) {
  switch (value.type()) {
    case Value::value_t::null:
    case Value::value_t::discarded:
      return sqlite3_bind_null(statement, index);
    case Value::value_t::boolean:
      return sqlite3_bind_int(statement, index, value.get<bool>() ? 1 : 0);
    case Value::value_t::number_integer:
      return sqlite3_bind_int64(statement, index, value.get<std::int64_t>());
    case Value::value_t::number_unsigned: {
      const auto number = value.get<std::uint64_t>();
      if (number > static_cast<std::uint64_t>(std::numeric_limits<sqlite3_int64>::max())) {
        return sqlite3_bind_double(statement, index, static_cast<double>(number));
      }
      return sqlite3_bind_int64(statement, index, static_cast<sqlite3_int64>(number));
    }
    case Value::value_t::number_float:
      return sqlite3_bind_double(statement, index, value.get<double>());
    case Value::value_t::string: {
      // The value outlives the statement's run, which resets it before returning.
      const auto& text = value.get_ref<const std::string&>();
      return sqlite3_bind_text64(statement, index, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
    }
    case Value::value_t::binary: {
      const auto& bytes = value.get_binary();
      return sqlite3_bind_blob64(statement, index, bytes.data(), bytes.size(), SQLITE_STATIC);
    }
    case Value::value_t::object:
    case Value::value_t::array: {
      // Structured values are stored as their JSON text.
      const std::string text = value.dump(-1, ' ', false, Value::error_handler_t::replace);
      return sqlite3_bind_text64(statement, index, text.data(), text.size(), SQLITE_TRANSIENT,
                                 SQLITE_UTF8);
    }
  }
  return SQLITE_MISUSE;
}

// Binds every parameter (an object by name, an array by position); an error text on failure.
std::optional<std::string> bindParameters(sqlite3* db, sqlite3_stmt* statement,
                                          const Value& parameters) {
  if (parameters.is_object()) {
    for (const auto& [key, value] : parameters.items()) {
      const int index = sqlite3_bind_parameter_index(statement, parameterName(key).c_str());
      if (index == 0) continue;  // the statement does not use this parameter
      if (bindValue(statement, index, value) != SQLITE_OK) return sqlite3_errmsg(db);
    }
  } else if (parameters.is_array()) {
    int index = 0;
    for (const auto& value : parameters) {
      if (++index > sqlite3_bind_parameter_count(statement)) return "too many parameters";
      if (bindValue(statement, index, value) != SQLITE_OK) return sqlite3_errmsg(db);
    }
  } else if (!parameters.is_null()) {
    return "parameters must be an object of named values";
  }
  return std::nullopt;
}

// A result column under its name. A name that occurs twice keeps its first place and
// the value of its last column, as assigning each column in turn would give.
struct Column {
  std::string name;
  int index;
};

std::vector<Column> columnsOf(sqlite3_stmt* statement) {
  std::vector<Column> columns;
  const int count = sqlite3_column_count(statement);
  columns.reserve(static_cast<std::size_t>(count));
  for (int index = 0; index < count; ++index) {
    const char* name = sqlite3_column_name(statement, index);
    const std::string_view text = name != nullptr ? name : "";
    const auto same = std::find_if(columns.begin(), columns.end(),
                                   [text](const Column& column) { return column.name == text; });
    if (same != columns.end()) {
      same->index = index;
    } else {
      columns.push_back({std::string(text), index});
    }
  }
  return columns;
}

Value rowOf(sqlite3_stmt* statement, const std::vector<Column>& columns) {
  Value row(Value::value_t::object);
  auto& fields = row.get_ref<Value::object_t&>();
  fields.reserve(columns.size());
  for (const Column& column : columns) {
    fields.emplace_back(column.name, sqlColumnValue(statement, column.index));
  }
  return row;
}

bool onlySeparatorsIn(const char* text) {
  for (; text != nullptr && *text != '\0'; ++text) {
    if (*text != ';' && *text != ' ' && *text != '\t' && *text != '\n' && *text != '\r') {
      return false;
    }
  }
  return true;
}

SqlResult failure(std::string error, SqlFailure reason = SqlFailure::Other) {
  SqlResult result;
  result.error = std::move(error);
  result.failure = reason;
  return result;
}

// The engine ran out of room: a write it refused, or an input/output error of the
// operating system's own "no space" (the shared index of the log cannot grow).
bool outOfRoom(sqlite3* db) {
  const int code = sqlite3_errcode(db) & 0xff;
  if (code == SQLITE_FULL) return true;
  const int system = sqlite3_system_errno(db);
  return code == SQLITE_IOERR && (system == ENOSPC || system == EDQUOT);
}

// The engine's last error on the connection, with the reason the user is told.
SqlResult failureOf(sqlite3* db) {
  if (outOfRoom(db)) return failure(sqlite3_errmsg(db), SqlFailure::Full);
  switch (sqlite3_errcode(db) & 0xff) {
    case SQLITE_READONLY:
      return failure(sqlite3_errmsg(db), SqlFailure::ReadOnly);
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
      return failure(sqlite3_errmsg(db), SqlFailure::Damaged);
    default:
      return failure(sqlite3_errmsg(db));
  }
}

// Makes a missing database file empty and private, so that the engine (which gives
// its files the mode of the database file) never creates one readable by others.
void createPrivately(const std::string& path) {
  if (path.empty() || path == ":memory:") return;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd >= 0) ::close(fd);
}

// Prepared statements kept by their SQL text, so a statement that runs again skips
// the compiling. The store's statements are few and fixed; texts built at run time
// (id lists) would grow it without end, so a full cache starts over.
class StatementCache {
 public:
  static constexpr std::size_t CAPACITY = 64;

  // The statement of the text, prepared now when it is not kept yet; null with the
  // error text when it does not compile or holds more than one statement.
  sqlite3_stmt* statementFor(sqlite3* db, const std::string& sql, std::string& error) {
    const auto kept = _statements.find(sql);
    if (kept != _statements.end()) return kept->second.get();
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v3(db, sql.c_str(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                           &raw, &tail) != SQLITE_OK) {
      error = sqlite3_errmsg(db);
      return nullptr;
    }
    Statement statement(raw);
    if (!statement) {
      error = "the statement is empty";
      return nullptr;
    }
    if (!onlySeparatorsIn(tail)) {
      error = "only one statement can run at a time";
      return nullptr;
    }
    if (_statements.size() >= CAPACITY) _statements.clear();
    return _statements.emplace(sql, std::move(statement)).first->second.get();
  }

  void clear() { _statements.clear(); }

 private:
  std::unordered_map<std::string, Statement> _statements;
};

// Leaves a kept statement as a fresh one: not running (so it holds no read lock) and
// with every parameter null.
class StatementReset {
 public:
  explicit StatementReset(sqlite3_stmt* statement) : _statement(statement) {}
  ~StatementReset() {
    sqlite3_reset(_statement);
    sqlite3_clear_bindings(_statement);
  }
  StatementReset(const StatementReset&) = delete;
  StatementReset& operator=(const StatementReset&) = delete;

 private:
  sqlite3_stmt* _statement;
};

}  // namespace

// The row a statement stands on, for a row reader.
struct SqlRowOf {
  static SqlRow statement(sqlite3_stmt* statement) { return SqlRow(statement); }
};

namespace {

SqlResult runStatement(sqlite3* db, StatementCache& cache, const std::string& sql,
                       const Value& parameters, const SqlConnection::RowReader& reader) {
  if (db == nullptr) return failure(NOT_OPEN);
  std::string error;
  sqlite3_stmt* statement = cache.statementFor(db, sql, error);
  if (statement == nullptr) {
    SqlResult failed = failureOf(db);
    failed.error = std::move(error);
    return failed;
  }
  const StatementReset reset(statement);
  if (auto bindError = bindParameters(db, statement, parameters)) return failure(*bindError);

  SqlResult result;
  std::vector<Column> columns;
  int status = SQLITE_OK;
  try {
    while ((status = sqlite3_step(statement)) == SQLITE_ROW) {
      if (reader) {
        reader(SqlRowOf::statement(statement));
        continue;
      }
      // Read once per run: a schema change may give the same text other columns.
      if (result.rows.empty()) columns = columnsOf(statement);
      result.rows.push_back(rowOf(statement, columns));
    }
  } catch (const std::exception& error) {
    return failure(std::string("a row could not be read: ") + error.what());
  }
  if (status != SQLITE_DONE) return failureOf(db);
  result.ok = true;
  result.lastInsertRowId = sqlite3_last_insert_rowid(db);
  result.rowsAffected = sqlite3_stmt_readonly(statement) != 0 ? 0 : sqlite3_changes(db);
  return result;
}

sqlite3_stmt* statementOf(void* statement) { return static_cast<sqlite3_stmt*>(statement); }
int bindParameter(sqlite3_stmt* statement, int index, const SqlConnection::Parameter& parameter) {
  if (const auto* integer = std::get_if<std::int64_t>(&parameter)) return sqlite3_bind_int64(statement, index, *integer);
  if (const auto* real = std::get_if<double>(&parameter)) return sqlite3_bind_double(statement, index, *real);
  const auto& text = std::get<std::string>(parameter);
  return sqlite3_bind_text64(statement, index, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
}

// The statement run once for each row of parameters, in order; the first failure
// ends it and takes back the runs before it. The result's counts are those of all
// runs, its last id the last run's.
SqlResult runStatementEach(sqlite3* db, StatementCache& cache, const std::string& sql, std::size_t width,
                           const std::vector<SqlConnection::Parameter>& parameters) {
  if (db == nullptr) return failure(NOT_OPEN);
  if (width == 0 || parameters.size() % width != 0) return failure("the parameters do not fill whole rows");
  std::string error;
  sqlite3_stmt* statement = cache.statementFor(db, sql, error);
  if (statement == nullptr) {
    SqlResult failed = failureOf(db);
    failed.error = std::move(error);
    return failed;
  }
  // All runs or none, as one statement would: a savepoint holds them.
  if (sqlite3_exec(db, "SAVEPOINT runEach", nullptr, nullptr, nullptr) != SQLITE_OK) return failureOf(db);
  const auto undone = [db](SqlResult failed) {
    sqlite3_exec(db, "ROLLBACK TO runEach", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "RELEASE runEach", nullptr, nullptr, nullptr);
    return failed;
  };
  SqlResult result;
  for (std::size_t row = 0; row < parameters.size(); row += width) {
    const StatementReset reset(statement);
    for (std::size_t column = 0; column < width; ++column) {
      if (bindParameter(statement, static_cast<int>(column + 1), parameters[row + column]) != SQLITE_OK) {
        return undone(failure(sqlite3_errmsg(db)));
      }
    }
    int status = SQLITE_OK;
    while ((status = sqlite3_step(statement)) == SQLITE_ROW) {
    }
    if (status != SQLITE_DONE) return undone(failureOf(db));
    if (sqlite3_stmt_readonly(statement) == 0) result.rowsAffected += sqlite3_changes(db);
  }
  result.lastInsertRowId = sqlite3_last_insert_rowid(db);
  if (sqlite3_exec(db, "RELEASE runEach", nullptr, nullptr, nullptr) != SQLITE_OK) return undone(failureOf(db));
  result.ok = true;
  return result;
}

}  // namespace

int SqlRow::columnCount() const { return sqlite3_column_count(statementOf(_statement)); }

std::string_view SqlRow::columnName(int column) const {
  const char* name = sqlite3_column_name(statementOf(_statement), column);
  return name != nullptr ? std::string_view(name) : std::string_view();
}

SqlRow::Type SqlRow::type(int column) const {
  switch (sqlite3_column_type(statementOf(_statement), column)) {
    case SQLITE_INTEGER: return Type::Integer;
    case SQLITE_FLOAT: return Type::Real;
    case SQLITE_TEXT: return Type::Text;
    case SQLITE_BLOB: return Type::Blob;
    default: return Type::Null;
  }
}

std::int64_t SqlRow::integer(int column) const { return sqlite3_column_int64(statementOf(_statement), column); }

double SqlRow::real(int column) const { return sqlite3_column_double(statementOf(_statement), column); }

std::string_view SqlRow::text(int column) const {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statementOf(_statement), column));
  if (text == nullptr) return {};
  return {text, static_cast<std::size_t>(sqlite3_column_bytes(statementOf(_statement), column))};
}

Value SqlRow::value(int column) const { return sqlColumnValue(statementOf(_statement), column); }

// Operations (open, statements, close) wait in one queue and run one per posted task,
// so a statement started from a completion runs after those already started.
struct SqlConnection::Impl : std::enable_shared_from_this<SqlConnection::Impl> {
  explicit Impl(OpenMode openMode) : mode(openMode) {}

  OpenMode mode;
  Database db;
  StatementCache statements;  // after db: the statements go before the database closes
  bool closing = false;
  bool storageFull = false;
  StatementObserver observer;
  std::deque<std::function<void()>> queue;
  bool stepPosted = false;

  void enqueue(std::function<void()> operation) {
    queue.push_back(std::move(operation));
    postStep();
  }

  void postStep() {
    if (stepPosted || queue.empty()) return;
    stepPosted = true;
    RunLoop::current().post([weak = weak_from_this()] {
      if (const auto self = weak.lock()) self->step();
    });
  }

  void step() {
    stepPosted = false;
    if (queue.empty()) return;
    auto operation = std::move(queue.front());
    queue.pop_front();
    postStep();  // the next operation runs in a later task
    operation();
  }

  // An opening's completion is posted, and dropped once the connection is gone.
  template <typename Callback, typename... Args>
  void complete(Callback callback, Args... args) {
    if (!callback) return;
    RunLoop::current().post(
        [weak = weak_from_this(), callback = std::move(callback), ... args = std::move(args)] {
          if (weak.lock()) callback(args...);
        });
  }

  void closeNow() {
    statements.clear();
    db.reset();
  }

  std::string openNow(const std::string& path) {
    closeNow();
    closing = false;
    sqlite3* raw = nullptr;
    // Only the owning thread ever uses the connection, so SQLite need not lock it
    // around every call (it does for each column read otherwise).
    const bool readOnly = mode == OpenMode::ReadOnly;
    if (!readOnly) createPrivately(path);
    const int flags = (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) |
                      SQLITE_OPEN_NOMUTEX;
    const int status = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
    Database opened(raw);
    if (status != SQLITE_OK) {
      return opened ? sqlite3_errmsg(opened.get()) : sqlite3_errstr(status);
    }
    sqlite3_busy_timeout(opened.get(), BUSY_TIMEOUT_MS);
    if (!readOnly && !readable(opened.get()) && outOfRoom(opened.get())) {
      // No room for the log's shared index: the index is kept in memory instead.
      opened.reset();
      if (sqlite3_open_v2(path.c_str(), &raw, flags, nullptr) != SQLITE_OK) {
        Database failed(raw);
        return failed ? sqlite3_errmsg(failed.get()) : "the database could not be opened again";
      }
      opened.reset(raw);
      sqlite3_busy_timeout(opened.get(), BUSY_TIMEOUT_MS);
      sqlite3_exec(opened.get(), "PRAGMA locking_mode=EXCLUSIVE", nullptr, nullptr, nullptr);
      storageFull = true;
    }
    // Write-ahead logging with NORMAL sync: every statement commits without waiting
    // for the disk; a power cut may lose the last commits but never breaks the file.
    sqlite3_exec(opened.get(), "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    sqlite3_exec(opened.get(), "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    db = std::move(opened);
    return {};
  }

  // The file's schema can be read (a first read of a database in write-ahead mode
  // makes the log's shared index).
  static bool readable(sqlite3* database) {
    return sqlite3_exec(database, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) == SQLITE_OK;
  }

  // What a statement's outcome says of the room left on the storage.
  void noteRoom(const SqlResult& result, const std::string& sql) {
    if (result.failure == SqlFailure::Full) {
      storageFull = true;
    } else if (result.ok && (result.rowsAffected > 0 || sql.rfind(COMMIT, 0) == 0)) {
      storageFull = false;
    }
  }
};

SqlConnection::SqlConnection(OpenMode mode) : _impl(std::make_shared<Impl>(mode)) {}

SqlConnection::~SqlConnection() = default;

void SqlConnection::open(const std::string& path, OpenCallback callback) {
  _impl->enqueue([impl = _impl.get(), path, callback = std::move(callback)] {
    const std::string error = impl->openNow(path);
    impl->complete(callback, error.empty(), error);
  });
}

void SqlConnection::execute(const std::string& sql, const Value& parameters,
                            StatementCallback callback) {
  execute(std::string(sql), Value(parameters), RowReader(), std::move(callback));
}

void SqlConnection::execute(std::string sql, Value&& parameters, StatementCallback callback) {
  execute(std::move(sql), std::move(parameters), RowReader(), std::move(callback));
}

void SqlConnection::execute(const std::string& sql, const Value& parameters, RowReader reader,
                            StatementCallback callback) {
  execute(std::string(sql), Value(parameters), std::move(reader), std::move(callback));
}

void SqlConnection::execute(std::string sql, Value&& parameters, RowReader reader, StatementCallback callback) {
  _impl->enqueue([impl = _impl.get(), sql = std::move(sql), parameters = std::move(parameters),
                  reader = std::move(reader), callback = std::move(callback)] {
    if (impl->observer) impl->observer(sql);
    const SqlResult result = runStatement(impl->db.get(), impl->statements, sql, parameters, reader);
    impl->noteRoom(result, sql);
    // The statement ran in a posted task of its own, so its completion follows at once,
    // before the next operation's task.
    if (callback) callback(result);
  });
}

void SqlConnection::executeEach(std::string sql, std::size_t width, std::vector<Parameter> parameters,
                                StatementCallback callback) {
  _impl->enqueue([impl = _impl.get(), sql = std::move(sql), width, parameters = std::move(parameters),
                  callback = std::move(callback)] {
    if (impl->observer) impl->observer(sql);
    const SqlResult result = runStatementEach(impl->db.get(), impl->statements, sql, width, parameters);
    impl->noteRoom(result, sql);
    if (callback) callback(result);
  });
}

void SqlConnection::close() {
  _impl->closing = true;
  _impl->enqueue([impl = _impl.get()] { impl->closeNow(); });
}

void SqlConnection::setStatementObserver(StatementObserver observer) { _impl->observer = std::move(observer); }

bool SqlConnection::storageFull() const { return _impl->storageFull; }

bool SqlConnection::isOpen() const { return _impl->db != nullptr && !_impl->closing; }

}  // namespace ossel
