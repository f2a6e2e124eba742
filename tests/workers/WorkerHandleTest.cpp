/*
 * Drives a WorkerManager from the requesting side, first against a root that echoes whatever
 * messages a request lists, then against a real OsselWorker with an opened store. The echoing root
 * lets a test choose which replies and progress messages come back, in which order and under which
 * name, and so pin down which waiting entry takes each one. Tests start the handle, send their
 * requests, and then turn the current RunLoop until the expected results are in. Handlers write
 * into locals of the test, which are compared after that.
 */
#include <chrono>
#include <string>
#include <vector>

#include "StoreTestFixture.h"
#include "platform/MessageCodec.h"
#include "platform/WorkerThread.h"
#include "support/UnitRecords.h"
#include "workers/OsselWorker.h"
#include "workers/WorkerManager.h"

namespace ossel::storetest {
namespace {

using namespace std::chrono_literals;

// A worker root that sends back, in order, the messages listed in each request:
// ["script", message, message, ...].
class ScriptedRoot : public WorkerRoot {
 public:
  explicit ScriptedRoot(WorkerChannel& channel) : _channel(channel) {}
  void onMessage(const Value& message) override {
    // Index 0 holds the command name, so the messages to echo start at 1. A request made of its
    // name alone gets no reply, and its entries stay waiting.
    for (std::size_t i = 1; i < message.size(); ++i) _channel.send(message[i]);
  }

 private:
  WorkerChannel& _channel;
};

class WorkerHandleTest : public ::testing::Test {
 protected:
  // The delay is a static setting of WorkerThread, shared by every test in the process. The old
  // value is kept here and put back in TearDown, or later tests would run with 30 ms too.
  void SetUp() override {
    previousDelay = WorkerThread::stateReportDelay();
    WorkerThread::setStateReportDelay(30ms);
  }
  void TearDown() override { WorkerThread::setStateReportDelay(previousDelay); }

  // A failed ASSERT leaves only this helper, not the test that called it. Such a test goes on with
  // a handle that is not running, and its next command then returns false.
  static void startAndWait(WorkerManager& handle) {
    handle.start();
    ASSERT_TRUE(RunLoop::current().runUntil([&] { return handle.isRunning(); }));
  }

