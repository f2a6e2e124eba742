#pragma once

#include <string>

#include "platform/DiagnosticOutput.h"
#include "platform/Value.h"

namespace ossel {

// The one sink for diagnostic lines of both threads, over the platform's
// DiagnosticOutput (which holds the switch and the line format). It is off unless the
// run is started with OSSEL_DEBUG_LOG=1 (or a test switches it on); while off, a call
// costs the test of the switch and nothing is formatted. Lines carry no behaviour.
class DebugLog {
 public:
  using Sink = DiagnosticOutput::Sink;

  static constexpr const char* PREFIX = DiagnosticOutput::PREFIX;
  static constexpr const char* ENVIRONMENT_VARIABLE = DiagnosticOutput::ENVIRONMENT_VARIABLE;

  // Writes "DL:--> " and the text form of the value when the switch is on.
  template <typename T>
  static void log(const T& message) {
    if (!canDebug()) return;
    DiagnosticOutput::note(textOf(Value(message)));
  }
  static void log(const char* message) {
    if (!canDebug()) return;
    DiagnosticOutput::note(message == nullptr ? "null" : message);
  }

  [[nodiscard]] static bool canDebug();
  static void setCanDebug(bool enabled);

  // Writes one line whatever the switch (the few dumps that always write use it).
  static void writeLine(const std::string& line);
  // Replaces where lines go (standard error by default); an empty sink restores it.
  static void setSink(Sink sink);

  // A text value as it stands, anything else as compact JSON.
  [[nodiscard]] static std::string textOf(const Value& value);
};

}  // namespace ossel
