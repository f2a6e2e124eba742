/*
 * Reads the companion through the JSON library's event parser, so the whole document is never held
 * in memory. Reader follows the nesting depth and the last key seen at each level, and builds
 * values only inside the three picture lists. A finished entry moves into the companion's map when
 * its object closes, and picturesOf() later looks it up by name and id. A reading that fails at
 * any point returns nothing, not the entries gathered so far.
 */
#include "configurations/InfobaseCompanion.h"

#include <array>
#include <fstream>
#include <limits>
#include <system_error>
#include <vector>

#include "utils/DebugLog.h"
#include "utils/XmlPullReader.h"

namespace ossel {

namespace {

constexpr std::array<const char*, 3> PICTURE_LISTS{"smallThumbnailURL", "largeThumbnailURL", "maxPictureURL"};
constexpr const char* PICTURES = "pixieObject";
// Names both the export's id at the top level and an item's id inside its details; the depth tells
// them apart.
constexpr const char* EXPORT_ID = "id";
constexpr const char* DETAILS = "details";
constexpr char KEY_SEPARATOR = '#';

// Levels of the companion: 1 the companion, 2 the pictures map, 3 an entry, 4 one
// of its lists or its details, 5 inside them.
constexpr std::size_t TOP = 1;
constexpr std::size_t PICTURE_MAP = 2;
constexpr std::size_t ENTRY = 3;
constexpr std::size_t ENTRY_MEMBER = 4;

bool isPictureList(const std::string& name) {
  for (const char* list : PICTURE_LISTS) {
    if (name == list) return true;
  }
  return false;
}

// True when at least one list has an element; lists that are present but empty do not count.
bool hasPictures(const Value& lists) {
  for (const auto& [name, list] : lists.items()) {
    if (list.is_array() && !list.empty()) return true;
  }
  return false;
}

}  // namespace

// One pass over the text: the export id and the picture entries are kept, the rest
// (the child-type map, every entry without lists) is passed over.
class InfobaseCompanion::Reader {
 public:
  using Number = Value::number_integer_t;
  using Unsigned = Value::number_unsigned_t;
  using Real = Value::number_float_t;
  using Text = Value::string_t;

  explicit Reader(InfobaseCompanion& companion) : _companion(companion) {}

  bool null() { return scalar(Value()); }
  bool boolean(bool value) { return scalar(Value(value)); }
  bool number_integer(Number value) {
    // The parser reports negative integers here and the others through number_unsigned(), so both
    // must record the id.
    if (inDetailsId()) _entry.itemId = value;
    return scalar(Value(value));
  }
  bool number_unsigned(Unsigned value) {
    // An id above the signed 64-bit range is not recorded, so it cannot wrap round and match
    // another item.
    if (inDetailsId() && value <= static_cast<Unsigned>(std::numeric_limits<std::int64_t>::max())) _entry.itemId = static_cast<std::int64_t>(value);
    return scalar(Value(value));
  }
  bool number_float(Real value, const Text&) { return scalar(Value(value)); }
  bool string(Text& value) {
    // The id is copied before the value is moved away below. An id that is not a string leaves
    // _hasExportId false.
    if (_depth == TOP && _topKey == EXPORT_ID) {
      _companion._exportId = value;
      _companion._hasExportId = true;
    }
    return scalar(Value(std::move(value)));
  }
  bool binary(Value::binary_t&) { return scalar(Value()); }

  bool start_object(std::size_t) { return open(Value::object()); }
  bool start_array(std::size_t) { return open(Value::array()); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }

  bool key(Text& name) {
    // While a list is being built, every key belongs to a value inside it. One pending key is
    // enough for all levels, because a key is followed directly by its value.
    if (!_building.empty()) {
      _pendingKey = std::move(name);
    } else if (_depth == TOP) {
      _topKey = std::move(name);
    } else if (_depth == PICTURE_MAP && _inPictures) {
      _entryKey = std::move(name);
    } else if (_depth == ENTRY && _inEntry) {
      _member = std::move(name);
    } else if (_depth == ENTRY_MEMBER && _inDetails) {
      _detailsKey = std::move(name);
    }
    return true;
  }

  // Returning false makes sax_parse() report failure, and the read functions then return nothing.
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

  [[nodiscard]] bool tooDeep() const { return _tooDeep; }

 private:
  // The exact depth keeps out an "id" in an object nested inside the details.
  [[nodiscard]] bool inDetailsId() const {
    return _inDetails && _building.empty() && _depth == ENTRY_MEMBER && _detailsKey == EXPORT_ID;
  }

  // A value where nothing is open: a whole entry that is no object, or a member.
  bool scalar(Value value) {
    if (!_building.empty()) return add(std::move(value));
    // The last value under a repeated key wins: a plain value here removes an entry kept earlier
    // under the same key.
    if (_depth == PICTURE_MAP && _inPictures && !_companion._entries.empty()) _companion._entries.erase(_entryKey);
    return true;
  }

  bool add(Value value) {
    Value& container = *_building.back();
    if (container.is_array()) {
      container.push_back(std::move(value));
    } else {
      container[_pendingKey] = std::move(value);
    }
    return true;
  }

