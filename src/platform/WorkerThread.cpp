#include "platform/WorkerThread.h"

#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <exception>
#include <mutex>

#include "platform/MessageCodec.h"
#include "platform/RunLoop.h"
#include "platform/SharedPixels.h"

namespace ossel {

namespace {

std::atomic<std::chrono::milliseconds::rep> reportDelayMs{500};

// One message on its way: its bytes, and the shared pictures that travel with it by
// reference (see SharedPixels).
struct Envelope {
  Bytes bytes;
  SharedPixels::Attachments pictures;

  static Envelope of(const Value& message) {
    return Envelope{MessageCodec::encode(message), SharedPixels::attachmentsOf(message)};
  }
};

// Hands messages to a receiver one at a time in arrival order, also when the
// receiver waits on its loop and a later message arrives meanwhile: first the bytes,
// which the receiver may take the message from, else the decoded message. The
// pictures of a message can be taken while it is delivered.
class Inbox {
 public:
  template <typename TakeBytes, typename Deliver>
  void receive(Envelope envelope, const TakeBytes& takeBytes, const Deliver& deliver) {
    _waiting.push_back(std::move(envelope));
    if (_delivering) return;
    _delivering = true;
    while (!_waiting.empty()) {
      const Envelope next = std::move(_waiting.front());
      _waiting.pop_front();
      const SharedPixels::Delivery delivery(next.pictures);
      if (takeBytes(next.bytes)) continue;
      // A message that does not decode is dropped; the others still arrive.
      auto message = MessageCodec::decode(next.bytes);
      if (!message) continue;
      deliver(std::move(*message));
    }
    _delivering = false;
  }

 private:
  std::deque<Envelope> _waiting;
  bool _delivering = false;
};

}  // namespace

// Everything of the main side; reached from posted tasks through weak pointers, and
// only on the main thread.
struct MainSide {
  WorkerThread* owner = nullptr;  // null once the WorkerThread is being destroyed
  std::string state = WorkerThread::STATE_NEW;
  std::deque<std::string> pendingStates;
  Inbox inbox;
  WorkerThread::MessageTaker taker;
  WorkerThread::BytesTaker bytesTaker;

  bool takeBytes(const Bytes& bytes) {
    if (owner == nullptr || !bytesTaker || !owner->messageReceived.empty()) return false;
    const WorkerThread::BytesTaker take = bytesTaker;  // the taker may replace it meanwhile
    return take(bytes);
  }

  void deliver(Value message) {
    if (owner == nullptr) return;
    owner->messageReceived.dispatch(message);
    if (owner == nullptr || !taker) return;
    const WorkerThread::MessageTaker take = taker;  // a listener may replace it meanwhile
    take(std::move(message));
  }
};

struct WorkerSide;

// What both threads hold: the two loops and where a message for the worker goes.
struct WorkerLink {
  RunLoop::Handle mainLoop;
  std::weak_ptr<MainSide> main;  // locked only on the main thread
  std::mutex mutex;
  RunLoop::Handle workerLoop;       // set by the worker once its root exists
  WorkerSide* workerSide = nullptr;  // dereferenced only on the worker thread

  // Tells the main side of a change, which it shows the report delay after the change
  // itself, however busy the main thread is when the news reaches it.
  void reportState(const std::string& state) const {
    const auto changedAt = std::chrono::steady_clock::now();
    mainLoop.post([weak = main, state, changedAt] {
      const auto side = weak.lock();
      if (!side) return;
      side->pendingStates.push_back(state);
      const auto passed =
          std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - changedAt);
      const auto remaining = std::max(std::chrono::milliseconds(0), WorkerThread::stateReportDelay() - passed);
      RunLoop::current().postDelayed(remaining, [weak] {
        const auto later = weak.lock();
        if (!later || later->pendingStates.empty()) return;
        later->state = later->pendingStates.front();
        later->pendingStates.pop_front();
        if (later->owner != nullptr) later->owner->stateChanged.dispatch(later->state);
      });
    });
  }
};

// The worker's end: built and destroyed on the worker thread.
struct WorkerSide final : WorkerChannel {
  explicit WorkerSide(std::shared_ptr<WorkerLink> link) : link(std::move(link)) {}

