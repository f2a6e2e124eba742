#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace ossel::test {

// A storage with no free space left, as the database engine meets it. While this
// lives it is the engine's default file layer and passes every call on to the real
// one; once full, a write that would make a file longer fails as a full disk refuses
// it (SQLITE_FULL with errno ENOSPC), and so does growing the shared-memory index
// that a database in write-ahead mode keeps beside its file. Runs everywhere, so the
// full-storage paths are always tested.
class FullStorageLayer {
 public:
  FullStorageLayer();
  ~FullStorageLayer();
  FullStorageLayer(const FullStorageLayer&) = delete;
  FullStorageLayer& operator=(const FullStorageLayer&) = delete;

  void setFull(bool full);
};

// A real file system of its own, mounted small (tmpfs) at a fresh folder, that can be
// filled to its last byte. Mounting needs the right to mount: reason() says why none
// could be made, and tests skip with it.
class SmallDisk {
 public:
  explicit SmallDisk(std::size_t megabytes);
  ~SmallDisk();
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  [[nodiscard]] bool mounted() const { return _mounted; }
  [[nodiscard]] const std::string& reason() const { return _reason; }
  [[nodiscard]] const std::filesystem::path& path() const { return _path; }
  // Writes a filler file until the disk takes no byte more.
  void fill();
  // Removes the filler: the space is free again.
  void free();

 private:
  std::filesystem::path _path;
  bool _mounted = false;
  std::string _reason;
};

}  // namespace ossel::test