  bool open(Value container) {
    // The depth is raised before the test, so 16 levels pass and the 17th stops the parse.
    if (++_depth > MAX_DEPTH) {
      _tooDeep = true;
      return false;
    }
    if (!_building.empty()) {
      Value& parent = *_building.back();
      Value* child = nullptr;
      if (parent.is_array()) {
        parent.push_back(std::move(container));
        child = &parent.back();
      } else {
        child = &(parent[_pendingKey] = std::move(container));
      }
      // The pointer stays valid because only the innermost open container grows; a parent receives
      // nothing more until its child has closed and been popped.
      _building.push_back(child);
      return true;
    }
    const bool isObject = container.is_object();
    // Outside a list only the flags change. For "pixieObject", an entry and its "maxPictureURL",
    // the depths are 2, 3 and 4, and the array at 4 starts the building.
    if (_depth == PICTURE_MAP) {
      _inPictures = _topKey == PICTURES && isObject;
    } else if (_depth == ENTRY && _inPictures) {
      _inEntry = isObject;
      _entry = Entry{};
      if (!isObject) _companion._entries.erase(_entryKey);
    } else if (_depth == ENTRY_MEMBER && _inEntry) {
      if (isPictureList(_member) && !isObject) {
        // A repeated list starts empty again, so the later one replaces the earlier.
        _entry.lists[_member] = Value::array();
        _building.push_back(&_entry.lists[_member]);
      } else {
        _inDetails = _member == DETAILS && isObject;
        _detailsKey.clear();
      }
    }
    return true;
  }

  bool close() {
    // The depth is still that of the container being closed, so the tests below must come before
    // it is lowered.
    if (!_building.empty()) _building.pop_back();
    if (_depth == ENTRY && _inEntry) {
      _inEntry = false;
      // An entry without lists (a snippet's, a jot's) gives nothing: it is not kept.
      if (_entry.lists.empty()) {
        if (!_companion._entries.empty()) _companion._entries.erase(_entryKey);
      } else {
        // Stored only now because the details may come before or after the lists; the id is
        // compared at lookup.
        _companion._entries[_entryKey] = std::move(_entry);
      }
    } else if (_depth == ENTRY_MEMBER) {
      _inDetails = false;
    } else if (_depth == PICTURE_MAP) {
      _inPictures = false;
    }
    --_depth;
    return true;
  }

  InfobaseCompanion& _companion;
  std::size_t _depth = 0;
  std::string _topKey;
  std::string _entryKey;
  std::string _member;
  std::string _detailsKey;
  std::string _pendingKey;
  bool _inPictures = false;
  bool _inEntry = false;
  bool _inDetails = false;
  bool _tooDeep = false;
  Entry _entry;
  std::vector<Value*> _building;  // the list being read and what it nests
};

std::optional<InfobaseCompanion> InfobaseCompanion::readText(std::string_view text) {
  if (text.size() > XmlPullReader::MAX_BYTES) return std::nullopt;
  InfobaseCompanion companion;
  Reader reader(companion);
  const bool read = Value::sax_parse(text.begin(), text.end(), &reader);
  if (reader.tooDeep()) {
    DebugLog::log("the companion nests deeper than " + std::to_string(MAX_DEPTH) + " levels; it is read as none");
  }
  if (!read) return std::nullopt;
  return companion;
}

std::optional<InfobaseCompanion> InfobaseCompanion::readFile(const std::filesystem::path& file) {
  std::error_code error;
  const auto size = std::filesystem::file_size(file, error);
  if (error || size > XmlPullReader::MAX_BYTES) return std::nullopt;
  // Declared before the stream so that it outlives it, and handed over before open(), since a
  // buffer set later may be ignored.
  std::vector<char> buffer(std::size_t{1} << 20);
  std::ifstream input;
  input.rdbuf()->pubsetbuf(buffer.data(), static_cast<std::streamsize>(buffer.size()));
  input.open(file, std::ios::binary);
  if (!input) return std::nullopt;
  InfobaseCompanion companion;
  Reader reader(companion);
  const bool read = Value::sax_parse(input, &reader);
  if (reader.tooDeep()) {
    DebugLog::log("the companion nests deeper than " + std::to_string(MAX_DEPTH) + " levels; it is read as none");
  }
  // A read error can look like the end of the input to the parser, so the stream is checked as
  // well.
  if (!read || input.bad()) return std::nullopt;
  return companion;
}

std::string InfobaseCompanion::key(std::string_view name, std::int64_t id) {
  return std::string(name) + std::to_string(id);
}

std::string InfobaseCompanion::separatedKey(std::string_view name, std::int64_t id) {
  return std::string(name) + KEY_SEPARATOR + std::to_string(id) + KEY_SEPARATOR;
}

std::optional<Value> InfobaseCompanion::picturesOf(std::string_view name, std::int64_t id) const {
  if (_entries.empty()) return std::nullopt;
  // The separated key goes first because the plain one may be shared. For "Pic1" and 111 it tries
  // "Pic1#111#", then "Pic1111"; if that entry names 1111, the check below returns none.
  auto found = _entries.find(separatedKey(name, id));
  if (found == _entries.end()) found = _entries.find(key(name, id));
  if (found == _entries.end() || found->second.lists.empty()) return std::nullopt;
  const Entry& entry = found->second;
  // Pictures go only to the item their entry names.
  if (hasPictures(entry.lists) && entry.itemId != id) return std::nullopt;
  Value lists = Value::object();
  for (const char* list : PICTURE_LISTS) {
    const auto member = entry.lists.find(list);
    if (member != entry.lists.end()) lists[list] = *member;
  }
  return lists;
}

}  // namespace ossel
