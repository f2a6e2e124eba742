#include "workers/PendingReply.h"

namespace ossel {

struct PendingReply::Ticket {
  Ticket(std::weak_ptr<ReplySequencer::Lines> lines, std::shared_ptr<ReplySequencer::Slot> slot)
      : lines(std::move(lines)), slot(std::move(slot)) {}
  Ticket(const Ticket&) = delete;
  Ticket& operator=(const Ticket&) = delete;

  std::weak_ptr<ReplySequencer::Lines> lines;
  std::shared_ptr<ReplySequencer::Slot> slot;

  void deliver(Value message, bool final) const {
    if (const auto alive = lines.lock()) alive->deliver(slot, std::move(message), final);
  }

  ~Ticket() {
    if (!slot->answered) deliver(Value::array({slot->command, nullptr}), true);
  }
};

namespace {

Value messageOf(std::initializer_list<Value> head, const std::vector<Value>& values) {
  Value message = Value::array();
  for (const Value& part : head) message.push_back(part);
  for (const Value& value : values) message.push_back(value);
  return message;
}

}  // namespace

PendingReply::PendingReply(std::weak_ptr<ReplySequencer::Lines> lines,
                           std::shared_ptr<ReplySequencer::Slot> slot)
    : _ticket(std::make_shared<Ticket>(std::move(lines), std::move(slot))) {}

const std::string& PendingReply::command() const { return _ticket->slot->command; }

bool PendingReply::answered() const { return _ticket->slot->answered; }

void PendingReply::answer(const Value& value) const { answerValues({value}); }

void PendingReply::answerValues(const std::vector<Value>& values) const {
  _ticket->deliver(messageOf({command()}, values), true);
}

void PendingReply::fail() const {
  if (!answered()) answer(nullptr);
}

void PendingReply::progress(const Value& value) const { progressValues({value}); }

void PendingReply::progressValues(const std::vector<Value>& values) const {
  _ticket->deliver(messageOf({ReplySequencer::PROGRESS_MARKER, command()}, values), false);
}

}  // namespace ossel
