#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace ossel {

// A file written piece by piece and put in place whole: the pieces go to a temporary
// file beside it, which replaces the file only on commit (synced first), so a reader
// never meets a part of it and a crash leaves the file as it was. A file that is
// never committed leaves nothing behind. The file is private to the user (0600),
// also where it replaces one that was not.
class AtomicFile {
 public:
  explicit AtomicFile(std::filesystem::path target);
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // False once a write has failed (or the file could not be made); later writes are
  // dropped then.
  [[nodiscard]] bool good() const { return _fd >= 0 && !_failed; }
  bool write(std::string_view data);
  // Puts the file in place; false when anything failed, and the target stays as it was.
  bool commit();

  [[nodiscard]] const std::filesystem::path& target() const { return _target; }

 private:
  bool flush();
  void discard();

  std::filesystem::path _target;
  std::filesystem::path _temporary;
  int _fd = -1;
  bool _failed = false;
  std::string _buffer;
};

}  // namespace ossel
