#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace ossel {

// What the Infobase folder still tells when the settings have lost it: the name of the
// master export and the serial that the exports carry.
class InfobaseFiles {
 public:
  static constexpr const char* XML_EXTENSION = ".xml";
  // Longer serials are not what an export writes.
  static constexpr std::size_t MAX_SERIAL_LENGTH = 256;

  // One file name without a folder part: not empty, no "/", "\" or NUL, not "." or
  // "..", and short enough to take an extension.
  [[nodiscard]] static bool isPlainFileName(const std::string& name);
  // The base name of the most recently written master export ("Ossel_Master_....xml")
  // in the folder, when there is one.
  [[nodiscard]] static std::optional<std::string> newestMasterName(const std::filesystem::path& folder);
  // The serial in the properties of the most recently written of the named export
  // files that carries one.
  [[nodiscard]] static std::optional<std::string> newestSerial(const std::filesystem::path& folder,
                                                               const std::vector<std::string>& fileNames);
  // The serial an export file carries, when it is one.
  [[nodiscard]] static std::optional<std::string> serialOf(const std::filesystem::path& file);
};

}  // namespace ossel
