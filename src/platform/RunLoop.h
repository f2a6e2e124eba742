#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

namespace ossel {

// The event loop of one thread. Every asynchronous operation of the platform layer
// completes by posting its callback to the loop of the thread that started it.
class RunLoop {
 public:
  using Task = std::function<void()>;
  using TimerId = std::uint64_t;

  // The calling thread's loop (made on first use, bound to that thread's Qt event loop).
  static RunLoop& current();

  // Runs the task later on this loop's thread; safe to call from any thread.
  void post(Task task);
  // Runs the task on this loop's thread after the delay; the id cancels it.
  TimerId postDelayed(std::chrono::milliseconds delay, Task task);
  void cancel(TimerId id);

  // Processes this thread's events until done() is true or the time-out passes;
  // answers done(). For tests and for the few places that must wait.
  bool runUntil(const std::function<bool()>& done,
                std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // Processes the events that are already waiting.
  void runPending();

  RunLoop(const RunLoop&) = delete;
  RunLoop& operator=(const RunLoop&) = delete;
  ~RunLoop();

 private:
  RunLoop();
  struct Impl;
  std::unique_ptr<Impl> _impl;
};

}  // namespace ossel
