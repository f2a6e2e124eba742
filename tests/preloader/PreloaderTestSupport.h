/*
 * Gives the preloader tests real files to load: a temporary folder that lives as long as its
 * object, and small SVG pictures made as text to write into it.
 */
#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace ossel::test {

// A fresh folder under the system's temporary directory, removed with its content.
class PreloaderTempFolder {
 public:
  PreloaderTempFolder() {
    // Process id, clock and counter together keep names apart, both between test programs running
    // at once and between two folders made in the same clock tick.
    static std::atomic<int> counter{0};
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    _path = std::filesystem::temp_directory_path() /
            ("ossel-preloader-" + std::to_string(::getpid()) + "-" + std::to_string(stamp) + "-" +
             std::to_string(counter++));
    std::filesystem::create_directories(_path);
  }
  ~PreloaderTempFolder() {
    // The overload with an error code does not throw; an exception leaving a destructor would end
    // the test program.
    std::error_code ignored;
    std::filesystem::remove_all(_path, ignored);
  }
  // A copy would share the folder, and the first of the two destroyed would delete it under the
  // other.
  PreloaderTempFolder(const PreloaderTempFolder&) = delete;
  PreloaderTempFolder& operator=(const PreloaderTempFolder&) = delete;

  [[nodiscard]] const std::filesystem::path& path() const { return _path; }

  void write(const std::string& relative, const std::string& content) const {
    // The path must be relative, since joining an absolute one would replace the folder.
    const auto file = _path / relative;
    std::filesystem::create_directories(file.parent_path());
    // The temporary stream closes at the end of this statement, so the content is written out
    // before the method returns.
    std::ofstream(file, std::ios::binary) << content;
  }

 private:
  std::filesystem::path _path;
};

inline std::string squareSvg(int size, const char* colour = "#00468C") {
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(size) + "\" height=\"" +
         std::to_string(size) + "\"><rect width=\"" + std::to_string(size) + "\" height=\"" +
         std::to_string(size) + "\" fill=\"" + colour + "\"/></svg>";
}

}  // namespace ossel::test