  std::chrono::milliseconds previousDelay{};
};

// The log is captured by reference and must live as long as the handler can run; the label is
// copied, because callers pass temporaries. An entry is the label, a blank and the dumped values,
// such as: A result ["r1"].
WorkerManager::Handler record(std::vector<std::string>& log, const std::string& label) {
  return [&log, label](const Value& values) { log.push_back(label + " " + values.dump()); };
}

WorkerThread::RootFactory scripted() {
  return [](WorkerChannel& channel) { return std::make_unique<ScriptedRoot>(channel); };
}

TEST_F(WorkerHandleTest, NothingIsSentOrRegisteredWhileTheWorkerIsNotRunning) {
  WorkerManager handle(scripted());
  std::vector<std::string> log;
  EXPECT_EQ(handle.state(), WorkerThread::STATE_NEW);
  // The refusal is told by the return value alone: no entry is kept for later, so both counts stay
  // 0 and starting the worker afterwards does not revive the request.
  EXPECT_FALSE(handle.command("script", record(log, "progress"), record(log, "result"),
                              Value::array({"script", "answer"})));
  EXPECT_EQ(handle.waitingResults("script"), 0u);
  EXPECT_EQ(handle.waitingProgress("script"), 0u);
  startAndWait(handle);
  // The condition is never true, so the loop turns for the whole 50 ms and a late reply has time
  // to show up in the log.
  RunLoop::current().runUntil([] { return false; }, 50ms);
  EXPECT_TRUE(log.empty());  // the early request never reached the worker
}

TEST_F(WorkerHandleTest, RepliesGoToTheOldestEntryOfTheirNameAndStrayOnesAreDropped) {
  WorkerManager handle(scripted());
  startAndWait(handle);
  std::vector<std::string> log;
  // Starts at a value the check below cannot accept, so the test also fails if the first result
  // handler never runs.
  std::size_t progressLeftAtFirstReply = 99;
  // This script holds no result named "script": "p1" goes to A's progress handler and the two
  // "elsewhere" messages find no entry. A's result entry is therefore still waiting when the
  // second request's replies arrive.
  ASSERT_TRUE(handle.command("script", record(log, "A progress"),
                             [&](const Value& values) {
                               log.push_back("A result " + values.dump());
                               progressLeftAtFirstReply = handle.waitingProgress("script");
                             },
                             Value::array({"type:progress", "script", "p1"}),
                             Value::array({"type:progress", "elsewhere", "stray"}),
                             Value::array({"elsewhere", "stray"})));
  // Sent before the loop turns, so two entries wait under "script". Here r1 answers A, the older
  // one, and takes A's progress entry along; p2 then reaches B, r2 answers B, and r3 finds nobody
  // left.
  ASSERT_TRUE(handle.command("script", record(log, "B progress"), record(log, "B result"),
                             Value::array({"script", "r1"}),
                             Value::array({"type:progress", "script", "p2"}),
                             Value::array({"script", "r2"}), Value::array({"script", "r3"})));
  ASSERT_TRUE(RunLoop::current().runUntil([&] { return log.size() == 4; }));
  // The fourth log entry comes before r3 is due. Without this extra time, a wrongly delivered r3
  // would go unnoticed.
  RunLoop::current().runUntil([] { return false; }, 50ms);
  EXPECT_EQ(log, (std::vector<std::string>{R"(A progress ["p1"])", R"(A result ["r1"])",
                                           R"(B progress ["p2"])", R"(B result ["r2"])"}));
  EXPECT_EQ(progressLeftAtFirstReply, 1u);  // one progress entry went with the reply
  EXPECT_EQ(handle.waitingResults("script"), 0u);
  EXPECT_EQ(handle.waitingProgress("script"), 0u);
}

TEST_F(WorkerHandleTest, ARequestThatCannotBeSentWithdrawsItsEntries) {
  WorkerManager handle(scripted());
  startAndWait(handle);
  std::vector<std::string> log;
  // No messages are listed, so the worker echoes nothing and this request is still waiting when
  // the handle is stopped.
  ASSERT_TRUE(handle.command("script", record(log, "progress"), record(log, "waiting")));
  handle.stop();
  ASSERT_TRUE(handle.isRunning());  // the main side learns of the end later
  // The handle still reads as running, so its state does not give the refusal away. The counts of
  // 1 below show that just the new entries were withdrawn and the earlier request kept its own.
  EXPECT_FALSE(handle.command("script", record(log, "progress"), record(log, "lost")));
  EXPECT_EQ(handle.waitingResults("script"), 1u);
  EXPECT_EQ(handle.waitingProgress("script"), 1u);

  std::vector<std::string> states;
  handle.workerState.add([&](const std::string& state) { states.push_back(state); });
  ASSERT_TRUE(RunLoop::current().runUntil([&] { return !states.empty(); }));
  EXPECT_EQ(states.back(), WorkerThread::STATE_TERMINATED);
  // Terminated: the waiting entries are gone and their handlers never run.
  EXPECT_EQ(handle.waitingResults("script"), 0u);
  EXPECT_EQ(handle.waitingProgress("script"), 0u);
  EXPECT_TRUE(log.empty());
}

// The real command host behind the handle, its store opened before the first request.
WorkerThread::RootFactory hostOver(const std::filesystem::path& folder) {
  // The folder is captured by value because the factory runs after hostOver has returned.
  return [folder](WorkerChannel& channel) {
    auto host = std::make_unique<OsselWorker>(channel);
    auto& store = host->createDataManager(schemaStatements(), (folder / "Ossel.db").string(),
                                          folder.string(), "Ossel_Master_Test", folder.string());
    bool ready = false;
    store.signal().add([&ready](const std::string&) { ready = true; });
    // Turns the loop until the store has signalled, so the host is handed over after its opening
    // has ended. Any text sets the flag: this waits for an outcome, not for a success.
    RunLoop::current().runUntil([&ready] { return ready; });
    return host;
  };
}

TEST_F(WorkerHandleTest, AddTrayAndTrayListSentBackToBackReachTheirOwnHandlers) {
  TemporaryFolder folder;
  WorkerManager handle(hostOver(folder.path()));
  startAndWait(handle);
  const vODataObject tray = test::unitRecord(0, 6, 0, 0, "Trip");

  std::optional<Value> added;
  std::optional<Value> listed;
  const auto ignore = [](const Value&) {};
  ASSERT_TRUE(handle.command("dataQuery", ignore, [&](const Value& values) { added = values; },
                             "addTray", MessageCodec::toByteArray(tray.toValue())));
  // Both requests carry the name "dataQuery" and the second leaves before the first is answered.
  // Only the order of the replies tells their handlers apart.
  ASSERT_TRUE(handle.command(
      "dataQuery", ignore, [&](const Value& values) { listed = values; }, "requestTrayList",
      MessageCodec::toByteArray({{"layerLevel", 0}, {"domainId", 6}, {"typeId", 0}})));
  ASSERT_TRUE(RunLoop::current().runUntil([&] { return added && listed; }));

  // The two answers differ in form: addTray gives a byte array that must be decoded, the tray list
  // a plain array of records.
  const auto stored = MessageCodec::fromByteArray(added->at(0));
  ASSERT_TRUE(stored.has_value());
  const vODataObject saved = vODataObject::fromValue(*stored);
  EXPECT_EQ(saved.name, "Trip");
  ASSERT_TRUE(listed->at(0).is_array());
  ASSERT_EQ(listed->at(0).size(), 1u);
  EXPECT_EQ(vODataObject::fromValue(listed->at(0)[0]).id, saved.id);
  handle.stop();
}

// A command for units gets its records whether the answer is read from its bytes (a
// list of records) or decoded (anything else), in the order the requests were made,
// with the other commands of its name between them.
TEST_F(WorkerHandleTest, ACommandForUnitsGetsTheRecordsOfEveryShapeOfAnswer) {
  WorkerManager handle(scripted());
  startAndWait(handle);
  const vODataObject tray = test::unitRecord(0, 6, 0, 0, "Trip");
  std::vector<std::optional<WorkerManager::Units>> answers;
  std::vector<std::string> log;
  const auto keep = [&answers](std::optional<WorkerManager::Units> units) { answers.push_back(std::move(units)); };
  const auto ignore = [](const Value&) {};
  // The second record has a field named "unknown", which must not keep its id from being read.
  const Value list = Value::array({tray.toValue(), Value{{"id", 4}, {"unknown", Value{{"a", 1}}}}});
  ASSERT_TRUE(handle.commandForUnits("script", ignore, keep, Value::array({"script", list})));
  ASSERT_TRUE(handle.command("script", ignore, record(log, "plain"), Value::array({"script", list})));
  ASSERT_TRUE(handle.commandForUnits("script", ignore, keep, Value::array({"script", nullptr})));
  ASSERT_TRUE(handle.commandForUnits("script", ignore, keep, Value::array({"script", Value::array({5})})));
  // Counts the three unit answers only. The plain reply belongs to the second of the four
  // requests, so it has been logged by the time the last unit answer is in.
  ASSERT_TRUE(RunLoop::current().runUntil([&] { return answers.size() == 3; }));

  ASSERT_TRUE(answers[0].has_value());
  ASSERT_EQ(answers[0]->size(), 2u);
  EXPECT_EQ(*answers[0]->front(), tray);
  EXPECT_EQ(answers[0]->back()->id, 4);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log.front(), "plain " + Value::array({list}).dump());
  // A null answer gives an empty optional, which a caller can tell from a list without records.
  EXPECT_FALSE(answers[1].has_value());
  ASSERT_TRUE(answers[2].has_value());
  ASSERT_EQ(answers[2]->size(), 1u);
  // The element 5 is not an object, yet it is not skipped: it becomes a default record, and the
  // list keeps its length of 1.
  EXPECT_EQ(*answers[2]->front(), vODataObject());
  EXPECT_EQ(handle.waitingResults("script"), 0u);
  EXPECT_EQ(handle.waitingProgress("script"), 0u);
  handle.stop();
}

}  // namespace
}  // namespace ossel::storetest
