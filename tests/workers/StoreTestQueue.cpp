/*
 * Drives the store's request queue from outside and checks in which order callbacks run, how many
 * requests wait and what the table holds afterwards. A test issues its requests first and then
 * pumps the thread's RunLoop until a flag, a count or an optional filled in by a callback says the
 * work is over, because answers come from the loop and not from inside the call. The transaction
 * tests nest further requests in a chain's callbacks and set them against a request issued
 * outside. Rows read back through the fixture confirm what was really kept.
 */
#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "StoreTestFixture.h"

namespace ossel::storetest {
namespace {

using StoreQueueTest = StoreFixture;

// The checks before runUntil see the store with its first request under way, those after it see an
// idle store.
TEST_F(StoreQueueTest, SecondRequestStartsOnlyAfterTheFirstCallbackReturned) {
  std::vector<std::string> events;
  store->getAllData([&](MaybeList) {
    events.push_back("first callback");
    // The second request is still waiting: the store stays busy until we return.
    EXPECT_TRUE(store->hasProcess());
    EXPECT_EQ(store->waitingRequests(), 1u);
  });
  EXPECT_TRUE(store->hasProcess());  // the first one started at once
  bool secondDone = false;
  store->getDomainList([&](MaybeList) {
    events.push_back("second callback");
    secondDone = true;
  });
  EXPECT_EQ(store->waitingRequests(), 1u);
  EXPECT_TRUE(events.empty());  // nothing is answered inside the call
  // The callbacks hold references to locals of this test, so the loop has to run until the last
  // one has fired.
  ASSERT_TRUE(RunLoop::current().runUntil([&] { return secondDone; }));
  EXPECT_EQ(events, (std::vector<std::string>{"first callback", "second callback"}));
  EXPECT_FALSE(store->hasProcess());
}

// getDomainList is already waiting when the first callback adds ten inserts, so the expected order
// is "first", "waiting before", then insert 0 to insert 9: 12 entries.
TEST_F(StoreQueueTest, RequestsMadeInACallbackWaitBehindEveryWaitingRequestAndKeepTheirOrder) {
  std::vector<std::string> order;
  std::vector<std::int64_t> ids;
  bool lastDone = false;
  store->getAllData([&](MaybeList) {
    order.push_back("first");
    for (int i = 0; i < 10; ++i) {
      store->addUnit({.domainId = 1, .name = "unit " + std::to_string(i), .type = 2,
                      .parentId = 1, .region = 1},
                     [&, i](std::optional<std::int64_t> id) {
                       order.push_back("insert " + std::to_string(i));
                       // A failed insert is noted as -1, so ids keeps one entry per insert and the
                       // failure shows in the comparisons below.
                       ids.push_back(id.value_or(-1));
                       // Counts on insert 9 being answered last. If it overtook the others, the
                       // loop could stop early and the count of 12 would fail.
                       lastDone = i == 9;
                     });
    }
  });
  store->getDomainList([&](MaybeList) { order.push_back("waiting before"); });
  ASSERT_TRUE(RunLoop::current().runUntil([&] { return lastDone; }));

  // Has to be an ASSERT, as the lines below index order from 0 to 11.
  ASSERT_EQ(order.size(), 12u);
  EXPECT_EQ(order[0], "first");
  EXPECT_EQ(order[1], "waiting before");
  for (int i = 0; i < 10; ++i) EXPECT_EQ(order[2 + i], "insert " + std::to_string(i));
  for (std::size_t i = 1; i < ids.size(); ++i) EXPECT_GT(ids[i], ids[i - 1]);
  const auto rows = allRows();
  ASSERT_TRUE(rows);
  for (std::size_t i = 0; i < rows->size(); ++i) {
    EXPECT_EQ((*rows)[i].id, ids[i]);
    EXPECT_EQ((*rows)[i].name, "unit " + std::to_string(i));
  }
}

// Throws a std::exception and a plain int, because a handler for std::exception alone would let
// the 42 through. The third request is reached only if the queue survives both.
TEST_F(StoreQueueTest, ACallbackThatThrowsDoesNotStallTheQueue) {
  bool nextDone = false;
  store->getAllData([](MaybeList) { throw std::runtime_error("callback broke"); });
  store->getDomainList([](MaybeList) { throw 42; });
  store->getAllData([&](MaybeList) { nextDone = true; });
  ASSERT_TRUE(RunLoop::current().runUntil([&] { return nextDone; }));
  EXPECT_FALSE(store->hasProcess());
  EXPECT_EQ(store->waitingRequests(), 0u);
}

TEST_F(StoreQueueTest, AFailedRawStatementAnswersNullAndTheNextRequestStillStarts) {
  // The outer optional tells whether the callback ran, the inner one whether it was given a list.
  std::optional<MaybeList> failed;
  bool nextDone = false;
  store->actionCommandString("delete from noSuchTable;", [&](MaybeList result) { failed = result; });
  store->getAllData([&](MaybeList) { nextDone = true; });
  ASSERT_TRUE(RunLoop::current().runUntil([&] { return nextDone; }));
  ASSERT_TRUE(failed.has_value());
  EXPECT_FALSE(failed->has_value());

  insert(0, 1, 0, 0, "tray");
  // Without the third argument a statement that succeeds still answers with a value, which sets it
  // apart from the failed delete above.
  const auto plain = await<MaybeList>(
      [&](auto done) { store->actionCommandString("update mainApp set sName='x';", done); });
  EXPECT_TRUE(plain.has_value());
  const auto listed = await<MaybeList>([&](auto done) {
    store->actionCommandString("select * from mainApp;", done, true);
  });
  EXPECT_EQ(namesOf(listed), std::vector<std::string>{"x"});
}

// In these five lookups "nothing found" is an absent result and not an empty list, so callers must
// test it before they dereference it.
TEST_F(StoreQueueTest, EmptyTableAndMissingRowsAnswerNull) {
  EXPECT_FALSE(allRows().has_value());
  EXPECT_FALSE(await<MaybeList>([&](auto done) { store->getDomainList(done); }).has_value());
  EXPECT_FALSE(unit(1).has_value());
  EXPECT_FALSE(await<MaybeList>([&](auto done) {
                 store->getConceptListByLevel(0, 3, 0, done);
               }).has_value());
  EXPECT_FALSE(await<MaybeList>([&](auto done) { store->getConceptChildren(1, true, done); })
                   .has_value());
}

// Deletes the row with the highest id, the case where SQLite's plain row ids would be handed out
// again: after ids 1, 2 and 3 the next row must get 4, not 3.
TEST_F(StoreQueueTest, IdsAscendAndAreNeverReusedAfterADelete) {
  insert(4, 1, 0, 0, "a");
  insert(4, 2, 0, 0, "b");
  const auto third = insert(4, 3, 0, 0, "c");
  EXPECT_TRUE(await<bool>([&](auto done) { store->deleteUnit(third, done); }));
  EXPECT_EQ(insert(4, 3, 0, 0, "d"), third + 1);
}

// True means that the statement ran, not that a row matched: the table is empty here.
TEST_F(StoreQueueTest, UpdatesAndDeletesOfMissingRowsStillSucceed) {
  EXPECT_TRUE(await<bool>([&](auto done) { store->deleteUnit(99, done); }));
  EXPECT_TRUE(await<bool>([&](auto done) { store->updateChildTypes(99, "[1]", done); }));
  EXPECT_TRUE(await<bool>([&](auto done) { store->updateUnit({.id = 99, .name = "n"}, done); }));
}

TEST_F(StoreQueueTest, TheDatabaseIsReadyAgainOnASecondStart) {
  insert(4, 1, 0, 0, "kept");
  // The first store is let go before the file is opened again, so the row can only come from the
  // file.
  store.reset();
  store = openStore(folder.path() / "Ossel.db");
  EXPECT_EQ(namesOf(allRows()), std::vector<std::string>{"kept"});
}

TEST_F(StoreQueueTest, AStoreThatCannotOpenItsFileSignalsSystemFail) {
  std::optional<std::string> outcome;
  // SQLite creates a missing database file but not the missing folders above it, so the open
  // fails.
  WorkerDataManager broken(schemaStatements(), (folder.path() / "missing" / "x" / "Ossel.db").string(),
                           "", "", "", std::make_shared<SqlConnection>());
  // The listener is added after construction, so this relies on the failure being reported later,
  // from the run loop.
  broken.signal().add([&](const std::string& text) { outcome = text; });
  ASSERT_TRUE(RunLoop::current().runUntil([&] { return outcome.has_value(); }));
  EXPECT_EQ(*outcome, WorkerDataManager::SYSTEM_FAIL);
}

// A transaction's chain runs its own requests at once and in order, a request from
// outside waits until it is over, and what it wrote stays only when it commits.
TEST_F(StoreQueueTest, ATransactionHoldsTheQueueAndKeepsItsChangesOnlyWhenItCommits) {
  struct Case {
    const char* name;
    // Also the value expected in finished, which is why the silent stop carries false.
    bool commit;
    bool stopSilently;  // the chain ends without a word
    bool expectKept;
  };
  for (const Case& c : {Case{"commit", true, false, true}, Case{"roll back", false, false, false},
                        Case{"silent stop", false, true, false}}) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> order;
    std::optional<bool> finished;
    // Each case needs its own name, as the row committed by the first case is still in the table
    // during the later ones.
    const std::string name = std::string("in ") + c.name;
    store->runInTransaction(
        [&](const WorkerDataManager::EndTransaction& end) {
          // The nested callbacks run after this function has returned, so they take their own copy
          // of end instead of a reference to the parameter.
          store->addUnit({.domainId = 1, .name = name, .type = 2, .parentId = 1, .region = 1},
                         [&, end](std::optional<std::int64_t> id) {
                           order.push_back("insert");
                           store->getAllData([&, end, id](MaybeList rows) {
                             order.push_back("read inside");
                             EXPECT_TRUE(id.has_value());
                             EXPECT_EQ(namesOf(rows).back(), name);  // its own write is seen
                             if (!c.stopSilently) end(c.commit);
                           });
                         });
        },
        [&](bool committed) {
          order.push_back("finished");
          finished = committed;
        });
    // Issued before the loop runs, so it could slip in between the insert and the read if the
    // transaction did not hold the queue.
    store->getAllData([&](MaybeList) { order.push_back("outside"); });
    ASSERT_TRUE(RunLoop::current().runUntil([&] { return order.size() == 4; }));
    EXPECT_EQ(order, (std::vector<std::string>{"insert", "read inside", "finished", "outside"}));
    // An empty optional differs from false as well, so this also shows that the closing callback
    // ran.
    EXPECT_EQ(finished, c.commit);
    const auto names = namesOf(allRows());
    EXPECT_EQ(std::find(names.begin(), names.end(), name) != names.end(), c.expectKept);
    EXPECT_FALSE(store->hasProcess());
  }
}

// A statement that fails inside the chain rolls everything back, even when the
// chain asks to commit.
TEST_F(StoreQueueTest, AFailedStatementRollsTheTransactionBack) {
  std::optional<bool> finished;
  store->runInTransaction(
      [&](const WorkerDataManager::EndTransaction& end) {
        store->addUnit({.domainId = 1, .name = "kept?", .type = 2, .parentId = 1, .region = 1},
                       [&, end](std::optional<std::int64_t>) {
                         // end(true) is called whatever the delete answered, so the rollback has
                         // to come from the store noticing the failure, not from the chain.
                         store->actionCommandString("delete from noSuchTable;", [end](MaybeList) { end(true); });
                       });
      },
      [&](bool committed) { finished = committed; });
  ASSERT_TRUE(RunLoop::current().runUntil([&] { return finished.has_value(); }));
  EXPECT_FALSE(*finished);
  EXPECT_FALSE(allRows().has_value());
}

}  // namespace
}  // namespace ossel::storetest
