/*
 * Checks what Signal does when handlers add or remove handlers during a dispatch.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/Signal.h"

namespace ossel {
namespace {

TEST(SignalTest, HandlerRemovingItselfDoesNotStopTheOthers) {
  Signal<int> signal;
  std::vector<std::string> calls;
  // Declared first so that the handler can capture its own id by reference.
  Signal<int>::Connection first = 0;
  first = signal.add([&](int) { calls.push_back("first"); signal.remove(first); });
  signal.add([&](int) { calls.push_back("second"); });
  signal.dispatch(1);
  signal.dispatch(2);
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "second", "second"}));
}

TEST(SignalTest, AddOnceFiresOnceAndHandlersAddedDuringDispatchWaitForTheNext) {
  Signal<> signal;
  int once = 0;
  int late = 0;
  // The first dispatch runs only this handler; the one it adds has its turn in the second, when
  // this one is already gone.
  signal.addOnce([&] { ++once; signal.add([&] { ++late; }); });
  signal.dispatch();
  EXPECT_EQ(late, 0);
  signal.dispatch();
  EXPECT_EQ(once, 1);
  EXPECT_EQ(late, 1);
}

TEST(SignalTest, HandlerRemovedByAnEarlierOneIsNotCalled) {
  Signal<> signal;
  int second = 0;
  Signal<>::Connection secondId = 0;
  signal.add([&] { signal.remove(secondId); });
  // Filled in before the dispatch, so the earlier handler removes this one just ahead of its turn.
  secondId = signal.add([&] { ++second; });
  signal.dispatch();
  EXPECT_EQ(second, 0);
  signal.removeAll();
  EXPECT_TRUE(signal.empty());
}

}  // namespace
}  // namespace ossel
