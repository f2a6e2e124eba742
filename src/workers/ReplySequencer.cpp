/*
 * Queues one slot per request under its command's name and sends messages from the front of that
 * queue. A slot is shared by its line and its pending reply, so deliver can fill it at any place
 * in the line, while flush sends as far as the answered slots reach.
 */
#include "workers/ReplySequencer.h"

#include "workers/PendingReply.h"

namespace ossel {

ReplySequencer::ReplySequencer(Send send) : _lines(std::make_shared<Lines>(std::move(send))) {}

PendingReply ReplySequencer::open(const std::string& command) {
  return PendingReply(_lines, _lines->open(command));
}

std::size_t ReplySequencer::waiting(const std::string& command) const {
  return _lines->waiting(command);
}

void ReplySequencer::setFailureReason(FailureReason reason) { _lines->setFailureReason(std::move(reason)); }

std::shared_ptr<ReplySequencer::Slot> ReplySequencer::Lines::open(const std::string& command) {
  auto slot = std::make_shared<Slot>(Slot{command, {}, false});
  _lines[command].push_back(slot);
  return slot;
}

void ReplySequencer::Lines::deliver(const std::shared_ptr<Slot>& slot, Value message, bool final) {
  // Progress that comes after the answer is dropped here as well.
  if (slot->answered) return;
  if (final) slot->answered = true;
  slot->held.push_back(std::move(message));
  flush(_lines[slot->command]);
}

// Sends what the front requests hold, and drops each front request once its answer
// has gone out, until one is still under way.
void ReplySequencer::Lines::flush(std::deque<std::shared_ptr<Slot>>& line) {
  while (!line.empty()) {
    const std::shared_ptr<Slot> front = line.front();
    // Messages are taken out and an answered slot is popped before sending, so a _send that calls
    // back into deliver does not meet them twice.
    std::vector<Value> ready;
    ready.swap(front->held);
    if (front->answered) line.pop_front();
    for (const Value& message : ready) _send(message);
    if (!front->answered) return;
  }
}

std::size_t ReplySequencer::Lines::waiting(const std::string& command) const {
  const auto found = _lines.find(command);
  return found == _lines.end() ? 0 : found->second.size();
}

}  // namespace ossel
