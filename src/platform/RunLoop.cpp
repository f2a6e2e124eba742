#include "platform/RunLoop.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QObject>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <limits>
#include <mutex>
#include <unordered_map>

namespace ossel {

namespace {

thread_local std::unique_ptr<RunLoop> currentLoop;

// Wakes a waiting event loop now and then, so runUntil() sees a condition that
// another thread changed without posting anything.
constexpr int WAKE_INTERVAL_MS = 5;

}  // namespace

// What other threads may touch: the receiver, cleared under the lock when the loop ends.
struct RunLoop::Shared {
  std::mutex mutex;
  QObject* receiver = nullptr;

  bool post(Task task) {
    const std::lock_guard lock(mutex);
    if (receiver == nullptr) return false;
    // The task is moved out before it runs, so what it holds is released on the
    // loop's thread and not on whichever thread lets go of the queued call last.
    QMetaObject::invokeMethod(
        receiver,
        [task = std::move(task)]() mutable {
          const Task run = std::move(task);
          run();
        },
        Qt::QueuedConnection);
    return true;
  }
};

struct RunLoop::Impl {
  // Lives in the loop's thread; queued calls and timers are delivered to it there.
  std::unique_ptr<QObject> receiver = std::make_unique<QObject>();
  std::shared_ptr<Shared> shared = std::make_shared<Shared>();
  std::unordered_map<TimerId, QTimer*> timers;  // owned by the receiver
  TimerId nextTimerId = 0;
  // What runUntil() waits with, made on its first call and kept (owned by the receiver):
  // waits are frequent, and making a Qt loop and timer for each one is not free.
  QEventLoop* eventLoop = nullptr;
  QTimer* wake = nullptr;
  int waits = 0;  // runUntil() calls under way, nested ones included

  void beginWait() {
    if (eventLoop == nullptr) {
      eventLoop = new QEventLoop(receiver.get());
      wake = new QTimer(receiver.get());
    }
    if (waits++ == 0) wake->start(WAKE_INTERVAL_MS);
  }

  void endWait() {
    if (--waits == 0) wake->stop();
  }
};

RunLoop::RunLoop() : _impl(std::make_unique<Impl>()) {
  _impl->shared->receiver = _impl->receiver.get();
}

RunLoop::~RunLoop() {
  {
    const std::lock_guard lock(_impl->shared->mutex);
    _impl->shared->receiver = nullptr;
  }
  // The main thread's loop can outlive the application object at exit; its receiver
  // is then left to the end of the process rather than torn down without Qt.
  if (QCoreApplication::instance() == nullptr) static_cast<void>(_impl->receiver.release());
}

RunLoop& RunLoop::current() {
  if (!currentLoop) {
    currentLoop.reset(new RunLoop());
    // The application thread's loop ends with the application object, while Qt can
    // still take its receiver down.
    auto* application = QCoreApplication::instance();
    static bool endsWithApplication = false;
    if (application != nullptr && application->thread() == QThread::currentThread() && !endsWithApplication) {
      endsWithApplication = true;
      qAddPostRoutine([] {
        endsWithApplication = false;
        discardCurrent();
      });
    }
  }
  return *currentLoop;
}

void RunLoop::discardCurrent() { currentLoop.reset(); }

void RunLoop::post(Task task) {
  if (task) _impl->shared->post(std::move(task));
}

RunLoop::Handle RunLoop::handle() const { return Handle(_impl->shared); }

bool RunLoop::Handle::post(Task task) const {
  return _shared && task && _shared->post(std::move(task));
}

bool RunLoop::Handle::isAlive() const {
  if (!_shared) return false;
  const std::lock_guard lock(_shared->mutex);
  return _shared->receiver != nullptr;
}

RunLoop::TimerId RunLoop::postDelayed(std::chrono::milliseconds delay, Task task) {
  const TimerId id = ++_impl->nextTimerId;
  auto* timer = new QTimer(_impl->receiver.get());
  timer->setSingleShot(true);
  timer->setTimerType(Qt::PreciseTimer);
  _impl->timers.emplace(id, timer);
  QObject::connect(timer, &QTimer::timeout, timer, [this, id, task = std::move(task)] {
    const auto found = _impl->timers.find(id);
    if (found == _impl->timers.end()) return;
    found->second->deleteLater();  // not now: the task below belongs to the timer
    _impl->timers.erase(found);
    task();
  });
  const auto clamped = std::clamp<std::chrono::milliseconds::rep>(
      delay.count(), 0, std::numeric_limits<int>::max());
  timer->start(static_cast<int>(clamped));
  return id;
}

void RunLoop::cancel(TimerId id) {
  const auto found = _impl->timers.find(id);
  if (found == _impl->timers.end()) return;
  found->second->stop();
  found->second->deleteLater();
  _impl->timers.erase(found);
}

bool RunLoop::runUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  if (done()) return true;
  struct WaitScope {
    explicit WaitScope(Impl& impl) : impl(impl) { impl.beginWait(); }
    ~WaitScope() { impl.endWait(); }
    WaitScope(const WaitScope&) = delete;
    WaitScope& operator=(const WaitScope&) = delete;
    Impl& impl;
  };
  const WaitScope scope(*_impl);
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() >= timeout.count()) return false;
    _impl->eventLoop->processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  }
  return true;
}

void RunLoop::runPending() {
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

}  // namespace ossel
