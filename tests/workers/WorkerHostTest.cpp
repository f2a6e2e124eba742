/*
 * Checks the worker's side of the conversation by calling OsselWorker::onMessage directly and
 * reading what it sends from a RecordingChannel. The fixture opens a store in a temporary folder,
 * and its helpers build on each other: post sends, next waits for messages not yet handed out,
 * query joins the two for a data action, and stored decodes the record that comes back. Since next
 * hands out messages strictly in arrival order, a test must take the answers to its own posts
 * before it calls query or stored. The last tests use a ReplySequencer without a worker, to fix
 * the order in which replies of one name leave.
 */
#include <string>
#include <vector>

#include "RecordingChannel.h"
#include "StoreTestFixture.h"
#include "platform/MessageCodec.h"
#include "support/UnitRecords.h"
#include "workers/OsselWorker.h"
#include "workers/ReplySequencer.h"

namespace ossel::storetest {
namespace {

Value payloadOf(const vODataObject& record) { return MessageCodec::toByteArray(record.toValue()); }

// A failed decoding is recorded with EXPECT, since ASSERT cannot be used in a function that
// returns a value. The caller then goes on with null instead of reading an empty optional.
Value readPayload(const Value& byteArray) {
  const auto value = MessageCodec::fromByteArray(byteArray);
  EXPECT_TRUE(value.has_value());
  return value.value_or(Value());
}

vODataObject recordOf(const Value& byteArray) {
  return vODataObject::fromValue(readPayload(byteArray));
}

class WorkerHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& store = worker.createDataManager(schemaStatements(), (folder.path() / "Ossel.db").string(),
                                           folder.path().string(), "Ossel_Master_Test",
                                           folder.path().string());
    std::optional<std::string> outcome;
    // Connected before the loop is turned, so the outcome of the opening is not missed. The
    // optional keeps "no signal yet" apart from a signal with an unwelcome text, and the two
    // asserts below report these cases separately.
    store.signal().add([&outcome](const std::string& text) { outcome = text; });
    ASSERT_TRUE(RunLoop::current().runUntil([&] { return outcome.has_value(); }));
    ASSERT_EQ(*outcome, WorkerDataManager::SYSTEM_SUCCESS);
  }

  void post(const Value& message) {
    // The trip through the codec means the worker sees only what an encoded message can carry, not
    // the test's own Value.
    worker.onMessage(*MessageCodec::decode(MessageCodec::encode(message)));
  }

  // Waits for the next count messages and hands them out.
  std::vector<Value> next(std::size_t count = 1) {
    // Counts from the start of the recording: with 2 messages taken and a count of 2, it waits for
    // 4 in total and hands out those at index 2 and 3.
    const std::size_t wanted = taken + count;
    EXPECT_TRUE(RunLoop::current().runUntil([&] { return channel.messages.size() >= wanted; }))
        << "only " << channel.messages.size() - taken << " of " << count << " messages";
    // After a timeout fewer messages exist than wanted. The minimum keeps the range inside the
    // vector, so the batch is shorter than asked for, and callers that index into it depend on the
    // full count.
    std::vector<Value> batch(channel.messages.begin() + static_cast<std::ptrdiff_t>(taken),
                             channel.messages.begin() +
                                 static_cast<std::ptrdiff_t>(std::min(wanted, channel.messages.size())));
    // Moves on only past messages that really arrived, so one that comes late is handed out by the
    // following call.
    taken = std::min(wanted, channel.messages.size());
    return batch;
  }

  // One data action, answered: the values after the name.
  Value query(const std::string& action, const Value& payload = Value()) {
    // Without a payload the message has two elements, not a third one that is null.
    post(payload.is_null() ? Value::array({"dataQuery", action})
                           : Value::array({"dataQuery", action, payload}));
    const auto reply = next();
    // The timeout has already been recorded as a failure by next; returning here keeps reply[0]
    // from being read in an empty batch.
    if (reply.empty()) return Value();
    EXPECT_EQ(reply[0][0], "dataQuery");
    return reply[0].size() > 1 ? reply[0][1] : Value();
  }

  // Despite the name it serves updates as well: any action that takes a record and answers with
  // one fits. The result is the record as the worker returned it, including its id.
  vODataObject stored(const vODataObject& record, const char* action = "addUnit") {
    return recordOf(query(action, payloadOf(record)));
  }

  // The order of these members matters. The worker is built from a reference to the channel and
  // keeps its database in the folder, so both are declared before it and destroyed after it.
  TemporaryFolder folder;
  RecordingChannel channel;
  OsselWorker worker{channel};
  // Number of recorded messages already handed out by next; it never exceeds the size of the
  // recording.
  std::size_t taken = 0;
};

