#pragma once

#include <filesystem>

namespace ossel {

// The folder the application's read-only files ("assets/...") are read from: the
// folder of the executable, or the build folder for tests and benchmarks.
class ApplicationDirectory {
 public:
  static std::filesystem::path root();
  static void setRoot(const std::filesystem::path& folder);
  static std::filesystem::path assets();  // root() / "assets"
};

}  // namespace ossel
