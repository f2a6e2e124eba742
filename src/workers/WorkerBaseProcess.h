#pragma once

#include <memory>

#include "platform/SqlConnection.h"

namespace ossel {

// The base of the worker's SQL users (the schema opener, the item-tree store and the
// account store). They share the one connection the worker opens for its whole
// life, so each holds it by shared pointer; the last holder closes it.
class WorkerBaseProcess {
 public:
  explicit WorkerBaseProcess(std::shared_ptr<SqlConnection> connection)
      : _sqlConnection(std::move(connection)) {}
  virtual ~WorkerBaseProcess() = default;

  [[nodiscard]] const std::shared_ptr<SqlConnection>& sqlConnection() const {
    return _sqlConnection;
  }
  void setSqlConnection(std::shared_ptr<SqlConnection> connection) {
    _sqlConnection = std::move(connection);
  }

  WorkerBaseProcess(const WorkerBaseProcess&) = delete;
  WorkerBaseProcess& operator=(const WorkerBaseProcess&) = delete;

 protected:
  std::shared_ptr<SqlConnection> _sqlConnection;
};

}  // namespace ossel
