/*
 * Takes an exclusive flock without blocking and keeps the descriptor open for as long as the lock
 * is held; a failed attempt closes it at once.
 */
#include "platform/InstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace ossel {

InstanceLock::InstanceLock(const std::filesystem::path& file) {
  _descriptor = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (_descriptor < 0) return;
  int locked = 0;
  do {
    locked = ::flock(_descriptor, LOCK_EX | LOCK_NB);
  } while (locked != 0 && errno == EINTR);
  if (locked == 0) {
    _state = State::Held;
    return;
  }
  // Read errno before the close below, which may overwrite it.
  _state = errno == EWOULDBLOCK ? State::HeldElsewhere : State::Unavailable;
  ::close(_descriptor);
  _descriptor = -1;
}

InstanceLock::~InstanceLock() {
  if (_descriptor >= 0) ::close(_descriptor);  // closing the file lets go of the lock
}

}  // namespace ossel
