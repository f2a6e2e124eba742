#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "mvc/model/vODataObject.h"
#include "platform/MessagePackReader.h"
#include "platform/Signal.h"
#include "platform/Value.h"
#include "platform/WorkerThread.h"

namespace ossel {

// The main thread's handle of the background worker: starts it, reports its state
// ("workerState"), and sends commands. A command registers a progress handler and a
// result handler under its name and sends the message (name, arguments); a reply
// goes to the oldest waiting result handler of its name, which is removed together
// with the oldest progress handler of that name; a progress report goes to the
// oldest progress handler of its name, which stays. There is no request id.
class WorkerManager {
 public:
  static constexpr const char* PROGRESS_MARKER = "type:progress";
  // Handlers receive the values after the name (an array, possibly empty).
  using Handler = std::function<void(const Value& values)>;
  // A command whose answer is a list of unit records: the handler gets the records
  // when the reply's first value is a list (each element read as
  // vODataObject::fromValue reads it), nothing otherwise (null on failure). A reply of
  // that shape is read straight from its bytes, with no value tree in between.
  using Units = std::vector<std::shared_ptr<vODataObject>>;
  using UnitsHandler = std::function<void(std::optional<Units> records)>;

  // The worker's root object defaults to the system's own command host.
  WorkerManager();
  explicit WorkerManager(WorkerThread::RootFactory rootFactory);
  ~WorkerManager();

  WorkerManager(const WorkerManager&) = delete;
  WorkerManager& operator=(const WorkerManager&) = delete;

  void start();
  // Ends the worker (at shutdown; nothing else ends it). Its waiting entries go when
  // the state "terminated" is reported.
  void stop();
  [[nodiscard]] std::string state() const;
  [[nodiscard]] bool isRunning() const;

  // Sends the command while the worker is "running" (answers true); otherwise
  // nothing is registered and nothing sent. A request that cannot be sent withdraws
  // its handlers, so no later reply reaches them.
  bool commandWithArguments(const std::string& name, Handler progress, Handler result,
                            Value arguments, UnitsHandler units = {});
  template <typename... Arguments>
  bool command(const std::string& name, Handler progress, Handler result,
               Arguments&&... arguments) {
    Value list = Value::array();
    (list.push_back(Value(std::forward<Arguments>(arguments))), ...);
    return commandWithArguments(name, std::move(progress), std::move(result), std::move(list));
  }

  template <typename... Arguments>
  bool commandForUnits(const std::string& name, Handler progress, UnitsHandler result,
                       Arguments&&... arguments) {
    Value list = Value::array();
    (list.push_back(Value(std::forward<Arguments>(arguments))), ...);
    Handler fromValues = unitsFromValues(result);
    return commandWithArguments(name, std::move(progress), std::move(fromValues), std::move(list),
                                std::move(result));
  }
  // The records of a reply's values as a units handler gets them.
  static std::optional<Units> unitsOf(const Value& values);
  // The records of a reply [name, [record...]] read from its bytes; nothing when the
  // bytes hold anything else (the decoded message then gives what unitsOf gives).
  static std::optional<Units> unitsOf(MessagePackReader& reader);

  // Waiting entries, oldest first (for diagnostics and tests).
  [[nodiscard]] std::size_t waitingResults(const std::string& name) const;
  [[nodiscard]] std::size_t waitingProgress(const std::string& name) const;
  // Whether any request still waits for its answer.
  [[nodiscard]] bool hasWaitingResults() const { return !_resultEntries.empty(); }

  // Every state change, on the main thread, as the platform reports it.
  Signal<const std::string&> workerState;

 private:
  struct Entry {
    std::uint64_t request;
    std::string name;
    Handler handler;
    UnitsHandler units;  // set for a command for units: its reply may be read from bytes
  };

  static Handler unitsFromValues(const UnitsHandler& units);
  bool onBytes(const Bytes& bytes);
  void onMessage(Value message);
  Handler takeHandler(bool isProgress, const std::string& name);
  void onState(const std::string& state);
  void withdraw(std::uint64_t request);
  static void call(const Handler& handler, const std::string& name, const Value& values);
  static std::list<Entry>::iterator firstOf(std::list<Entry>& entries, const std::string& name);
  static std::size_t countOf(const std::list<Entry>& entries, const std::string& name);

  std::unique_ptr<WorkerThread> _thread;
  std::list<Entry> _progressEntries;
  std::list<Entry> _resultEntries;
  std::uint64_t _lastRequest = 0;
};

}  // namespace ossel
