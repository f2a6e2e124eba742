/*
 * Puts a recording gate in front of the application's OsselWorker, so that a test can see which
 * queries arrive and stop an import halfway. gatedOptions() gives the harness a factory that wraps
 * the worker in a GatedWorker, which notes the action of each data query in the shared ImportGate
 * and passes the message on. A test sets `hold` before the import, waits for `held` to rise and
 * then sets `release`.
 */
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "configurations/EventConfig.h"
#include "platform/RunLoop.h"
#include "platform/WorkerThread.h"
#include "support/AppHarness.h"
#include "workers/OsselWorker.h"
#include "workers/WorkerManager.h"

namespace ossel::popuptest {

// What the worker was asked, shared between the test and the worker's thread; with
// `hold` set the import waits on the worker until `release`.
struct ImportGate {
  // Guards `actions` only; the flags and the counter are atomic.
  std::mutex mutex;
  std::vector<std::string> actions;
  std::atomic<bool> hold{false};
  std::atomic<bool> release{false};
  std::atomic<int> held{0};

  std::vector<std::string> asked() {
    std::lock_guard lock(mutex);
    return actions;
  }
  int imports() {
    int count = 0;
    for (const auto& action : asked()) count += action == EventConfig::DATA_IMPORT ? 1 : 0;
    return count;
  }
};

class GatedWorker : public WorkerRoot {
 public:
  GatedWorker(WorkerChannel& channel, std::shared_ptr<ImportGate> gate)
      : _gate(std::move(gate)), _worker(std::make_unique<OsselWorker>(channel)) {}
  // A poll may still be queued on the run loop; it shares this flag and returns before touching
  // the destroyed worker.
  ~GatedWorker() override { *_alive = false; }

  void onMessage(const Value& message) override {
    if (message.is_array() && message.size() >= 2 && message[0] == OsselWorker::DATA_QUERY && message[1].is_string()) {
      const std::string action = message[1].get<std::string>();
      {
        std::lock_guard lock(_gate->mutex);
        _gate->actions.push_back(action);
      }
      if (action == EventConfig::DATA_IMPORT && _gate->hold && !_gate->release) {
        _held.push_back(message);
        ++_gate->held;
        // The first held import starts the polling; later ones just join the list and go out in
        // the same order.
        if (_held.size() == 1) waitForRelease();
        return;
      }
    }
    _worker->onMessage(message);
  }

 private:
  void waitForRelease() {
    // Polling instead of blocking keeps the worker's loop running, so other queries are still
    // answered while an import is held.
    RunLoop::current().postDelayed(std::chrono::milliseconds(10), [this, alive = _alive] {
      if (!*alive) return;
      if (!_gate->release) return waitForRelease();
      for (const Value& message : _held) _worker->onMessage(message);
      _held.clear();
    });
  }

  std::shared_ptr<ImportGate> _gate;
  std::unique_ptr<OsselWorker> _worker;
  std::vector<Value> _held;
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

inline AppHarness::Options gatedOptions(const std::shared_ptr<ImportGate>& gate) {
  AppHarness::Options options;
  options.makeWorker = [gate] {
    return std::make_shared<WorkerManager>(
        [gate](WorkerChannel& channel) { return std::make_unique<GatedWorker>(channel, gate); });
  };
  return options;
}

}  // namespace ossel::popuptest