  bool send(const Value& message) override {
    if (!message.is_array() || link->main.expired()) return false;
    return link->mainLoop.post([weak = link->main, envelope = Envelope::of(message)]() mutable {
      const auto side = weak.lock();
      if (!side) return;
      side->inbox.receive(
          std::move(envelope), [&side](const Bytes& bytes) { return side->takeBytes(bytes); },
          [&side](Value decoded) { side->deliver(std::move(decoded)); });
    });
  }

  void receive(Envelope envelope) {
    inbox.receive(std::move(envelope), [](const Bytes&) { return false; }, [this](const Value& message) {
      if (root) root->onMessage(message);
    });
  }

  std::shared_ptr<WorkerLink> link;
  std::unique_ptr<WorkerRoot> root;
  Inbox inbox;
};

class WorkerQThread final : public QThread {
 public:
  WorkerQThread(WorkerThread::RootFactory factory, std::shared_ptr<WorkerLink> link)
      : _factory(std::move(factory)), _link(std::move(link)) {}

 protected:
  void run() override {
    {
      WorkerSide side(_link);
      if (buildRoot(side)) exec();
      side.root.reset();  // on this thread, while its loop still exists
      {
        const std::lock_guard lock(_link->mutex);
        _link->workerLoop = {};
        _link->workerSide = nullptr;
      }
      RunLoop::discardCurrent();  // what is still queued for the root goes with it
    }
    _link->reportState(WorkerThread::STATE_TERMINATED);
  }

 private:
  bool buildRoot(WorkerSide& side) {
    try {
      side.root = _factory ? _factory(side) : nullptr;
    } catch (const std::exception&) {
      side.root.reset();
    }
    if (!side.root) return false;
    {
      const std::lock_guard lock(_link->mutex);
      _link->workerLoop = RunLoop::current().handle();
      _link->workerSide = &side;
    }
    _link->reportState(WorkerThread::STATE_RUNNING);
    return true;
  }

  WorkerThread::RootFactory _factory;
  std::shared_ptr<WorkerLink> _link;
};

struct WorkerThread::Impl {
  std::shared_ptr<MainSide> main = std::make_shared<MainSide>();
  std::shared_ptr<WorkerLink> link = std::make_shared<WorkerLink>();
  RootFactory factory;
  std::unique_ptr<WorkerQThread> thread;
};

WorkerThread::WorkerThread(RootFactory factory) : _impl(std::make_unique<Impl>()) {
  _impl->factory = std::move(factory);
  _impl->main->owner = this;
  _impl->link->mainLoop = RunLoop::current().handle();
  _impl->link->main = _impl->main;
}

WorkerThread::~WorkerThread() {
  // A handler running right now may still hold the main side: it must not reach
  // this object's signals any more.
  _impl->main->owner = nullptr;
  _impl->main.reset();
  stop();
}

void WorkerThread::start() {
  if (_impl->thread) return;
  _impl->thread = std::make_unique<WorkerQThread>(std::move(_impl->factory), _impl->link);
  _impl->thread->start();
}

void WorkerThread::stop() {
  if (!_impl->thread || _impl->thread->isFinished()) return;
  _impl->thread->quit();
  _impl->thread->wait();
}

std::string WorkerThread::state() const { return _impl->main->state; }

bool WorkerThread::send(const Value& message) {
  if (state() != STATE_RUNNING || !message.is_array()) return false;
  const std::lock_guard lock(_impl->link->mutex);
  WorkerSide* side = _impl->link->workerSide;
  if (side == nullptr) return false;
  return _impl->link->workerLoop.post(
      [side, envelope = Envelope::of(message)]() mutable { side->receive(std::move(envelope)); });
}

void WorkerThread::setMessageTaker(MessageTaker taker) { _impl->main->taker = std::move(taker); }

void WorkerThread::setBytesTaker(BytesTaker taker) { _impl->main->bytesTaker = std::move(taker); }

void WorkerThread::setStateReportDelay(std::chrono::milliseconds delay) {
  reportDelayMs = delay.count();
}

std::chrono::milliseconds WorkerThread::stateReportDelay() {
  return std::chrono::milliseconds(reportDelayMs.load());
}

}  // namespace ossel
