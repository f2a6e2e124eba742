#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/Value.h"

namespace ossel {

class PendingReply;

// Keeps the answers of one command name in the order the requests arrived. The main
// side hands a reply to the oldest request of its name, so a reply (or progress
// report) that is ready while an older request of the same name is under way is
// held and sent right after that request's answer.
class ReplySequencer {
 public:
  static constexpr const char* PROGRESS_MARKER = "type:progress";
  using Send = std::function<void(const Value& message)>;

  explicit ReplySequencer(Send send);

  ReplySequencer(const ReplySequencer&) = delete;
  ReplySequencer& operator=(const ReplySequencer&) = delete;

  // Takes the next place in the line of the command's name.
  [[nodiscard]] PendingReply open(const std::string& command);
  // Requests of the name whose answer has not gone out yet.
  [[nodiscard]] std::size_t waiting(const std::string& command) const;
  // What a failed answer says after its null (an empty text for nothing), asked at
  // each failure.
  using FailureReason = std::function<std::string()>;
  void setFailureReason(FailureReason reason);

  // One request's place in the line of its name.
  struct Slot {
    std::string command;
    std::vector<Value> held;  // messages ready before the slot reached the front
    bool answered = false;
  };

  // The lines of every name; the pending replies refer to it weakly, so a reply
  // that outlives the worker goes nowhere.
  class Lines {
   public:
    explicit Lines(Send send) : _send(std::move(send)) {}
    std::shared_ptr<Slot> open(const std::string& command);
    void deliver(const std::shared_ptr<Slot>& slot, Value message, bool final);
    [[nodiscard]] std::size_t waiting(const std::string& command) const;
    [[nodiscard]] std::string failureReason() const { return _failureReason ? _failureReason() : std::string(); }
    void setFailureReason(FailureReason reason) { _failureReason = std::move(reason); }

   private:
    void flush(std::deque<std::shared_ptr<Slot>>& line);
    Send _send;
    FailureReason _failureReason;
    std::unordered_map<std::string, std::deque<std::shared_ptr<Slot>>> _lines;
  };

 private:
  std::shared_ptr<Lines> _lines;
};

}  // namespace ossel
