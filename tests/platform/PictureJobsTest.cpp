/*
 * Runs small jobs through PictureJobs and checks how they are queued, timed out and answered. A
 * job does its work in the first function and reports through the one it is given; the answer
 * comes to the last function while the test spins its RunLoop, as an empty optional when the job
 * took too long. The counts of running and waiting jobs are read through static calls, so they are
 * not tied to one test, and the first test waits for its jobs to be gone before it ends.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <vector>

#include "platform/PictureJobs.h"
#include "platform/RunLoop.h"

namespace ossel {
namespace {

using namespace std::chrono_literals;

// A gate the jobs wait at until the test opens it.
struct Gate {
  std::promise<void> open;
  // Must stay below open, from which it is initialised. Copies of a shared_future let several jobs
  // wait for the one promise.
  std::shared_future<void> opened = open.get_future().share();
};

TEST(PictureJobsTest, AtMostTwoRunAtOnceAndTheOthersFollowInTurn) {
  Gate gate;
  std::vector<int> answers;
  for (int i = 0; i < 4; ++i) {
    PictureJobs::run<int>(
        [opened = gate.opened, i](const PictureJobs::Progress&) {
          opened.wait();
          return i;
        },
        10s, {}, [&answers](std::optional<int> answer) { answers.push_back(answer.value_or(-1)); });
  }
  // The condition never holds, so this simply spins the loop for 50 ms and gives the jobs time to
  // start.
  RunLoop::current().runUntil([] { return false; }, 50ms);
  EXPECT_EQ(PictureJobs::running(), 2);
  EXPECT_EQ(PictureJobs::waiting(), 2);
  EXPECT_TRUE(answers.empty());
  gate.open.set_value();
  ASSERT_TRUE(RunLoop::current().runUntil([&] { return answers.size() == 4; }));
  // The jobs are let go together and may finish in any order, so only the set of answers is
  // checked.
  std::sort(answers.begin(), answers.end());
  EXPECT_EQ(answers, (std::vector<int>{0, 1, 2, 3}));
  EXPECT_TRUE(RunLoop::current().runUntil([] { return PictureJobs::running() == 0; }));
}

TEST(PictureJobsTest, AJobThatNeverEndsIsAnsweredWithNothingAndGivesUpItsTurn) {
  // Shared with the jobs because their threads can still be waiting at the gate after the test has
  // moved on or returned.
  auto stuck = std::make_shared<Gate>();
  std::vector<std::optional<int>> answers;
  const auto record = [&answers](std::optional<int> answer) { answers.push_back(answer); };
  for (int i = 0; i < 2; ++i) {
    PictureJobs::run<int>(
        [stuck](const PictureJobs::Progress&) {
          stuck->opened.wait();
          return 1;
        },
        100ms, {}, record);
  }
  PictureJobs::run<int>([](const PictureJobs::Progress&) { return 7; }, 10s, {}, record);
  const auto started = std::chrono::steady_clock::now();
  ASSERT_TRUE(RunLoop::current().runUntil([&] { return answers.size() == 3; }, 5s));
  // The two stuck jobs time out side by side after about 100 ms and make room for the third, far
  // sooner than that job's own limit of 10 s.
  EXPECT_LT(std::chrono::steady_clock::now() - started, 2s);
  EXPECT_EQ(answers[0], std::nullopt);
  EXPECT_EQ(answers[1], std::nullopt);
  EXPECT_EQ(answers[2], 7) << "the job after them ran";
  // The stuck threads end later on their own; their answers were already given.
  stuck->open.set_value();
  RunLoop::current().runUntil([] { return false; }, 50ms);
  EXPECT_EQ(answers.size(), 3u);
}

TEST(PictureJobsTest, ProgressComesBeforeTheAnswerAndNeverAfterIt) {
  std::vector<double> reports;
  std::optional<int> answer;
  // Notes how many reports had come at the moment of the answer; the final count alone would not
  // show which came first.
  std::size_t reportsAtAnswer = 0;
  PictureJobs::run<int>(
      [](const PictureJobs::Progress& report) {
        report(0.25);
        report(0.5);
        return 3;
      },
      10s, [&reports](double ratio) { reports.push_back(ratio); },
      [&](std::optional<int> value) {
        answer = value;
        reportsAtAnswer = reports.size();
      });
  ASSERT_TRUE(RunLoop::current().runUntil([&] { return answer.has_value(); }));
  EXPECT_EQ(*answer, 3);
  EXPECT_EQ(reports, (std::vector<double>{0.25, 0.5}));
  EXPECT_EQ(reportsAtAnswer, 2u);
}

}  // namespace
}  // namespace ossel
