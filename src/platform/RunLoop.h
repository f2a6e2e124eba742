#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

namespace ossel {

// The event loop of one thread. Every asynchronous operation of the platform layer
// completes by posting its callback to the loop of the thread that started it.
class RunLoop {
  struct Shared;

 public:
  using Task = std::function<void()>;
  using TimerId = std::uint64_t;

  // A thread-safe way to post to a loop that may end first (a worker thread's):
  // once the loop is gone, posts through the handle are dropped.
  class Handle {
   public:
    Handle() = default;
    bool post(Task task) const;  // false when the loop is gone
    [[nodiscard]] bool isAlive() const;

   private:
    friend class RunLoop;
    explicit Handle(std::shared_ptr<Shared> shared) : _shared(std::move(shared)) {}
    std::shared_ptr<Shared> _shared;
  };

  // The calling thread's loop (made on first use, bound to that thread's Qt event loop).
  static RunLoop& current();

  // Runs the task later on this loop's thread; safe to call from any thread.
  void post(Task task);
  // Runs the task on this loop's thread after the delay; the id cancels it.
  TimerId postDelayed(std::chrono::milliseconds delay, Task task);
  void cancel(TimerId id);
  [[nodiscard]] Handle handle() const;

  // Processes this thread's events until done() is true or the time-out passes;
  // answers done(). For tests and for the few places that must wait.
  bool runUntil(const std::function<bool()>& done,
                std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // Processes the events that are already waiting.
  void runPending();

  // Drops the calling thread's loop and everything still queued on it. Only the end
  // of a thread calls this, once nothing refers to the loop any more.
  static void discardCurrent();

  RunLoop(const RunLoop&) = delete;
  RunLoop& operator=(const RunLoop&) = delete;
  ~RunLoop();

 private:
  RunLoop();
  struct Impl;
  std::unique_ptr<Impl> _impl;
};

}  // namespace ossel
