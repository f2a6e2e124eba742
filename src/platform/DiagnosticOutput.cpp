/*
 * Filters, prefixes and writes diagnostic lines. note() passes on a line only while the atomic
 * switch is on; writeLine() does not look at the switch and shares one mutex with setSink(), so a
 * sink is not replaced while it is writing.
 */
#include "platform/DiagnosticOutput.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <mutex>

namespace ossel {

namespace {

bool switchedOnByEnvironment() {
  const char* setting = std::getenv(DiagnosticOutput::ENVIRONMENT_VARIABLE);
  return setting != nullptr && std::strcmp(setting, "1") == 0;
}

std::atomic<bool>& debugSwitch() {
  // The environment is read once, at first use; after that only setEnabled() changes the switch.
  static std::atomic<bool> enabled{switchedOnByEnvironment()};
  return enabled;
}

// Lines of both threads go through one sink, so writing holds a lock.
struct SinkHolder {
  std::mutex mutex;
  DiagnosticOutput::Sink sink;
};

SinkHolder& sinkHolder() {
  static SinkHolder holder;
  return holder;
}

}  // namespace

bool DiagnosticOutput::enabled() { return debugSwitch().load(std::memory_order_relaxed); }

void DiagnosticOutput::setEnabled(bool enabled) { debugSwitch().store(enabled); }

void DiagnosticOutput::note(std::string_view message) {
  if (!enabled()) return;
  std::string line(PREFIX);
  line += message;
  writeLine(line);
}

void DiagnosticOutput::writeLine(const std::string& line) {
  SinkHolder& holder = sinkHolder();
  const std::lock_guard lock(holder.mutex);
  if (holder.sink) {
    // The sink runs with the mutex held, so it must not call note(), writeLine() or setSink()
    // itself.
    holder.sink(line);
    return;
  }
  std::cerr << line << '\n';
}

void DiagnosticOutput::setSink(Sink sink) {
  SinkHolder& holder = sinkHolder();
  const std::lock_guard lock(holder.mutex);
  holder.sink = std::move(sink);
}

}  // namespace ossel
