#pragma once

#include <filesystem>

namespace ossel {

// An advisory lock on a file, held from construction for as long as this object
// lives: one application at a time on a storage folder. The kernel lets go of it when
// the process ends, however it ends, so a killed application never leaves it behind.
class InstanceLock {
 public:
  // The lock file in a storage folder.
  static constexpr const char* FILE_NAME = "ossel.lock";

  enum class State {
    Held,                  // this object holds the lock
    HeldElsewhere,  // another application (or another lock of this process) holds it
    Unavailable,           // the file cannot be made or locked (a read-only folder)
  };

  // Tries the lock on `file` (made, private, when missing) at once, without waiting.
  explicit InstanceLock(const std::filesystem::path& file);
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  [[nodiscard]] State state() const { return _state; }

 private:
  int _descriptor = -1;
  State _state = State::Unavailable;
};

}  // namespace ossel
