#include "utils/DebugLog.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <mutex>

namespace ossel {

namespace {

bool switchedOnByEnvironment() {
  const char* setting = std::getenv(DebugLog::ENVIRONMENT_VARIABLE);
  return setting != nullptr && std::strcmp(setting, "1") == 0;
}

std::atomic<bool>& debugSwitch() {
  static std::atomic<bool> enabled{switchedOnByEnvironment()};
  return enabled;
}

// Lines of both threads go through one sink, so writing holds a lock.
struct SinkHolder {
  std::mutex mutex;
  DebugLog::Sink sink;
};

SinkHolder& sinkHolder() {
  static SinkHolder holder;
  return holder;
}

}  // namespace

bool DebugLog::canDebug() { return debugSwitch().load(std::memory_order_relaxed); }

void DebugLog::setCanDebug(bool enabled) { debugSwitch().store(enabled); }

void DebugLog::writeLine(const std::string& line) {
  SinkHolder& holder = sinkHolder();
  const std::lock_guard lock(holder.mutex);
  if (holder.sink) {
    holder.sink(line);
    return;
  }
  std::cerr << line << '\n';
}

void DebugLog::setSink(Sink sink) {
  SinkHolder& holder = sinkHolder();
  const std::lock_guard lock(holder.mutex);
  holder.sink = std::move(sink);
}

std::string DebugLog::textOf(const Value& value) {
  if (value.is_string()) return value.get<std::string>();
  return value.dump(-1, ' ', false, Value::error_handler_t::replace);
}

}  // namespace ossel
