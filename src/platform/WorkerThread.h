#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "platform/Signal.h"
#include "platform/Value.h"

namespace ossel {

// The worker side's way back to the main thread.
class WorkerChannel {
 public:
  virtual ~WorkerChannel() = default;
  // Sends one message (an array) to the main thread; false when it cannot be sent.
  virtual bool send(const Value& message) = 0;
};

// The root object of the worker thread: built on that thread, fed one message at a time.
class WorkerRoot {
 public:
  virtual ~WorkerRoot() = default;
  virtual void onMessage(const Value& message) = 0;
};

// A background thread with its own run loop and one message channel each way. The
// threads share no objects: every message is encoded to bytes on one side and
// decoded on the other. The one exception are pictures a message carries as
// SharedPixels: immutable, they travel with it by reference.
class WorkerThread {
 public:
  static constexpr const char* STATE_NEW = "new";
  static constexpr const char* STATE_RUNNING = "running";
  static constexpr const char* STATE_TERMINATED = "terminated";

  using RootFactory = std::function<std::unique_ptr<WorkerRoot>(WorkerChannel&)>;

  explicit WorkerThread(RootFactory factory);
  ~WorkerThread();  // stops the thread and destroys the root on its own thread

  void start();
  // Ends the worker's loop, destroys the root on its thread and waits for the thread;
  // the main side learns of "terminated" after the report delay. The destructor stops too.
  void stop();
  // The state as the main side knows it: it learns of a change stateReportDelay() later.
  [[nodiscard]] std::string state() const;
  // Sends one message (an array) to the worker; false when it cannot be sent.
  bool send(const Value& message);

  Signal<const std::string&> stateChanged;  // on the main thread
  Signal<const Value&> messageReceived;     // on the main thread, in the order sent

  // The one owner of each message once messageReceived's listeners have heard it:
  // it gets the decoded message to keep or take apart, so nothing is copied.
  using MessageTaker = std::function<void(Value message)>;
  void setMessageTaker(MessageTaker taker);
  // Sees the bytes of each message before they are decoded, while messageReceived has
  // no listeners, and may take the message straight from them (answering true): it is
  // then not decoded, and the message taker does not get it.
  using BytesTaker = std::function<bool(const Bytes& bytes)>;
  void setBytesTaker(BytesTaker taker);

  static void setStateReportDelay(std::chrono::milliseconds delay);  // 500 ms by default
  static std::chrono::milliseconds stateReportDelay();

  WorkerThread(const WorkerThread&) = delete;
  WorkerThread& operator=(const WorkerThread&) = delete;

 private:
  struct Impl;
  std::unique_ptr<Impl> _impl;
};

}  // namespace ossel
