/*
 * Drives BEGIN, the body's statements and COMMIT or ROLLBACK as a chain of callbacks on one
 * connection. The state moves from Open to Ending when the closing statement is started, and to
 * Ended when the outcome is reported; new work is refused outside Open. Callbacks hold the
 * transaction by shared pointer, which keeps it alive while a statement is pending. A body whose
 * statements succeed must call commit or rollback itself.
 */
#include "workers/SqlTransaction.h"

#include <utility>

#include "utils/DebugLog.h"

namespace ossel {

SqlTransaction::SqlTransaction(std::shared_ptr<SqlConnection> connection, Finished finished)
    : _connection(std::move(connection)), _finished(std::move(finished)) {}

void SqlTransaction::run(std::shared_ptr<SqlConnection> connection, Body body, Finished finished) {
  auto transaction = std::make_shared<SqlTransaction>(std::move(connection), std::move(finished));
  transaction->_connection->execute(BEGIN, Value::object(),
                                    [transaction, body = std::move(body)](const SqlResult& result) {
                                      if (!result.ok) {
                                        DebugLog::log("transaction not begun: " + result.error);
                                        // Nothing was begun, so there is nothing to roll back and
                                        // the body is not run.
                                        transaction->_state = State::Ended;
                                        transaction->_finished(false);
                                        return;
                                      }
                                      body(transaction);
                                    });
}

void SqlTransaction::execute(const std::string& sql, const Value& parameters, Next next) {
  if (_state != State::Open) return;
  auto self = shared_from_this();
  _connection->execute(sql, parameters, [self, next = std::move(next)](const SqlResult& result) {
    // A statement started alongside this one may have failed and begun the rollback; this result
    // is then dropped.
    if (self->_state != State::Open) return;
    if (!result.ok) {
      DebugLog::log("transaction statement failed: " + result.error);
      self->rollback();
      return;
    }
    next(result);
  });
}

void SqlTransaction::executeAll(std::vector<Statement> statements, AllNext next) {
  if (_state != State::Open) return;
  if (statements.empty()) {
    next({});
    return;
  }
  // Shared by the callbacks of all statements. With three statements, remaining goes 3, 2, 1, 0
  // and the last callback calls next; a failed statement does not count down, so next is not
  // reached.
  struct Batch {
    std::vector<SqlResult> results;
    std::size_t remaining;
    AllNext next;
  };
  auto batch = std::make_shared<Batch>(Batch{std::vector<SqlResult>(statements.size()), statements.size(),
                                             std::move(next)});
  for (std::size_t i = 0; i < statements.size(); ++i) {
    execute(statements[i].sql, statements[i].parameters, [batch, i](const SqlResult& result) {
      batch->results[i] = result;
      if (--batch->remaining == 0) batch->next(batch->results);
    });
  }
}

void SqlTransaction::commit() {
  if (_state != State::Open) return;
  // Set before COMMIT is started, so that a later execute or rollback does nothing.
  _state = State::Ending;
  auto self = shared_from_this();
  _connection->execute(COMMIT, Value::object(), [self](const SqlResult& result) {
    if (result.ok) {
      self->end(true);
      return;
    }
    DebugLog::log("transaction not committed: " + result.error);
    // In SQLite a failed COMMIT can leave the transaction open, so it is rolled back before false
    // is reported.
    self->_connection->execute(ROLLBACK, Value::object(), [self](const SqlResult&) { self->end(false); });
  });
}

void SqlTransaction::rollback() {
  if (_state != State::Open) return;
  _state = State::Ending;
  auto self = shared_from_this();
  _connection->execute(ROLLBACK, Value::object(), [self](const SqlResult&) { self->end(false); });
}

void SqlTransaction::end(bool committed) {
  if (_state == State::Ended) return;
  _state = State::Ended;
  if (_finished) _finished(committed);
}

}  // namespace ossel
