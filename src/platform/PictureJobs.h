#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "platform/RunLoop.h"

namespace ossel {

// Picture decoding in the background, for the whole process: at most MAX_AT_ONCE
// jobs run at a time (each may hold a picture's worth of memory), the others wait
// their turn in the order they came. A job that has not ended within its time limit
// is answered with nothing and gives up its turn; its thread, which may wait on a
// file that never answers, is left to end on its own, and neither the loop that
// asked nor the exit of the process waits for it.
//
// Progress and the answer are posted to the loop of the thread that asked; progress
// goes only until the answer has gone.
class PictureJobs {
 public:
  static constexpr int MAX_AT_ONCE = 2;

  using Progress = std::function<void(double ratio)>;

  // `work` runs on a background thread and may report progress through the function
  // it is given.
  template <typename Result>
  static void run(std::function<Result(const Progress& report)> work, std::chrono::milliseconds timeLimit,
                  Progress progress, std::function<void(std::optional<Result>)> done) {
    auto answer = std::make_shared<std::optional<Result>>();
    start(
        [work = std::move(work), answer](const Progress& report) { *answer = work(report); }, timeLimit,
        std::move(progress), [answer, done = std::move(done)](bool finished) {
          done(finished ? std::move(*answer) : std::nullopt);
        });
  }

  // Jobs running or waiting now.
  [[nodiscard]] static int running();
  [[nodiscard]] static int waiting();

 private:
  using Work = std::function<void(const Progress& report)>;
  using Done = std::function<void(bool finished)>;
  static void start(Work work, std::chrono::milliseconds timeLimit, Progress progress, Done done);
};

}  // namespace ossel
