#include "platform/KeyValueStore.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/DiagnosticOutput.h"
#include "platform/FileSystem.h"
#include "platform/JsonText.h"

namespace ossel {

namespace {

enum class StoreFile { Missing, Corrupt, Read };

struct Contents {
  StoreFile state = StoreFile::Missing;
  Value values = Value::object();
};

// The store file is private to the user: only the owner reads or writes it.
constexpr mode_t STORE_MODE = 0600;

bool noRoomLeft(int error) { return error == ENOSPC || error == EDQUOT; }

Contents readStore(const std::filesystem::path& file) {
  const auto text = FileSystem::readText(file);
  if (!text) return {};
  auto parsed = JsonText::parse(*text, "the settings file");
  if (!parsed || !parsed->is_object()) return {StoreFile::Corrupt, Value::object()};
  return {StoreFile::Read, std::move(*parsed)};
}

// Holds an exclusive lock on "<file>.lock" for as long as it lives. Every instance
// opens the lock file itself, so the lock also keeps threads of one process apart.
class StoreLock {
 public:
  explicit StoreLock(const std::filesystem::path& file) {
    const std::filesystem::path lockFile = file.string() + ".lock";
    _fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, STORE_MODE);
    if (_fd < 0) return;
    int result = 0;
    do {
      result = ::flock(_fd, LOCK_EX);
    } while (result != 0 && errno == EINTR);
    _locked = result == 0;
  }
  ~StoreLock() {
    if (_fd < 0) return;
    if (_locked) ::flock(_fd, LOCK_UN);
    ::close(_fd);
  }
  StoreLock(const StoreLock&) = delete;
  StoreLock& operator=(const StoreLock&) = delete;

  [[nodiscard]] bool isLocked() const { return _locked; }

 private:
  int _fd = -1;
  bool _locked = false;
};

// A file that cannot be read as a store is kept beside it as "<file>.corrupt" (an
// older one there is replaced), so that what it holds is not lost, and the store
// starts again from nothing.
void keepDamaged(const std::filesystem::path& file) {
  const std::filesystem::path kept = file.string() + KeyValueStore::DAMAGED_SUFFIX;
  std::error_code error;
  std::filesystem::rename(file, kept, error);
  if (error) {
    DiagnosticOutput::note("the store file " + file.string() + " is damaged and could not be kept: " + error.message());
    return;
  }
  DiagnosticOutput::note("the store file " + file.string() + " is damaged; it is kept as " + kept.string());
}

}  // namespace

KeyValueStore::KeyValueStore(std::filesystem::path file) : _file(std::move(file)) {
  const StoreLock lock(_file);
  Contents contents = readStore(_file);
  if (contents.state == StoreFile::Corrupt) {
    keepDamaged(_file);
    _foundDamaged = true;
  }
  _values = std::move(contents.values);
}

std::optional<Value> KeyValueStore::get(const std::string& key) const {
  const auto found = _values.find(key);
  if (found == _values.end()) return std::nullopt;
  return *found;
}

bool KeyValueStore::set(const std::string& key, const Value& value) { return update(key, value); }

bool KeyValueStore::remove(const std::string& key) { return update(key, std::nullopt); }

bool KeyValueStore::update(const std::string& key, const std::optional<Value>& value) {
  const StoreLock lock(_file);
  if (!lock.isLocked()) {
    _lastFailureFoundNoRoom = noRoomLeft(errno);
    return false;
  }
  // Start from the file as it is now, so the keys other instances wrote stay; a
  // file damaged from outside is kept aside and rebuilt from what this instance knows.
  Contents current = readStore(_file);
  if (current.state == StoreFile::Corrupt) keepDamaged(_file);
  Value merged = current.state == StoreFile::Corrupt ? _values : std::move(current.values);
  if (value) {
    merged[key] = *value;
  } else {
    merged.erase(key);
  }
  const std::string text = merged.dump(2, ' ', false, Value::error_handler_t::replace);
  if (!FileSystem::writeTextAtomically(_file, text, STORE_MODE)) {
    // The file stays as it was: the write goes to a temporary file put in place whole.
    _lastFailureFoundNoRoom = noRoomLeft(errno);
    return false;
  }
  if (value) {
    _values[key] = *value;
  } else {
    _values.erase(key);
  }
  return true;
}

}  // namespace ossel
