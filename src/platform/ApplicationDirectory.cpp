#include "platform/ApplicationDirectory.h"

#include <QCoreApplication>

#include <mutex>
#include <optional>
#include <system_error>

namespace ossel {

namespace {

struct ApplicationRoot {
  std::mutex mutex;
  std::optional<std::filesystem::path> folder;
};

ApplicationRoot& applicationRoot() {
  static ApplicationRoot root;
  return root;
}

bool hasAssets(const std::filesystem::path& folder) {
  std::error_code error;
  return std::filesystem::is_directory(folder / "assets", error);
}

// The executable's folder; test programs live one level below the build folder
// that holds the assets, so the parent is taken when only it has them.
std::filesystem::path findRoot() {
  std::error_code error;
  std::filesystem::path folder = QCoreApplication::instance() != nullptr
                                     ? std::filesystem::path(
                                           QCoreApplication::applicationDirPath().toStdString())
                                     : std::filesystem::current_path(error);
  if (!hasAssets(folder) && hasAssets(folder.parent_path())) folder = folder.parent_path();
  return folder;
}

}  // namespace

std::filesystem::path ApplicationDirectory::root() {
  auto& root = applicationRoot();
  const std::lock_guard lock(root.mutex);
  if (!root.folder) root.folder = findRoot();
  return *root.folder;
}

void ApplicationDirectory::setRoot(const std::filesystem::path& folder) {
  auto& root = applicationRoot();
  const std::lock_guard lock(root.mutex);
  root.folder = folder;
}

std::filesystem::path ApplicationDirectory::assets() { return root() / "assets"; }

}  // namespace ossel
