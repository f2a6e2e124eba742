#pragma once

#include <filesystem>

namespace ossel {

// The application storage directory: the platform's application-data folder unless
// "--storage DIR" or the environment variable OSSEL_STORAGE_DIR names another.
class StorageDirectory {
 public:
  static constexpr const char* ENVIRONMENT_VARIABLE = "OSSEL_STORAGE_DIR";

  static std::filesystem::path root();
  static void setRoot(const std::filesystem::path& folder);
  // Reads "--storage DIR" from the command line, then the environment variable.
  static void configure(int argc, const char* const* argv);
};

}  // namespace ossel
