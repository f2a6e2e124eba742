#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/SqlConnection.h"
#include "platform/Value.h"

namespace ossel {

// Several statements on one connection that apply completely or not at all:
// BEGIN, the statements, COMMIT; the first failed statement rolls everything back.
// The body chains its statements through execute(); each next step runs after the
// statement before it has finished. finished is called exactly once.
class SqlTransaction : public std::enable_shared_from_this<SqlTransaction> {
 public:
  // IMMEDIATE takes the write lock at once, so a transaction never fails half-way for
  // want of it.
  static constexpr const char* BEGIN = "BEGIN IMMEDIATE;";
  static constexpr const char* COMMIT = "COMMIT;";
  static constexpr const char* ROLLBACK = "ROLLBACK;";

  using Next = std::function<void(const SqlResult& result)>;
  using Body = std::function<void(const std::shared_ptr<SqlTransaction>& transaction)>;
  using Finished = std::function<void(bool committed)>;

  static void run(std::shared_ptr<SqlConnection> connection, Body body, Finished finished);

  struct Statement {
    std::string sql;
    Value parameters;
  };
  using AllNext = std::function<void(const std::vector<SqlResult>& results)>;

  // Runs one statement; when it fails, the transaction is rolled back and next is not called.
  void execute(const std::string& sql, const Value& parameters, Next next);
  // Starts every statement at once (the connection runs them in order) and calls next
  // with their results, in order, once all have succeeded.
  void executeAll(std::vector<Statement> statements, AllNext next);
  void commit();
  // Ends the transaction without keeping any change (the body found a reason to stop).
  void rollback();

  [[nodiscard]] bool isOpen() const { return _state == State::Open; }

  explicit SqlTransaction(std::shared_ptr<SqlConnection> connection, Finished finished);

 private:
  enum class State { Open, Ending, Ended };
  void end(bool committed);

  std::shared_ptr<SqlConnection> _connection;
  Finished _finished;
  State _state = State::Open;
};

}  // namespace ossel
