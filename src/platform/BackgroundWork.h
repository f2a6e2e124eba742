#pragma once

#include <functional>
#include <memory>
#include <utility>

#include "platform/RunLoop.h"

namespace ossel {

// Work for the shared pool of background threads: run() does the work there and
// posts its result to the loop of the thread that asked, never calling back from
// inside run() itself.
class BackgroundWork {
 public:
  template <typename Result>
  static void run(std::function<Result()> work, std::function<void(Result)> done) {
    const RunLoop::Handle caller = RunLoop::current().handle();
    start([caller, work = std::move(work), done = std::move(done)] {
      auto result = std::make_shared<Result>(work());
      caller.post([done, result] { done(std::move(*result)); });
    });
  }

 private:
  static void start(std::function<void()> job);
};

}  // namespace ossel