TEST_F(WorkerHostTest, BackToBackRequestsOfOneNameAreAnsweredInRequestOrder) {
  // The tray list finishes before the new tray's re-read, yet its answer goes second.
  post(Value::array({"dataQuery", "addTray", payloadOf(test::unitRecord(0, 3, 0, 0, "Groceries"))}));
  // Asks for the domain the tray was just sent to, before that tray has been answered. The single
  // record in the second reply shows that the list already includes it.
  post(Value::array({"dataQuery", "requestTrayList",
                     MessageCodec::toByteArray({{"layerLevel", 0}, {"domainId", 3}, {"typeId", 0}})}));
  const auto replies = next(2);
  ASSERT_EQ(replies.size(), 2u);
  const vODataObject tray = recordOf(replies[0][1]);
  EXPECT_EQ(tray.name, "Groceries");
  EXPECT_GT(tray.id, 0);
  ASSERT_TRUE(replies[1][1].is_array());  // a plain array, not a byte array
  ASSERT_EQ(replies[1][1].size(), 1u);
  EXPECT_EQ(vODataObject::fromValue(replies[1][1][0]), tray);
}

TEST_F(WorkerHostTest, AddTrayStoresEnabledWithoutPicturesOrChildTypes) {
  vODataObject tray = test::unitRecord(0, 2, 0, 0, "Kitchen");
  // Disabled state, path, pictures and child types are all set to something the add must replace,
  // while name, price and domain must come through as given.
  tray.isEnabled = false;
  tray.path = "/elsewhere";
  tray.price = 4.5;
  tray.pixieObject = std::make_shared<PixieObject>(PixieObject{{"s"}, {"l"}, {"m"}});
  *tray.childTypes = Value::array({1, 2});
  const vODataObject saved = stored(tray, "addTray");
  EXPECT_TRUE(saved.isEnabled);
  EXPECT_EQ(saved.path, "");
  EXPECT_EQ(saved.pixieObject, nullptr);
  EXPECT_EQ(*saved.childTypes, Value::array());
  EXPECT_EQ(saved.name, "Kitchen");
  EXPECT_DOUBLE_EQ(saved.price, 4.5);
  EXPECT_EQ(saved.domainId, 2);
}

TEST_F(WorkerHostTest, AddUnitStoresItsPicturesAndAnUpdateLeavesDomainParentAndPath) {
  const vODataObject tray = stored(test::unitRecord(0, 2, 0, 0, "Kitchen"), "addTray");
  vODataObject photos = test::unitRecord(3, 2, tray.id, tray.id, "Kitchen");
  photos.isEnabled = true;
  photos.path = "/kept/path";
  photos.pixieObject = std::make_shared<PixieObject>();
  const vODataObject saved = stored(photos);
  ASSERT_NE(saved.pixieObject, nullptr);  // empty lists read back as empty lists
  EXPECT_TRUE(saved.pixieObject->maxPictureURL.empty());

  vODataObject change = saved;
  change.name = "renamed";
  change.domainId = 9;
  change.parentId = 999;
  change.path = "/moved";
  // Null is a real change here: the stored pictures are removed. The new domain, parent and path,
  // sent in the same record, are passed over.
  change.pixieObject = nullptr;
  *change.childTypes = Value::array({2});
  const vODataObject updated = stored(change, "requestUpdateUnit");
  EXPECT_EQ(updated.id, saved.id);
  EXPECT_EQ(updated.name, "renamed");
  EXPECT_EQ(updated.domainId, 2);
  EXPECT_EQ(updated.parentId, tray.id);
  EXPECT_EQ(updated.path, "/kept/path");
  EXPECT_EQ(updated.pixieObject, nullptr);
  EXPECT_EQ(*updated.childTypes, Value::array({2}));

  vODataObject types = tray;
  *types.childTypes = Value::array({3});
  EXPECT_EQ(*stored(types, "requestUpdateChildType").childTypes, Value::array({3}));
}

