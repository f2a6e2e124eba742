/*
 * Finds the newest master export's name and the newest serial in a folder by file write time. Both
 * searches collect dated paths through writtenAt and sort them newest first; one takes the front
 * file, the other goes down the list until serialOf finds a serial.
 */
#include "utils/InfobaseFiles.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include "utils/Utils.h"
#include "utils/XmlPullReader.h"

namespace ossel {

namespace {

constexpr std::size_t MAX_NAME_LENGTH = 200;  // room for ".json" within the usual 255

using Dated = std::pair<std::filesystem::file_time_type, std::filesystem::path>;

std::optional<std::filesystem::file_time_type> writtenAt(const std::filesystem::path& file) {
  std::error_code error;
  // A missing file or a directory gives no time, so the callers pass it over.
  if (!std::filesystem::is_regular_file(file, error)) return std::nullopt;
  const auto time = std::filesystem::last_write_time(file, error);
  if (error) return std::nullopt;
  return time;
}

// Newest first.
void sortByAge(std::vector<Dated>& files) {
  // Files with equal times come in no fixed order, as std::sort is not stable.
  std::sort(files.begin(), files.end(), [](const Dated& a, const Dated& b) { return a.first > b.first; });
}

}  // namespace

bool InfobaseFiles::isPlainFileName(const std::string& name) {
  if (name.empty() || name.size() > MAX_NAME_LENGTH || name == "." || name == "..") return false;
  // The length 3 keeps the NUL in the set; without it the string would end before that character.
  return name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

std::optional<std::string> InfobaseFiles::newestMasterName(const std::filesystem::path& folder) {
  std::vector<Dated> masters;
  std::error_code error;
  // A folder that cannot be opened ends the loop at once; a failure further on keeps the masters
  // found so far.
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::filesystem::path& file = it->path();
    const std::string name = file.filename().string();
    if (!name.starts_with(Utils::MASTER_EXPORT_PREFIX) || file.extension() != XML_EXTENSION) continue;
    // The stem is what gets returned, so the stem is checked, not the whole name.
    if (!isPlainFileName(file.stem().string())) continue;
    if (const auto time = writtenAt(file)) masters.emplace_back(*time, file);
  }
  if (masters.empty()) return std::nullopt;
  sortByAge(masters);
  return masters.front().second.stem().string();
}

std::optional<std::string> InfobaseFiles::newestSerial(const std::filesystem::path& folder,
                                                       const std::vector<std::string>& fileNames) {
  std::vector<Dated> exports;
  for (const std::string& name : fileNames) {
    // A separator could lead out of the folder, and an absolute name would replace it in folder /
    // name.
    if (!isPlainFileName(name)) continue;
    if (const auto time = writtenAt(folder / name)) exports.emplace_back(*time, folder / name);
  }
  sortByAge(exports);
  for (const auto& [time, file] : exports) {
    if (auto serial = serialOf(file)) return serial;
  }
  return std::nullopt;
}

// The properties open an export, so the file is read only as far as them.
std::optional<std::string> InfobaseFiles::serialOf(const std::filesystem::path& file) {
  XmlPullReader document(XmlPullReader::File{file});
  bool inRoot = false;
  while (true) {
    switch (document.next()) {
      case XmlPullReader::Event::StartElement:
        if (document.depth() == 1) {
          // Under any other root no properties element counts, and reading runs on to the end or a
          // refusal.
          inRoot = document.name() == "ossel";
        } else if (inRoot && document.depth() == 2 && document.name() == "properties") {
          const std::string serial(document.attribute("serial"));
          // The first properties element decides: an empty or overlong serial ends the search in
          // this file.
          if (serial.empty() || serial.size() > MAX_SERIAL_LENGTH) return std::nullopt;
          return serial;
        }
        break;
      case XmlPullReader::Event::EndElement:
        break;
      case XmlPullReader::Event::EndOfDocument:
      case XmlPullReader::Event::Refused:
        // A refused document counts as one without a serial, so newestSerial tries the next older
        // export.
        return std::nullopt;
    }
  }
}

}  // namespace ossel
