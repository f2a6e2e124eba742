#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "manager/Manager.h"

namespace ossel {

// The main thread's report on the Infobase database: the size of its file as a short
// text. It asks the file system only; all database work stays with the worker.
class DataManager : public Manager {
 public:
  static DataManager& getInstance();

  // The size of the database file (OsselConfig::URL_DATABASE, with the part it has
  // written ahead into "<file>-wal" and not yet folded back), measured afresh:
  // "0 bytes" when there is no file, whole kilobytes below 100 KB ("99 KB"), else
  // megabytes truncated to two decimals ("0.09 MB", "1.5 MB", "3 MB").
  [[nodiscard]] std::string getInfoBase() const;

  [[nodiscard]] static std::string sizeTextOf(const std::filesystem::path& file);
  [[nodiscard]] static std::string sizeText(std::uintmax_t bytes);

 private:
  DataManager() = default;
};

}  // namespace ossel
