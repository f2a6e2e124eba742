/*
 * Matches what the worker sends back with the callers waiting for it, by command name. A command
 * puts one entry in the progress list and one in the result list, then sends its message; entries
 * are appended and searched from the front, so the oldest of a name is served first. A reply for a
 * units command is tried from its raw bytes in onBytes, and what that refuses arrives decoded in
 * onMessage. A reply's entries are removed before its handler runs, so the handler may send the
 * same command again. Entries also go when a send fails or the worker terminates.
 */
#include "workers/WorkerManager.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "platform/ValueDisposal.h"
#include "utils/DebugLog.h"
#include "workers/OsselWorker.h"

namespace ossel {

WorkerManager::WorkerManager()
    : WorkerManager([](WorkerChannel& channel) { return std::make_unique<OsselWorker>(channel); }) {}

WorkerManager::WorkerManager(WorkerThread::RootFactory rootFactory)
    : _thread(std::make_unique<WorkerThread>(std::move(rootFactory))) {
  // The callbacks hold this object's address, which the deleted copy operations keep fixed. They
  // are set before start() can let a message arrive.
  _thread->setMessageTaker([this](Value message) { onMessage(std::move(message)); });
  _thread->setBytesTaker([this](const Bytes& bytes) { return onBytes(bytes); });
  _thread->stateChanged.add([this](const std::string& state) { onState(state); });
}

WorkerManager::~WorkerManager() = default;

void WorkerManager::start() { _thread->start(); }

void WorkerManager::stop() { _thread->stop(); }

std::string WorkerManager::state() const { return _thread->state(); }

bool WorkerManager::isRunning() const { return state() == WorkerThread::STATE_RUNNING; }

bool WorkerManager::commandWithArguments(const std::string& name, Handler progress,
                                         Handler result, Value arguments, UnitsHandler units) {
  if (!isRunning()) return false;
  // The number is not part of the message; it lets withdraw find this request's two entries among
  // others of the same name.
  const std::uint64_t request = ++_lastRequest;
  // Registered before the send, so a reply finds its entry however soon it comes.
  _progressEntries.push_back({request, name, std::move(progress), {}});
  _resultEntries.push_back({request, name, std::move(result), std::move(units)});

  Value message = Value::array({name});
  // The arguments follow the name flat: "a" with [1, 2] goes out as ["a", 1, 2]. Arguments that
  // are not an array are left out and the name goes alone.
  if (arguments.is_array()) {
    for (Value& argument : arguments) message.push_back(std::move(argument));
  }
  bool sent = false;
  // An exception from the send counts as not sent, so the entries are withdrawn on that path too
  // and the caller gets false.
  try {
    sent = _thread->send(message);
  } catch (...) {
    sent = false;
  }
  if (!sent) {
    DebugLog::log("worker command " + name + " could not be sent");
    withdraw(request);
  }
  return sent;
}

// Goes by request number because removing by name could take the handlers of an earlier command
// that still waits for its reply.
void WorkerManager::withdraw(std::uint64_t request) {
  const auto ofRequest = [request](const Entry& entry) { return entry.request == request; };
  _progressEntries.remove_if(ofRequest);
  _resultEntries.remove_if(ofRequest);
}

std::list<WorkerManager::Entry>::iterator WorkerManager::firstOf(std::list<Entry>& entries,
                                                                 const std::string& name) {
  return std::find_if(entries.begin(), entries.end(),
                      [&name](const Entry& entry) { return entry.name == name; });
}

std::size_t WorkerManager::countOf(const std::list<Entry>& entries, const std::string& name) {
  return static_cast<std::size_t>(std::count_if(
      entries.begin(), entries.end(), [&name](const Entry& entry) { return entry.name == name; }));
}

std::size_t WorkerManager::waitingResults(const std::string& name) const {
  return countOf(_resultEntries, name);
}

std::size_t WorkerManager::waitingProgress(const std::string& name) const {
  return countOf(_progressEntries, name);
}

// Wraps a units handler as a plain one for replies that onBytes leaves to onMessage. The entry
// then holds both forms, and a reply calls just one of them.
WorkerManager::Handler WorkerManager::unitsFromValues(const UnitsHandler& units) {
  return [units](const Value& values) { units(unitsOf(values)); };
}

std::optional<WorkerManager::Units> WorkerManager::unitsOf(const Value& values) {
  const Value& reply = values.is_array() && !values.empty() ? values.front() : values;
  if (!reply.is_array()) return std::nullopt;
  Units records;
  records.reserve(reply.size());
  for (const Value& record : reply) records.push_back(std::make_shared<vODataObject>(vODataObject::fromValue(record)));
  return records;
}

std::optional<WorkerManager::Units> WorkerManager::unitsOf(MessagePackReader& reader) {
  std::size_t count = 0;
  if (!reader.arrayHead(count)) return std::nullopt;
  Units records;
  // A head that claims a million records with 100 bytes left reserves room for 100.
  records.reserve(std::min(count, reader.left()));  // every record takes a byte at least
  for (std::size_t index = 0; index < count; ++index) {
    auto record = vODataObject::fromMessagePack(reader);
    // One unreadable record gives up the whole list; onBytes then answers false and the decoded
    // message is used instead.
    if (!record) return std::nullopt;
    records.push_back(std::make_shared<vODataObject>(std::move(*record)));
  }
  reader.leave();
  return records;
}

// A reply [name, [record...]] for a command for units is read from its bytes; every
// other message (and one whose bytes hold anything else) is left to be decoded.
bool WorkerManager::onBytes(const Bytes& bytes) {
  MessagePackReader reader(bytes);
  std::size_t parts = 0;
  std::string_view name;
  if (!reader.arrayHead(parts) || parts != 2 || !reader.text(name) || name == PROGRESS_MARKER) return false;
  const auto entry = std::find_if(_resultEntries.begin(), _resultEntries.end(),
                                  [name](const Entry& each) { return each.name == name; });
  // The oldest entry of the name decides, even if a later one wants units, because replies are
  // matched in the order of the requests.
  if (entry == _resultEntries.end() || !entry->units) return false;
  auto records = unitsOf(reader);
  // No entry has been touched up to here, so answering false leaves it intact for onMessage.
  if (!records || !reader.atEnd()) return false;
  const std::string taken(name);
  // Moved out before takeHandler erases the entry. The plain handler that takeHandler returns is
  // dropped, as the records are already read.
  const UnitsHandler units = std::move(entry->units);
  takeHandler(false, taken);
  try {
    units(std::move(records));
  } catch (const std::exception& error) {
    DebugLog::log("handler of " + taken + " failed: " + error.what());
  } catch (...) {
    DebugLog::log("handler of " + taken + " failed");
  }
  return true;
}

// The message is taken apart in place: its values are handed on without a copy.
void WorkerManager::onMessage(Value message) {
  if (!message.is_array() || message.empty() || !message[0].is_string()) return;
  const bool isProgress = message[0] == PROGRESS_MARKER;
  const std::size_t nameIndex = isProgress ? 1 : 0;
  if (message.size() <= nameIndex || !message[nameIndex].is_string()) return;
  const std::string name = std::move(message[nameIndex].get_ref<std::string&>());
  auto& parts = message.get_ref<Value::array_t&>();
  // Leaves just the values: ["a", 5] loses one part and [PROGRESS_MARKER, "a", 5] loses two, so
  // both become [5].
  parts.erase(parts.begin(), parts.begin() + static_cast<std::ptrdiff_t>(nameIndex + 1));
  const Value& values = message;
  call(takeHandler(isProgress, name), name, values);
  ValueDisposal::dispose(message);  // long record lists go in half the time
}

// The handler of a reply is removed with its entry and the oldest progress entry of
// its name; a progress entry stays, so its handler is copied.
WorkerManager::Handler WorkerManager::takeHandler(bool isProgress, const std::string& name) {
  if (isProgress) {
    const auto entry = firstOf(_progressEntries, name);
    return entry == _progressEntries.end() ? Handler() : entry->handler;
  }
  const auto entry = firstOf(_resultEntries, name);
  // An empty handler stands for "nobody waits"; call skips it.
  if (entry == _resultEntries.end()) return {};
  Handler handler = std::move(entry->handler);
  _resultEntries.erase(entry);
  const auto progress = firstOf(_progressEntries, name);
  if (progress != _progressEntries.end()) _progressEntries.erase(progress);
  return handler;
}

// A failing handler is logged; the replies after it still reach their handlers.
void WorkerManager::call(const Handler& handler, const std::string& name, const Value& values) {
  if (!handler) return;
  try {
    handler(values);
  } catch (const std::exception& error) {
    DebugLog::log("handler of " + name + " failed: " + error.what());
  } catch (...) {
    DebugLog::log("handler of " + name + " failed");
  }
}

void WorkerManager::onState(const std::string& state) {
  // Handlers still waiting are dropped without being called. The lists are emptied before the
  // dispatch, so a listener that asks hasWaitingResults() gets false.
  if (state == WorkerThread::STATE_TERMINATED) {
    _progressEntries.clear();
    _resultEntries.clear();
  }
  workerState.dispatch(state);
}

}  // namespace ossel
