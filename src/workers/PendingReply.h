#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/Value.h"
#include "workers/ReplySequencer.h"

namespace ossel {

// The one answer a worker request owes. Copies share it: the first answer is sent
// and later ones are ignored, and when the last copy goes away unanswered (its work
// was dropped or failed on the way) the request is answered with null, so no
// request is ever left without an answer.
class PendingReply {
 public:
  [[nodiscard]] const std::string& command() const;
  [[nodiscard]] bool answered() const;

  // The reply: the command's name followed by the value (or the values).
  void answer(Value value) const;
  void answerValues(std::vector<Value> values) const;
  // Answers null unless the request is answered already; the lines' failure reason,
  // when there is one, follows the null.
  void fail() const;
  // A progress report: "type:progress", the command's name, then the values.
  void progress(Value value) const;
  void progressValues(std::vector<Value> values) const;

 private:
  friend class ReplySequencer;
  struct Ticket;
  PendingReply(std::weak_ptr<ReplySequencer::Lines> lines,
               std::shared_ptr<ReplySequencer::Slot> slot);
  std::shared_ptr<Ticket> _ticket;
};

}  // namespace ossel
