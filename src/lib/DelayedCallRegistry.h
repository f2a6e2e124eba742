#pragma once

#include <cstddef>
#include <deque>
#include <map>
#include <memory>
#include <string>

#include "lib/AnimationClock.h"
#include "lib/DelayedCall.h"

namespace ossel {

// Delayed calls registered under names by which they can be cancelled. A name holds
// either one call or a batch (a list, oldest first). Firing does not touch the
// registry: a fired call stays under its name until the name is deleted.
class DelayedCallRegistry {
 public:
  explicit DelayedCallRegistry(std::shared_ptr<AnimationClock> clock);

  // Registers the call under the name and puts it on the clock. A single call takes the
  // name's place and cancels what the name held before (a call that already ran is left
  // alone), so a cancel by name always reaches the live call. A batched call joins the
  // name's list.
  void add(const std::string& name, std::shared_ptr<DelayedCall> call, bool batched);

  // A single call: cancels it and forgets the name. A batch: cancels its oldest call
  // and keeps the name; once the list is empty, forgets the name.
  void remove(const std::string& name);
  // Cancels every call under the name and forgets the name.
  void removeBatch(const std::string& name);
  // Cancels every registered call and forgets every name.
  void removeAll();

  [[nodiscard]] bool contains(const std::string& name) const;
  // The number of calls registered under the name (0 when it has no entry).
  [[nodiscard]] std::size_t count(const std::string& name) const;

 private:
  struct Entry {
    bool batched = false;
    std::deque<std::shared_ptr<DelayedCall>> calls;
  };

  void cancel(const std::shared_ptr<DelayedCall>& call);

  std::shared_ptr<AnimationClock> _clock;
  std::map<std::string, Entry> _entries;
};

}  // namespace ossel
