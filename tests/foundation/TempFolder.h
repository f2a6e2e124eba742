/*
 * Gives a test a directory of its own for the life of one object; the name joins process id, clock
 * and a counter, so parallel runs and several folders in one process stay apart.
 */
#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace ossel::test {

// A fresh folder under the system's temporary directory, removed with its content.
class TempFolder {
 public:
  TempFolder() {
    static std::atomic<int> counter{0};
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    _path = std::filesystem::temp_directory_path() /
            ("ossel-foundation-" + std::to_string(::getpid()) + "-" + std::to_string(stamp) + "-" +
             std::to_string(counter++));
    std::filesystem::create_directories(_path);
  }
  ~TempFolder() {
    // The overload with an error code reports a failed removal without throwing, and an exception
    // leaving a destructor would end the program.
    std::error_code ignored;
    std::filesystem::remove_all(_path, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  [[nodiscard]] const std::filesystem::path& path() const { return _path; }

 private:
  std::filesystem::path _path;
};

}  // namespace ossel::test
