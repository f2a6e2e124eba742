/*
 * Pieces passed to write() gather in a memory buffer, flush() empties it into the temporary file,
 * and commit() syncs, closes and renames that file over the target. The first failure is kept in
 * _failed and turns later writes and the commit away. Every way out but a successful commit ends
 * in discard(), which removes the temporary file.
 */
#include "platform/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/FileSystem.h"

namespace ossel {

namespace {

constexpr std::size_t BUFFER_BYTES = std::size_t{1} << 18;
constexpr mode_t PRIVATE_MODE = 0600;

}  // namespace

AtomicFile::AtomicFile(std::filesystem::path target)
    : _target(std::move(target)), _temporary(FileSystem::temporaryPathFor(_target)) {
  _fd = ::open(_temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, PRIVATE_MODE);
  // The umask may take more away, never give more: the mode is set as it is meant.
  if (_fd >= 0 && ::fchmod(_fd, PRIVATE_MODE) != 0) _failed = true;
  _buffer.reserve(BUFFER_BYTES);
}

AtomicFile::~AtomicFile() { discard(); }

bool AtomicFile::write(std::string_view data) {
  if (!good()) return false;
  // Earlier pieces go out first, so the bytes keep their order.
  if (_buffer.size() + data.size() > BUFFER_BYTES && !flush()) return false;
  if (data.size() >= BUFFER_BYTES) {
    _buffer.assign(data);
    return flush();
  }
  _buffer.append(data);
  return true;
}

bool AtomicFile::flush() {
  std::size_t written = 0;
  while (written < _buffer.size()) {
    // One call may write only part of the buffer, hence the loop.
    const ssize_t step = ::write(_fd, _buffer.data() + written, _buffer.size() - written);
    if (step < 0 && errno == EINTR) continue;
    if (step <= 0) {
      _failed = true;
      return false;
    }
    written += static_cast<std::size_t>(step);
  }
  _buffer.clear();
  return true;
}

bool AtomicFile::commit() {
  const bool written = good() && flush() && ::fsync(_fd) == 0;
  const bool closed = _fd >= 0 && ::close(_fd) == 0;
  // Cleared before discard() can run, so the descriptor is not closed twice.
  _fd = -1;
  if (!written || !closed || ::rename(_temporary.c_str(), _target.c_str()) != 0) {
    discard();
    return false;
  }
  _temporary.clear();
  FileSystem::syncFolder(_target.parent_path());
  return true;
}

void AtomicFile::discard() {
  if (_fd >= 0) ::close(_fd);
  _fd = -1;
  if (!_temporary.empty()) ::unlink(_temporary.c_str());
  _temporary.clear();
}

}  // namespace ossel
