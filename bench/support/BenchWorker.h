#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/RunLoop.h"
#include "platform/Value.h"
#include "workers/WorkerManager.h"

namespace ossel {

// The real worker on its own thread over a storage folder, started up as the
// application starts it (device account, schema, seeded slices on a fresh folder);
// stopped when this goes.
class BenchWorker {
 public:
  explicit BenchWorker(const std::filesystem::path& root);
  ~BenchWorker();
  BenchWorker(const BenchWorker&) = delete;
  BenchWorker& operator=(const BenchWorker&) = delete;

  [[nodiscard]] WorkerManager& handle() const { return *_handle; }
  // The handle for a model, which keeps its worker shared.
  [[nodiscard]] const std::shared_ptr<WorkerManager>& shared() const { return _handle; }
  void stop() const { _handle->stop(); }

  // Seconds from sending the command to its answer; the answer's values.
  template <typename... Arguments>
  std::pair<double, Value> timed(const std::string& name, Arguments&&... arguments) {
    using Clock = std::chrono::steady_clock;
    std::optional<Value> answer;
    const auto started = Clock::now();
    _handle->command(name, nullptr, [&](const Value& values) { answer = values; },
                     std::forward<Arguments>(arguments)...);
    RunLoop::current().runUntil([&] { return answer.has_value(); }, std::chrono::seconds(30));
    return {std::chrono::duration<double>(Clock::now() - started).count(), answer.value_or(Value())};
  }

  // The arguments of "startUpDatabase" over the storage folder `root`.
  static Value startUpArguments(const std::filesystem::path& root, const Value& schema);

 private:
  std::shared_ptr<WorkerManager> _handle = std::make_shared<WorkerManager>();
};

}  // namespace ossel
