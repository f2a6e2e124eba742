/*
 * Gives a test its own folder for as long as the object lives.
 */
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace ossel {

// A fresh folder under the system's temporary folder, removed with its contents.
class TemporaryFolder {
 public:
  TemporaryFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "ossel-test-XXXXXX").string();
    // mkdtemp fills in the X's in place. If it fails, _path stays empty and the destructor deletes
    // nothing.
    if (::mkdtemp(pattern.data()) != nullptr) _path = pattern;
  }
  ~TemporaryFolder() {
    // With an error_code, a failed removal does not throw out of the destructor.
    std::error_code error;
    if (!_path.empty()) std::filesystem::remove_all(_path, error);
  }
  // A copy would delete the folder while the other still uses it.
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;

  [[nodiscard]] const std::filesystem::path& path() const { return _path; }
  [[nodiscard]] std::filesystem::path operator/(const std::string& name) const {
    return _path / name;
  }

 private:
  std::filesystem::path _path;
};

}  // namespace ossel
