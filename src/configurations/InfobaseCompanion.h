#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/Value.h"

namespace ossel {

// The JSON companion of an Infobase export, as the import needs it: the export id and
// the picture lists of the items that have them, keyed as the export writes them.
// It is read as a stream, keeping only those entries, so a companion of half a
// million units costs no more than its photo groups.
//
// An entry is keyed by the item's name followed by its id ("Milk12"). Two items can
// give the same key that way ("Pic1" with id 111 and "Pic" with id 1111); the export
// then keys both by name, "#", id and "#" ("Pic1#111#"), which no other item gives.
// An entry that lists pictures also names its item's id in its "details", so an
// entry met under a key that another item shares (in exports written before the
// separated keys) goes only to the item it names.
class InfobaseCompanion {
 public:
  // A companion nests four levels; anything much deeper is not one.
  static constexpr std::size_t MAX_DEPTH = 16;

  // Nothing when the file cannot be read, is larger than the import reads, is not
  // JSON or nests deeper than MAX_DEPTH.
  [[nodiscard]] static std::optional<InfobaseCompanion> readFile(const std::filesystem::path& file);
  [[nodiscard]] static std::optional<InfobaseCompanion> readText(std::string_view text);

  // The keys the export writes: plain, and separated for names that share one.
  [[nodiscard]] static std::string key(std::string_view name, std::int64_t id);
  [[nodiscard]] static std::string separatedKey(std::string_view name, std::int64_t id);

  [[nodiscard]] bool hasExportId() const { return _hasExportId; }
  [[nodiscard]] const std::string& exportId() const { return _exportId; }
  // The picture lists of the item of this name (as the file holds it) and id: those
  // of "smallThumbnailURL", "largeThumbnailURL" and "maxPictureURL" that its entry
  // has. None when it has no entry, an entry without lists, or an entry that lists
  // pictures of another item.
  [[nodiscard]] std::optional<Value> picturesOf(std::string_view name, std::int64_t id) const;

 private:
  class Reader;

  struct Entry {
    Value lists = Value::object();
    std::optional<std::int64_t> itemId;  // "details"."id"
  };

  std::string _exportId;
  bool _hasExportId = false;
  std::unordered_map<std::string, Entry> _entries;
};

}  // namespace ossel