TEST_F(WorkerHostTest, NullCasesOfTheDataActions) {
  EXPECT_TRUE(query("allData").is_null());  // empty tree
  EXPECT_TRUE(query("requestDomainList").is_null());
  EXPECT_TRUE(
      query("requestTrayList", MessageCodec::toByteArray({{"layerLevel", 0}, {"domainId", 4}, {"typeId", 0}}))
          .is_null());
  const vODataObject tray = stored(test::unitRecord(0, 4, 0, 0, "Tray"), "addTray");
  // A tray without any children answers null, not an object with two empty lists.
  EXPECT_TRUE(query("childrenSubTrays", payloadOf(tray)).is_null());

  vODataObject gone = tray;
  // An id that no row has. Both update actions answer null for it instead of a record.
  gone.id = 12345;
  EXPECT_TRUE(query("requestUpdateUnit", payloadOf(gone)).is_null());
  EXPECT_TRUE(query("requestUpdateChildType", payloadOf(gone)).is_null());
  EXPECT_TRUE(query("addUnit", "not a byte array").is_null());
  EXPECT_TRUE(query("noSuchAction").is_null());

  post(Value::array({"search", "nothing like it"}));
  // The whole message is compared: a search without hits still answers under its name, with null
  // as the value.
  EXPECT_EQ(next()[0], Value::array({"search", nullptr}));
  post(Value::array({"getParentList", payloadOf(tray)}));  // a top-level tray has no parent row
  EXPECT_EQ(next()[0], Value::array({"getParentList", nullptr}));
}

TEST_F(WorkerHostTest, ChildrenOfATraySplitIntoSubTraysAndItems) {
  const vODataObject tray = stored(test::unitRecord(0, 1, 0, 0, "Tray"), "addTray");
  const vODataObject jot = stored(test::unitRecord(1, 1, tray.id, tray.id, "jot"));
  const vODataObject snippet = stored(test::unitRecord(2, 1, tray.id, tray.id, "snippet"));
  Value children = readPayload(query("childrenSubTrays", payloadOf(tray)));
  // Once there is at least one child, the answer is an object with both lists, and the kind that
  // is absent is an empty array.
  EXPECT_EQ(children["subTabs"], Value::array());
  ASSERT_EQ(children["childOfTab"].size(), 2u);
  EXPECT_EQ(vODataObject::fromValue(children["childOfTab"][0]).id, jot.id);
  EXPECT_EQ(vODataObject::fromValue(children["childOfTab"][1]).id, snippet.id);

  // Units built with 0 as the first argument count as sub-trays, those with 1 or 2 as items.
  // Adding this one must fill "subTabs" and leave the two items where they are.
  const vODataObject sub = stored(test::unitRecord(0, 1, tray.id, tray.id, "sub"), "addTray");
  children = readPayload(query("childrenSubTrays", payloadOf(tray)));
  ASSERT_EQ(children["subTabs"].size(), 1u);
  EXPECT_EQ(vODataObject::fromValue(children["subTabs"][0]).id, sub.id);
  EXPECT_EQ(children["childOfTab"].size(), 2u);

  post(Value::array({"getParentList", payloadOf(jot)}));
  // Despite the plural sound of the command, the answer is one record: the parent itself.
  EXPECT_EQ(recordOf(next()[0][1]).id, tray.id);
}

TEST_F(WorkerHostTest, DeletingATrayAnswersSuccessAndTakesItsSubtree) {
  const vODataObject tray = stored(test::unitRecord(0, 1, 0, 0, "Tray"), "addTray");
  const vODataObject sub = stored(test::unitRecord(0, 1, tray.id, tray.id, "sub"), "addTray");
  // Lies under sub and not directly under the tray, so its absence at the end shows that the
  // delete goes deeper than one level.
  stored(test::unitRecord(2, 1, sub.id, tray.id, "in sub"));
  const vODataObject other = stored(test::unitRecord(0, 1, 0, 0, "Other"), "addTray");
  const vODataObject kept = stored(test::unitRecord(1, 1, other.id, other.id, "kept"));
  const vODataObject sibling = stored(test::unitRecord(2, 1, other.id, other.id, "sibling"));

  // Deletes a single item first; "kept", its neighbour under the same tray, must survive. The
  // answer is the plain string, not a byte array.
  EXPECT_EQ(query("requestDeleteUnit", payloadOf(sibling)), "success");
  EXPECT_EQ(query("requestDeleteUnit", payloadOf(tray)), "success");
  // A request sent after the answer sees none of the tray's descendants.
  const Value rows = readPayload(query("allData"));
  std::vector<std::string> names;
  for (const Value& row : rows) names.push_back(row["name"].get<std::string>());
  // The order is part of the check: rows come back as they were added, and the next line relies on
  // "kept" being at index 1.
  EXPECT_EQ(names, (std::vector<std::string>{"Other", "kept"}));
  EXPECT_EQ(vODataObject::fromValue(rows[1]).id, kept.id);
}

