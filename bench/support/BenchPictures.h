#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "platform/RunLoop.h"
#include "platform/Value.h"
#include "workers/WorkerManager.h"

namespace ossel {

// Kilobytes of a line of /proc/self/status ("VmRSS", "VmHWM").
double statusKilobytes(const std::string& field);
// Starts a new peak at the current resident size.
void resetPeak();
// A 12-megapixel JPEG (4000 x 3000) of a landscape.
void writePhoto(const std::filesystem::path& file);

// A worker on its own thread, started up over the folder.
class RunningWorker {
 public:
  explicit RunningWorker(const std::filesystem::path& root);
  ~RunningWorker();
  RunningWorker(const RunningWorker&) = delete;
  RunningWorker& operator=(const RunningWorker&) = delete;

  [[nodiscard]] WorkerManager& handle() { return _handle; }

  // Seconds from sending the command to its answer; the answer's values.
  template <typename... Arguments>
  std::pair<double, Value> timed(const std::string& name, Arguments&&... arguments) {
    using Clock = std::chrono::steady_clock;
    std::optional<Value> answer;
    const auto started = Clock::now();
    _handle.command(name, nullptr, [&](const Value& values) { answer = values; },
                    std::forward<Arguments>(arguments)...);
    RunLoop::current().runUntil([&] { return answer.has_value(); }, std::chrono::seconds(30));
    return {std::chrono::duration<double>(Clock::now() - started).count(), answer.value_or(Value())};
  }

 private:
  WorkerManager _handle;
};

}  // namespace ossel
