/*
 * Forwards the switch, the lines and the sink to DiagnosticOutput and keeps no state here.
 */
#include "utils/DebugLog.h"

namespace ossel {

bool DebugLog::canDebug() { return DiagnosticOutput::enabled(); }

void DebugLog::setCanDebug(bool enabled) { DiagnosticOutput::setEnabled(enabled); }

void DebugLog::writeLine(const std::string& line) { DiagnosticOutput::writeLine(line); }

void DebugLog::setSink(Sink sink) { DiagnosticOutput::setSink(std::move(sink)); }

std::string DebugLog::textOf(const Value& value) {
  if (value.is_string()) return value.get<std::string>();
  // Invalid UTF-8 is written as U+FFFD, where the default strict handler would throw.
  return value.dump(-1, ' ', false, Value::error_handler_t::replace);
}

}  // namespace ossel