// The search bar takes the first hit alone, so that is all the answer holds, however
// many rows match.
TEST_F(WorkerHostTest, SearchAnswersTheMatchWithTheLowestId) {
  // Added first to a fresh store, so it has the lowest id. Its capital H against the keyword
  // "home" also shows that case does not matter for a match.
  stored(test::unitRecord(0, 1, 0, 0, "Home tray"), "addTray");
  stored(test::unitRecord(2, 1, 1, 1, "home made"));
  stored(test::unitRecord(2, 1, 1, 1, "at home"));
  post(Value::array({"search", "home"}));
  const Value answer = readPayload(next()[0][1]);
  EXPECT_EQ(answer["result"], "success");
  ASSERT_EQ(answer["list"].size(), 1u);
  EXPECT_EQ(answer["list"][0]["name"], "Home tray");
  EXPECT_EQ(answer["list"][0]["$alias"], "voDataObject");
}

TEST_F(WorkerHostTest, EveryRequestIsAnsweredOnceEvenWhenItCannotRun) {
  // Five messages go in and four answers are due. Each of the four carries the name of its request
  // followed by null, so the caller's waiting entry can be found and released.
  post(Value::array({"noSuchCommand", 1, 2}));
  post(Value::array({"search"}));                // the keyword is missing
  post(Value::array({"dataQuery"}));             // no action
  post(Value::array({"getParentList", 42}));     // not a byte array
  post(Value("not a message"));                  // no name to answer: dropped
  EXPECT_EQ(next(4), (std::vector<Value>{Value::array({"noSuchCommand", nullptr}),
                                          Value::array({"search", nullptr}),
                                          Value::array({"dataQuery", nullptr}),
                                          Value::array({"getParentList", nullptr})}));
  // Waiting for four messages ends as soon as the fourth is there. Running what is still pending
  // gives a wrongly sent fifth the chance to appear before the count is checked.
  RunLoop::current().runPending();
  EXPECT_EQ(channel.messages.size(), 4u);
}

TEST(WorkerHostWithoutStore, DataCommandsBeforeTheStoreExistAnswerNull) {
  RecordingChannel channel;
  OsselWorker worker(channel);
  // No loop is turned in this test, so these null answers must already have been sent when
  // onMessage returns.
  worker.onMessage(Value::array({"dataQuery", "allData"}));
  worker.onMessage(Value::array({"search", "x"}));
  EXPECT_EQ(channel.messages, (std::vector<Value>{Value::array({"dataQuery", nullptr}),
                                                   Value::array({"search", nullptr})}));
}

TEST(ReplySequencerTest, RepliesOfOneNameLeaveInRequestOrderWithTheirProgress) {
  std::vector<Value> sent;
  ReplySequencer sequencer([&sent](const Value& message) { sent.push_back(message); });
  // Each open takes a place in the queue of its name: first and second share one, other has its
  // own.
  const PendingReply first = sequencer.open("dataQuery");
  const PendingReply second = sequencer.open("dataQuery");
  const PendingReply other = sequencer.open("search");

  // Second finishes while first is still open, so both its progress and its answer are held back.
  second.progress("Deleting Jots...");
  second.answer("success");
  other.answer(nullptr);  // another name does not wait
  EXPECT_EQ(sent, std::vector<Value>{Value::array({"search", nullptr})});

  first.progress("step");
  // The list is spread out after the name, giving ["dataQuery", 1, 2], whereas answer adds a
  // single value. With first answered, the messages held for second follow, its progress before
  // its answer.
  first.answerValues({1, 2});
  // A request is answered once; this further answer changes nothing and must not take the place of
  // second's.
  first.answer("ignored: answered already");
  EXPECT_EQ(sent, (std::vector<Value>{Value::array({"search", nullptr}),
                                       Value::array({"type:progress", "dataQuery", "step"}),
                                       Value::array({"dataQuery", 1, 2}),
                                       Value::array({"type:progress", "dataQuery", "Deleting Jots..."}),
                                       Value::array({"dataQuery", "success"})}));
  EXPECT_EQ(sequencer.waiting("dataQuery"), 0u);
}

TEST(ReplySequencerTest, ARequestWhoseWorkIsDroppedIsAnsweredNull) {
  std::vector<Value> sent;
  ReplySequencer sequencer([&sent](const Value& message) { sent.push_back(message); });
  // Held in an optional so that the test can destroy it, still unanswered, at a moment of its
  // choosing.
  std::optional<PendingReply> dropped = sequencer.open("dataQuery");
  const PendingReply later = sequencer.open("dataQuery");
  later.answer("later");
  // Destroying the unanswered reply sends null in its place, and that releases "later", which was
  // waiting behind it. Without this, one lost request would hold up those of the same name that
  // follow.
  dropped.reset();
  EXPECT_EQ(sent, (std::vector<Value>{Value::array({"dataQuery", nullptr}),
                                       Value::array({"dataQuery", "later"})}));
}

}  // namespace
}  // namespace ossel::storetest
