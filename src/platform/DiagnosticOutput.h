#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace ossel {

// Where diagnostic lines of both threads end up. It holds the one switch (off unless
// the run is started with OSSEL_DEBUG_LOG=1 or a test switches it on) and the one line
// format ("DL:--> " and the message). Platform code writes through note(); the layers
// above write through DebugLog, which formats values and then comes here.
class DiagnosticOutput {
 public:
  using Sink = std::function<void(const std::string& line)>;

  static constexpr const char* PREFIX = "DL:--> ";
  static constexpr const char* ENVIRONMENT_VARIABLE = "OSSEL_DEBUG_LOG";

  [[nodiscard]] static bool enabled();
  static void setEnabled(bool enabled);

  // Writes "DL:--> " and the message when the switch is on.
  static void note(std::string_view message);
  // Writes one line whatever the switch.
  static void writeLine(const std::string& line);
  // Replaces where lines go (standard error by default); an empty sink restores it.
  static void setSink(Sink sink);
};

}  // namespace ossel
