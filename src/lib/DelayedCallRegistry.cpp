/*
 * Keeps delayed calls under names and passes each registration on to the animation clock.
 * Cancelling takes a call off that clock, so its function never runs. Nothing reports back when a
 * call fires, so names and counts tell what is registered, not what is still waiting.
 */
#include "lib/DelayedCallRegistry.h"

#include <utility>

namespace ossel {

DelayedCallRegistry::DelayedCallRegistry(std::shared_ptr<AnimationClock> clock)
    : _clock(std::move(clock)) {}

void DelayedCallRegistry::add(const std::string& name, std::shared_ptr<DelayedCall> call,
                              bool batched) {
  if (!call) return;
  Entry& entry = _entries[name];
  if (batched) {
    // A name that held a single call becomes a batch with that call as its oldest.
    entry.batched = true;
    entry.calls.push_back(call);
  } else {
    // Cancelling comes before the add below; the other way round, registering the same call object
    // again would take it off the clock.
    for (const auto& replaced : entry.calls) cancel(replaced);
    entry.batched = false;
    entry.calls.assign(1, call);
  }
  if (_clock) _clock->add(std::move(call));
}

void DelayedCallRegistry::remove(const std::string& name) {
  const auto found = _entries.find(name);
  if (found == _entries.end()) return;
  Entry& entry = found->second;
  // With a batch of A and B, the first removal cancels A, the second cancels B and the third
  // forgets the name. A call that already fired still takes its turn as the oldest.
  if (entry.batched && !entry.calls.empty()) {
    cancel(entry.calls.front());
    entry.calls.pop_front();
    return;
  }
  for (const auto& call : entry.calls) cancel(call);
  _entries.erase(found);
}

void DelayedCallRegistry::removeBatch(const std::string& name) {
  const auto found = _entries.find(name);
  if (found == _entries.end()) return;
  for (const auto& call : found->second.calls) cancel(call);
  _entries.erase(found);
}

void DelayedCallRegistry::removeAll() {
  auto entries = std::exchange(_entries, {});
  for (const auto& [name, entry] : entries) {
    for (const auto& call : entry.calls) cancel(call);
  }
}

bool DelayedCallRegistry::contains(const std::string& name) const {
  return _entries.contains(name);
}

std::size_t DelayedCallRegistry::count(const std::string& name) const {
  const auto found = _entries.find(name);
  return found == _entries.end() ? 0 : found->second.calls.size();
}

void DelayedCallRegistry::cancel(const std::shared_ptr<DelayedCall>& call) {
  // Taking off a call that already fired has no further effect.
  if (_clock) _clock->remove(call.get());
}

}  // namespace ossel
