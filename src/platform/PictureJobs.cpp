#include "platform/PictureJobs.h"

#include <atomic>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

namespace ossel {
namespace {

// One job: settled once, by its end or by its time limit, whichever comes first.
struct Job {
  std::function<void(const PictureJobs::Progress&)> work;
  std::chrono::milliseconds timeLimit{0};
  RunLoop::Handle caller;
  PictureJobs::Progress progress;
  std::function<void(bool)> done;
  std::atomic<bool> settled = false;
  bool answered = false;  // on the caller's loop: no progress after the answer
};

// The turns of every job of the process. Shared by the threads of the jobs, so it
// stays as long as any of them runs.
class Turns : public std::enable_shared_from_this<Turns> {
 public:
  void submit(std::shared_ptr<Job> job) {
    {
      const std::lock_guard lock(_mutex);
      if (_running >= PictureJobs::MAX_AT_ONCE) {
        _waiting.push_back(std::move(job));
        return;
      }
      ++_running;
    }
    launch(std::move(job));
  }

  int running() {
    const std::lock_guard lock(_mutex);
    return _running;
  }
  int waiting() {
    const std::lock_guard lock(_mutex);
    return static_cast<int>(_waiting.size());
  }

 private:
  void launch(std::shared_ptr<Job> job) {
    const auto self = shared_from_this();
    // The time limit runs from the start of the job, on the loop that asked.
    job->caller.post([self, job] {
      RunLoop::current().postDelayed(job->timeLimit, [self, job] { self->settle(job, false); });
    });
    try {
      std::thread([self, job] {
        const PictureJobs::Progress report = [job](double ratio) {
          if (job->settled) return;
          job->caller.post([job, ratio] {
            if (!job->answered && job->progress) job->progress(ratio);
          });
        };
        job->work(report);
        self->settle(job, true);
      }).detach();
    } catch (const std::system_error&) {
      settle(job, false);  // no thread to be had: answered like a job out of time
    }
  }

  void settle(const std::shared_ptr<Job>& job, bool finished) {
    if (job->settled.exchange(true)) return;
    job->caller.post([job, finished] {
      job->answered = true;
      job->done(finished);
      // What the job holds goes with its answer, also while its thread still runs.
      job->done = nullptr;
      job->progress = nullptr;
    });
    std::shared_ptr<Job> next;
    {
      const std::lock_guard lock(_mutex);
      if (_waiting.empty()) {
        --_running;
      } else {
        next = std::move(_waiting.front());
        _waiting.pop_front();
      }
    }
    if (next) launch(std::move(next));
  }

  std::mutex _mutex;
  int _running = 0;
  std::deque<std::shared_ptr<Job>> _waiting;
};

std::shared_ptr<Turns> turns() {
  static const std::shared_ptr<Turns> shared = std::make_shared<Turns>();
  return shared;
}

}  // namespace

void PictureJobs::start(Work work, std::chrono::milliseconds timeLimit, Progress progress, Done done) {
  auto job = std::make_shared<Job>();
  job->work = std::move(work);
  job->timeLimit = timeLimit;
  job->caller = RunLoop::current().handle();
  job->progress = std::move(progress);
  job->done = std::move(done);
  turns()->submit(std::move(job));
}

int PictureJobs::running() { return turns()->running(); }

int PictureJobs::waiting() { return turns()->waiting(); }

}  // namespace ossel
