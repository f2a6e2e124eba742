/*
 * Builds the messages for one request and hands them to its line through a ticket that all copies
 * of the reply share. Final and progress messages take the same path and differ in the flag given
 * to deliver, which decides whether the slot is closed. The ticket's destructor runs with the last
 * copy and closes a slot that is still open.
 */
#include "workers/PendingReply.h"

namespace ossel {

// Not copyable, because the destructor of a short-lived copy would answer the shared slot too
// early.
struct PendingReply::Ticket {
  Ticket(std::weak_ptr<ReplySequencer::Lines> lines, std::shared_ptr<ReplySequencer::Slot> slot)
      : lines(std::move(lines)), slot(std::move(slot)) {}
  Ticket(const Ticket&) = delete;
  Ticket& operator=(const Ticket&) = delete;

  std::weak_ptr<ReplySequencer::Lines> lines;
  std::shared_ptr<ReplySequencer::Slot> slot;

  void deliver(Value message, bool final) const {
    // The lock keeps the lines alive for the length of the call; once they are gone, the message
    // is dropped.
    if (const auto alive = lines.lock()) alive->deliver(slot, std::move(message), final);
  }

  ~Ticket() {
    if (!slot->answered) deliver(Value::array({slot->command, nullptr}), true);
  }
};

namespace {

Value messageOf(std::initializer_list<const char*> head, std::vector<Value> values) {
  Value message = Value::array();
  // For the name "load" and the values 1 and 2 the message is ["load", 1, 2].
  auto& elements = message.get_ref<Value::array_t&>();
  elements.reserve(head.size() + values.size());
  for (const char* part : head) elements.emplace_back(part);
  for (Value& value : values) elements.push_back(std::move(value));
  return message;
}

}  // namespace

PendingReply::PendingReply(std::weak_ptr<ReplySequencer::Lines> lines,
                           std::shared_ptr<ReplySequencer::Slot> slot)
    : _ticket(std::make_shared<Ticket>(std::move(lines), std::move(slot))) {}

const std::string& PendingReply::command() const { return _ticket->slot->command; }

bool PendingReply::answered() const { return _ticket->slot->answered; }

void PendingReply::answer(Value value) const {
  std::vector<Value> values;
  values.push_back(std::move(value));
  answerValues(std::move(values));
}

void PendingReply::answerValues(std::vector<Value> values) const {
  _ticket->deliver(messageOf({command().c_str()}, std::move(values)), true);
}

void PendingReply::fail() const {
  if (answered()) return;
  const auto lines = _ticket->lines.lock();
  const std::string reason = lines ? lines->failureReason() : std::string();
  // Without a reason the message is [name, null], otherwise [name, null, reason].
  if (reason.empty()) return answer(nullptr);
  answerValues({nullptr, reason});
}

void PendingReply::progress(Value value) const {
  std::vector<Value> values;
  values.push_back(std::move(value));
  progressValues(std::move(values));
}

void PendingReply::progressValues(std::vector<Value> values) const {
  _ticket->deliver(
      messageOf({ReplySequencer::PROGRESS_MARKER, command().c_str()}, std::move(values)), false);
}

}  // namespace ossel
