/*
 * Settles which folder the process keeps its files in. configure() prefers the command line to the
 * environment and, when neither names a folder, leaves the choice to the first root() call, which
 * falls back to the platform's folder. Each choice goes through setFolder(), which stores it under
 * a mutex. A later change affects only later root() calls, so choose before paths are handed out.
 */
#include "platform/StorageDirectory.h"

#include <QStandardPaths>
#include <QString>

#include <cstdlib>
#include <mutex>
#include <optional>
#include <string_view>
#include <system_error>

namespace ossel {

namespace {

constexpr std::string_view STORAGE_OPTION = "--storage";

// One storage folder for the whole process: both threads keep their files there.
struct StorageRoot {
  std::mutex mutex;
  std::optional<std::filesystem::path> folder;
};

StorageRoot& storageRoot() {
  static StorageRoot root;
  return root;
}

std::optional<std::filesystem::path> fromEnvironment() {
  const char* value = std::getenv(StorageDirectory::ENVIRONMENT_VARIABLE);
  // A variable that is set but empty counts as not set.
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::filesystem::path(value);
}

std::optional<std::filesystem::path> fromCommandLine(int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    // The first match wins. The option as the very last argument has no value and is passed over.
    if (argument == STORAGE_OPTION && i + 1 < argc) return std::filesystem::path(argv[i + 1]);
    if (argument.starts_with(STORAGE_OPTION) && argument.size() > STORAGE_OPTION.size() &&
        argument[STORAGE_OPTION.size()] == '=') {
      // For "--storage=/tmp/a" the name takes 9 characters, the '=' stands at index 9 and the path
      // starts at 10. A longer name such as "--storages" does not match.
      return std::filesystem::path(argument.substr(STORAGE_OPTION.size() + 1));
    }
  }
  return std::nullopt;
}

std::filesystem::path platformDefault() {
  // Qt builds this path from the organization and application names, so they must be set before
  // the first call.
  const QString location = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  if (location.isEmpty()) return std::filesystem::temp_directory_path() / "ossel-storage";
  return std::filesystem::path(location.toStdString());
}

void setFolder(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  auto& root = storageRoot();
  const std::lock_guard lock(root.mutex);
  // A relative folder is fixed against the current working directory now, so a later change of
  // directory does not move it. The call reuses the error variable, so a failed creation goes
  // unreported.
  root.folder = std::filesystem::absolute(folder, error);
  if (error) root.folder = folder;
}

}  // namespace

std::filesystem::path StorageDirectory::root() {
  {
    // The inner block releases the lock before setFolder() takes the same mutex, which is not
    // recursive and would otherwise deadlock.
    auto& root = storageRoot();
    const std::lock_guard lock(root.mutex);
    if (root.folder) return *root.folder;
  }
  setFolder(fromEnvironment().value_or(platformDefault()));
  auto& root = storageRoot();
  const std::lock_guard lock(root.mutex);
  return *root.folder;
}

void StorageDirectory::setRoot(const std::filesystem::path& folder) { setFolder(folder); }

void StorageDirectory::configure(int argc, const char* const* argv) {
  if (const auto chosen = fromCommandLine(argc, argv)) {
    setFolder(*chosen);
  } else if (const auto fromEnv = fromEnvironment()) {
    setFolder(*fromEnv);
  }
}

}  // namespace ossel
