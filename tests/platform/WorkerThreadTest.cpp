/*
 * Runs WorkerThread with small roots and checks its messages, shared pictures, states and
 * lifetime. A factory builds the root on the worker thread, the root receives messages there and
 * answers through its WorkerChannel, and the answers reach messageReceived while the main thread
 * spins its RunLoop. send is refused until the state "running" has been reported, which happens
 * only after a delay, so the tests wait for that state before they send. The delay is a static
 * setting, and the fixture shortens it for each test and puts 500 ms back afterwards.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/RunLoop.h"
#include "platform/SharedPixels.h"
#include "platform/WorkerThread.h"

namespace ossel {
namespace {

using namespace std::chrono_literals;

// Answers every message with ["echo", ...message, thread-check]; on "wait" it spins
// its own loop first, so a later message arrives while this one is being handled.
class EchoRoot final : public WorkerRoot {
 public:
  EchoRoot(WorkerChannel& channel, std::thread::id mainThread)
      : _channel(channel), _mainThread(mainThread) {}

  void onMessage(const Value& message) override {
    // True only when a message is delivered from the loop spun below, while the one before is
    // still being handled. "overlap" then reaches the test in place of an echo.
    if (_busy) {
      _channel.send(Value::array({"overlap"}));
      return;
    }
    _busy = true;
    if (message.at(0) == "wait") RunLoop::current().runUntil([] { return false; }, 20ms);
    Value reply = Value::array({"echo"});
    for (const auto& part : message) reply.push_back(part);
    // The last element tells whether the message was handled away from the main thread.
    reply.push_back(std::this_thread::get_id() != _mainThread);
    _channel.send(reply);
    _busy = false;
  }

 private:
  WorkerChannel& _channel;
  std::thread::id _mainThread;
  bool _busy = false;
};

// Sends back the shared picture of a message, as it came, and what it saw of it.
class PictureRoot final : public WorkerRoot {
 public:
  explicit PictureRoot(WorkerChannel& channel) : _channel(channel) {}

  void onMessage(const Value& message) override {
    // Empty when the message carries no usable picture. Otherwise the handle keeps the pixels
    // alive until this method returns.
    const auto picture = SharedPixels::fromMessageValue(message.at(1));
    if (!picture) {
      _channel.send(Value::array({"no picture"}));
      return;
    }
    // The address travels as a number so that the main thread can compare it with its own. The
    // reply also reads the second pixel, so the picture needs at least two.
    const auto address = reinterpret_cast<std::uintptr_t>(picture->words());
    _channel.send(Value::array({"picture", picture->toMessageValue(), address, picture->words()[1]}));
  }

 private:
  WorkerChannel& _channel;
};

class WorkerThreadTest : public ::testing::Test {
 protected:
  void SetUp() override { WorkerThread::setStateReportDelay(30ms); }
  void TearDown() override { WorkerThread::setStateReportDelay(500ms); }

  static WorkerThread::RootFactory echoFactory() {
    // Taken here, on the thread that calls echoFactory; inside the lambda it would be the worker's
    // own id.
    const auto mainThread = std::this_thread::get_id();
    return [mainThread](WorkerChannel& channel) {
      return std::make_unique<EchoRoot>(channel, mainThread);
    };
  }
};

TEST_F(WorkerThreadTest, MessagesRoundTripInOrderOneAtATime) {
  WorkerThread worker(echoFactory());
  std::vector<Value> replies;
  worker.messageReceived.add([&](const Value& message) { replies.push_back(message); });
  worker.start();
  ASSERT_TRUE(RunLoop::current().runUntil([&] { return worker.state() == "running"; }));

  // Keeps the root inside its handler for 20 ms, time in which the 20 messages after it can
  // arrive.
  ASSERT_TRUE(worker.send(Value::array({"wait", 0})));
  for (int i = 1; i <= 20; ++i) {
    ASSERT_TRUE(worker.send(Value::array({"n", i, Value{{"bytes", Value::binary(Bytes{1, 2})}}})));
  }
  ASSERT_TRUE(RunLoop::current().runUntil([&] { return replies.size() == 21; }));
  EXPECT_EQ(replies[0], Value::array({"echo", "wait", 0, true}));
  for (int i = 1; i <= 20; ++i) {
    const Value& reply = replies[static_cast<std::size_t>(i)];
    EXPECT_EQ(reply[0], "echo");  // never "overlap"
    // The reply is "echo", the three parts of the message, then the thread check, so the number
    // sent is at index 2.
    EXPECT_EQ(reply[2], i);
    EXPECT_EQ(reply[3]["bytes"], Value::binary(Bytes{1, 2}));
    EXPECT_EQ(reply[4], true);  // handled on the worker thread
  }
}

TEST_F(WorkerThreadTest, SharedPicturesTravelByReferenceAndAreHeldOnlyWhileSomeoneNeedsThem) {
  WorkerThread worker([](WorkerChannel& channel) { return std::make_unique<PictureRoot>(channel); });
  std::vector<Value> replies;
  std::optional<SharedPixels> returned;
  worker.messageReceived.add([&](const Value& message) {
    replies.push_back(message);
    // The value is turned into a handle inside the handler because it stands for the picture only
    // during the delivery.
    if (message.size() > 1) returned = SharedPixels::fromMessageValue(message[1]);
  });
  worker.start();
  ASSERT_TRUE(RunLoop::current().runUntil([&] { return worker.state() == "running"; }));

  std::weak_ptr<const void> sent;
  const std::uint32_t* words = nullptr;
  {
    const auto picture = SharedPixels::of(2, 1, SharedPixels::Alpha::Straight, {0xFF000000, 0xFF123456});
    ASSERT_TRUE(picture);
    // A weak_ptr shows when the last holder lets go without being a holder itself.
    sent = picture->keepAlive();
    words = picture->words();
    // The local handle ends with this block, so from here on the message alone must keep the
    // pixels alive on their way.
    ASSERT_TRUE(worker.send(Value::array({"picture", picture->toMessageValue()})));
  }
  // A picture whose message cannot be sent stays nowhere.
  std::weak_ptr<const void> unsent;
  {
    const auto picture = SharedPixels::of(1, 1, SharedPixels::Alpha::Straight, {0});
    unsent = picture->keepAlive();
    // The message is built but never sent. Once the block ends, nothing may still hold the pixels.
    const Value message = Value::array({"picture", picture->toMessageValue()});
  }
  EXPECT_TRUE(unsent.expired());
  ASSERT_TRUE(RunLoop::current().runUntil([&] { return replies.size() == 1; }));
  ASSERT_TRUE(returned);
  EXPECT_EQ(returned->words(), words) << "the same pixels came back, not a copy";
  EXPECT_EQ(replies[0][2], reinterpret_cast<std::uintptr_t>(words)) << "the worker saw them where they lie";
  EXPECT_EQ(replies[0][3], 0xFF123456u);
  EXPECT_FALSE(SharedPixels::fromMessageValue(replies[0][1])) << "kept values stand for nothing after the delivery";
  // Drops the main thread's own handle; otherwise the wait below could not succeed.
  returned.reset();
  // The worker lets go of its handle as its message handler returns, which may come
  // a moment after its reply has arrived here.
  EXPECT_TRUE(RunLoop::current().runUntil([&] { return sent.expired(); }, 2s))
      << "nothing but the two sides held the picture";
}

TEST_F(WorkerThreadTest, StateIsReportedAfterTheDelayAndSendNeedsARunningWorker) {
  std::vector<std::string> states;
  // Written on the worker thread and read on the main one, hence atomic.
  std::atomic<bool> rootBuilt = false;
  WorkerThread worker([&](WorkerChannel& channel) {
    rootBuilt = true;
    return std::make_unique<EchoRoot>(channel, std::thread::id());
  });
  worker.stateChanged.add([&](const std::string& state) { states.push_back(state); });
  EXPECT_EQ(worker.state(), "new");
  EXPECT_FALSE(worker.send(Value::array({"too early"})));

  // Longer than the fixture's 30 ms, so that the 50 ms wait below ends well before the report is
  // due.
  WorkerThread::setStateReportDelay(400ms);
  worker.start();
  ASSERT_TRUE(RunLoop::current().runUntil([&] { return rootBuilt.load(); }));
  RunLoop::current().runUntil([] { return false; }, 50ms);
  EXPECT_EQ(worker.state(), "new");  // the root exists, but the report waits
  EXPECT_FALSE(worker.send(Value::array({"still early"})));
  ASSERT_TRUE(RunLoop::current().runUntil([&] { return worker.state() == "running"; }));
  EXPECT_TRUE(worker.send(Value::array({"now"})));
  // A message has to be an array, even when the worker is running.
  EXPECT_FALSE(worker.send(Value("not an array")));

  worker.stop();
  ASSERT_TRUE(RunLoop::current().runUntil([&] { return worker.state() == "terminated"; }));
  // Each change is reported once, and "new" is only the starting state, not a change.
  EXPECT_EQ(states, (std::vector<std::string>{"running", "terminated"}));
  EXPECT_FALSE(worker.send(Value::array({"too late"})));
}

// The delay is counted from the change itself: a main thread that is busy when the
// worker starts running does not push the report further back.
TEST_F(WorkerThreadTest, TheReportDelayCountsFromTheChangeNotFromABusyMainThread) {
  WorkerThread::setStateReportDelay(300ms);
  std::atomic<bool> rootBuilt = false;
  WorkerThread worker([&](WorkerChannel& channel) {
    rootBuilt = true;
    return std::make_unique<EchoRoot>(channel, std::thread::id());
  });
  const auto started = std::chrono::steady_clock::now();
  worker.start();
  while (!rootBuilt) std::this_thread::sleep_for(1ms);
  // With about 250 ms used up here, the report is due some 50 ms later. Counted from the end of
  // this sleep it would come at about 550 ms, which the 500 ms bound rules out.
  std::this_thread::sleep_for(250ms);  // the main thread is busy drawing, say
  ASSERT_TRUE(RunLoop::current().runUntil([&] { return worker.state() == "running"; }, 2s));
  const auto took = std::chrono::steady_clock::now() - started;
  EXPECT_LT(took, 500ms) << "the 300 ms would have started only after the 250 ms";
  EXPECT_GE(took, 300ms);
  worker.stop();
}

TEST_F(WorkerThreadTest, RootIsBuiltAndDestroyedOnTheWorkerThread) {
  // Notes in its destructor which thread it ran on. The flag is a reference to a local of the
  // test, because the probe itself is gone by the time it is checked.
  struct Probe final : WorkerRoot {
    explicit Probe(std::atomic<bool>& destroyedOnWorker, std::thread::id mainThread)
        : _destroyedOnWorker(destroyedOnWorker), _mainThread(mainThread) {}
    ~Probe() override { _destroyedOnWorker = std::this_thread::get_id() != _mainThread; }
    void onMessage(const Value&) override {}
    std::atomic<bool>& _destroyedOnWorker;
    std::thread::id _mainThread;
  };
  // Both flags are declared outside the block, so they outlive the worker that writes them.
  std::atomic<bool> builtOnWorker = false;
  std::atomic<bool> destroyedOnWorker = false;
  const auto mainThread = std::this_thread::get_id();
  {
    WorkerThread worker([&](WorkerChannel&) {
      builtOnWorker = std::this_thread::get_id() != mainThread;
      return std::make_unique<Probe>(destroyedOnWorker, mainThread);
    });
    worker.start();
    ASSERT_TRUE(RunLoop::current().runUntil([&] { return worker.state() == "running"; }));
    // The worker is destroyed right after this. Its destructor must have seen the root destroyed
    // before it returns, as the flag is checked without any further wait.
    for (int i = 0; i < 50; ++i) worker.send(Value::array({i}));  // some still queued at the end
  }
  EXPECT_TRUE(builtOnWorker);
  EXPECT_TRUE(destroyedOnWorker);
}

TEST_F(WorkerThreadTest, AWorkerWithoutARootTerminates) {
  // A factory may return null; the worker then has nothing to run and must end up as "terminated"
  // without a call to stop.
  WorkerThread worker([](WorkerChannel&) { return std::unique_ptr<WorkerRoot>(); });
  worker.start();
  ASSERT_TRUE(RunLoop::current().runUntil([&] { return worker.state() == "terminated"; }));
}

}  // namespace
}  // namespace ossel
