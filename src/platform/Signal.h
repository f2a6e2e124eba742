#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace ossel {

// A typed list of callbacks. Dispatch works on a snapshot of the list taken when it
// starts, so a handler that adds or removes handlers does not upset the others: a
// handler removed during a dispatch is not called afterwards, one added is called
// from the next dispatch on.
template <typename... Args>
class Signal {
 public:
  using Handler = std::function<void(Args...)>;
  using Connection = std::uint64_t;

  Connection add(Handler handler) { return insert(std::move(handler), false); }
  Connection addOnce(Handler handler) { return insert(std::move(handler), true); }

  void remove(Connection connection) {
    auto found = std::find_if(_slots.begin(), _slots.end(),
                              [connection](const auto& slot) { return slot->id == connection; });
    if (found == _slots.end()) return;
    (*found)->active = false;
    _slots.erase(found);
  }

  void removeAll() {
    for (auto& slot : _slots) slot->active = false;
    _slots.clear();
  }

  void dispatch(Args... args) {
    const auto snapshot = _slots;
    for (const auto& slot : snapshot) {
      if (!slot->active) continue;
      if (slot->once) remove(slot->id);
      slot->handler(args...);
    }
  }

  [[nodiscard]] std::size_t size() const { return _slots.size(); }
  [[nodiscard]] bool empty() const { return _slots.empty(); }

 private:
  struct Slot {
    Connection id;
    Handler handler;
    bool once;
    bool active = true;
  };

  Connection insert(Handler handler, bool once) {
    const Connection id = ++_nextId;
    _slots.push_back(std::make_shared<Slot>(Slot{id, std::move(handler), once}));
    return id;
  }

  std::vector<std::shared_ptr<Slot>> _slots;
  Connection _nextId = 0;
};

}  // namespace ossel
