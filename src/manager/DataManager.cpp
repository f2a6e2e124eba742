#include "manager/DataManager.h"

#include "configurations/OsselConfig.h"
#include "platform/FileSystem.h"

namespace ossel {

namespace {

constexpr std::uintmax_t KILOBYTE = 1024;
constexpr std::uintmax_t MEGABYTE = 1024 * 1024;
constexpr std::uintmax_t MEGABYTES_FROM_KILOBYTES = 100;
constexpr const char* NO_FILE = "0 bytes";

}  // namespace

DataManager& DataManager::getInstance() {
  static DataManager instance;
  return instance;
}

std::string DataManager::getInfoBase() const { return sizeTextOf(OsselConfig::URL_DATABASE); }

std::string DataManager::sizeTextOf(const std::filesystem::path& file) {
  if (file.empty() || !FileSystem::exists(file)) return NO_FILE;
  // A file whose size cannot be read reports as no file.
  const auto bytes = FileSystem::size(file);
  if (!bytes) return NO_FILE;
  // The database writes ahead into "<file>-wal" and folds it back only now and then,
  // so the recent part of the Infobase lies in that side file.
  const auto aheadLog = FileSystem::size(std::filesystem::path(file.string() + "-wal"));
  return sizeText(*bytes + aheadLog.value_or(0));
}

std::string DataManager::sizeText(std::uintmax_t bytes) {
  const std::uintmax_t kilobytes = bytes / KILOBYTE;
  if (kilobytes < MEGABYTES_FROM_KILOBYTES) return std::to_string(kilobytes) + " KB";
  // Hundredths of a megabyte, truncated, never rounded.
  const std::uintmax_t hundredths = bytes / MEGABYTE * 100 + bytes % MEGABYTE * 100 / MEGABYTE;
  std::string text = std::to_string(hundredths / 100);
  const std::uintmax_t fraction = hundredths % 100;
  if (fraction != 0) {
    text += '.';
    text += static_cast<char>('0' + fraction / 10);
    if (fraction % 10 != 0) text += static_cast<char>('0' + fraction % 10);
  }
  return text + " MB";
}

}  // namespace ossel
