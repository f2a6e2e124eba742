/*
 * Pins down the model's starting state and the delivery rules of its broadcasts. broadcastAction()
 * hands an action name, a message and a std::any to the handlers on signal(), in the order they
 * were added, and returns once they have run. Later tests let handlers change the handler list or
 * broadcast again during a delivery, which must not make the signal skip or repeat anyone.
 */
#include <gtest/gtest.h>

#include <any>
#include <string>
#include <vector>

#include "mvc/model/OsselModel.h"

namespace ossel {
namespace {

struct Heard {
  std::string who;
  std::string action;
};

TEST(OsselModel, StartsWithEmptyListsAndNoTutorialSeen) {
  const OsselModel model;
  EXPECT_EQ(model.user(), nullptr);
  EXPECT_TRUE(model.domainList().empty());
  EXPECT_TRUE(model.conceptList()[0].empty());
  EXPECT_TRUE(model.conceptList()[1].empty());
  EXPECT_EQ(model.searchObject(), nullptr);
  EXPECT_EQ(model.tutorialState(), -1);
  EXPECT_EQ(model.workerManager(), nullptr);
  EXPECT_EQ(model.cameraRoll(), nullptr);
  EXPECT_EQ(model.camera(), nullptr);
}

TEST(OsselModel, BroadcastReachesEveryListenerBeforeItReturns) {
  OsselModel model;
  std::vector<std::string> messages;
  int payload = 0;
  model.signal().add([&](const std::string& action, const std::string& message, const std::any& data) {
    // Handlers receive every action and filter for themselves. The check also protects the cast
    // below, which throws when the data is not an int.
    if (action != "searchResult") return;
    messages.push_back(message);
    payload = std::any_cast<int>(data);
  });
  model.signal().add([&](const std::string&, const std::string& message, const std::any&) {
    messages.push_back("second:" + message);
  });
  model.broadcastAction("searchResult", "milk", 3);
  EXPECT_EQ(messages, (std::vector<std::string>{"milk", "second:milk"}));
  EXPECT_EQ(payload, 3);
}

TEST(OsselModel, ActionWithoutDataArrivesEmptyAndUnknownActionsAreIgnored) {
  OsselModel model;
  // Starts as true, so only a handler that really saw empty data can turn it to false.
  bool hadData = true;
  int handled = 0;
  model.signal().add([&](const std::string& action, const std::string&, const std::any& data) {
    if (action != "closeLayer") return;
    ++handled;
    hadData = data.has_value();
  });
  model.broadcastAction("nobodyListens");
  model.broadcastAction("closeLayer");
  EXPECT_EQ(handled, 1);
  EXPECT_FALSE(hadData);
}

TEST(OsselModel, HandlerRemovingItselfDuringBroadcastDoesNotStopTheOthers) {
  OsselModel model;
  std::vector<std::string> heard;
  model.signal().add([&](const std::string&, const std::string&, const std::any&) { heard.push_back("first"); });
  // Declared before the handler, which captures it by reference and reads it when called, after
  // add() has returned the real id. A capture by value would keep the 0.
  ModelSignal::Connection self = 0;
  self = model.signal().add([&](const std::string&, const std::string&, const std::any&) {
    heard.push_back("leaver");
    // Removing the running handler must not shift the list under the delivery loop, or "third"
    // would be skipped. The removal shows in the next round, where "leaver" is missing.
    model.signal().remove(self);
  });
  model.signal().add([&](const std::string&, const std::string&, const std::any&) { heard.push_back("third"); });

  model.broadcastAction("closeLayer");
  EXPECT_EQ(heard, (std::vector<std::string>{"first", "leaver", "third"}));

  heard.clear();
  model.broadcastAction("closeLayer");
  EXPECT_EQ(heard, (std::vector<std::string>{"first", "third"}));
}

TEST(OsselModel, HandlerThatRemovesAndReAddsItselfKeepsListening) {
  OsselModel model;
  int calls = 0;
  ModelSignal::Connection connection = 0;
  // A named std::function, because a lambda cannot refer to itself and this one has to add itself
  // again.
  std::function<void(const std::string&, const std::string&, const std::any&)> handler;
  handler = [&](const std::string&, const std::string&, const std::any&) {
    ++calls;
    model.signal().remove(connection);
    // A handler added during a broadcast has to wait for the next one. If it were reached in the
    // same round it would add itself again without end, so two broadcasts must give exactly 2
    // calls.
    connection = model.signal().add(handler);
  };
  connection = model.signal().add(handler);
  model.broadcastAction("traySelected");
  model.broadcastAction("traySelected");
  EXPECT_EQ(calls, 2);
}

TEST(OsselModel, NestedBroadcastRunsToCompletionBeforeTheOuterOneGoesOn) {
  OsselModel model;
  std::vector<std::string> order;
  model.signal().add([&](const std::string& action, const std::string&, const std::any&) {
    order.push_back("a:" + action);
    // The inner broadcast comes back to this same handler, and the check on the action is what
    // stops the recursion.
    if (action == "outer") model.broadcastAction("inner");
  });
  model.signal().add([&](const std::string& action, const std::string&, const std::any&) {
    order.push_back("b:" + action);
  });
  model.broadcastAction("outer");
  // The second handler hears "inner" before "outer", although "outer" was sent first, because the
  // inner delivery finishes while the first handler is still running.
  EXPECT_EQ(order, (std::vector<std::string>{"a:outer", "a:inner", "b:inner", "b:outer"}));
}

}  // namespace
}  // namespace ossel
