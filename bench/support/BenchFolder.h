#pragma once

#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/Value.h"

namespace ossel {

// A temporary folder for one benchmark program, emptied on reset() and removed at
// the end; the given subfolders are made again at every reset().
class BenchFolder {
 public:
  explicit BenchFolder(const std::string& name, std::initializer_list<std::string> subfolders = {});
  ~BenchFolder();
  BenchFolder(const BenchFolder&) = delete;
  BenchFolder& operator=(const BenchFolder&) = delete;

  void reset() const;
  [[nodiscard]] const std::filesystem::path& path() const { return _path; }

  // The schema statements of the shipped database script.
  static Value schemaStatements();

 private:
  std::filesystem::path _path;
  std::vector<std::string> _subfolders;
};

}  // namespace ossel
