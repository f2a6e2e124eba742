#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/Value.h"

namespace ossel {

// A persistent key/value store in one file. Each thread keeps its own instance over
// the same file and is not told of the other's writes. A write changes only its own
// key: it re-reads the file under a lock, applies the key and replaces the file
// atomically, so no write of one instance removes or rolls back another's key, and
// a crash mid-write leaves the old or the new file. The file is created private
// (mode 0600). A file that is not a JSON object (cut short, empty, another value) is
// kept as "<file>.corrupt" and the store starts empty.
class KeyValueStore {
 public:
  static constexpr const char* DAMAGED_SUFFIX = ".corrupt";

  explicit KeyValueStore(std::filesystem::path file);

  [[nodiscard]] std::optional<Value> get(const std::string& key) const;
  bool set(const std::string& key, const Value& value);  // durable when it returns true
  bool remove(const std::string& key);
  // Whether the last write that failed found no room left on the storage.
  [[nodiscard]] bool lastFailureFoundNoRoom() const { return _lastFailureFoundNoRoom; }
  [[nodiscard]] const std::filesystem::path& file() const { return _file; }
  // Whether opening found the file damaged (and kept it aside).
  [[nodiscard]] bool foundDamaged() const { return _foundDamaged; }

 private:
  bool update(const std::string& key, const std::optional<Value>& value);

  std::filesystem::path _file;
  Value _values;  // this instance's view: the file when opened plus its own writes
  bool _foundDamaged = false;
  bool _lastFailureFoundNoRoom = false;
};

}  // namespace ossel
