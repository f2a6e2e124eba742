/*
 * Makes a scratch folder for one process under the system's temporary directory and loads the
 * shipped schema script. The process id in the name keeps two runs of the same benchmark apart.
 */
#include "BenchFolder.h"

#include <unistd.h>

#include "platform/ApplicationDirectory.h"
#include "platform/FileSystem.h"

namespace ossel {

BenchFolder::BenchFolder(const std::string& name, std::initializer_list<std::string> subfolders)
    : _path(std::filesystem::temp_directory_path() /
            ("ossel-bench-" + name + "-" + std::to_string(::getpid()))),
      _subfolders(subfolders) {
  reset();
}

BenchFolder::~BenchFolder() {
  // The overload with an error code keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(_path, ignored);
}

void BenchFolder::reset() const {
  std::filesystem::remove_all(_path);
  std::filesystem::create_directories(_path);
  for (const auto& subfolder : _subfolders) std::filesystem::create_directories(_path / subfolder);
}

Value BenchFolder::schemaStatements() {
  const auto text = FileSystem::readText(ApplicationDirectory::assets() / "data" / "dbScript.json");
  return text ? Value::parse(*text) : Value::array();
}

}  // namespace ossel
