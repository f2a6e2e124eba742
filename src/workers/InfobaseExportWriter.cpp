/*
 * Lays the flat rows of the item tree out as two texts that must agree on which rows they hold.
 * Tree sorts the rows' places by parent, and its walks decide what counts as written: XmlWriter
 * follows them on the calling thread and fetches rows by id, while writeCompanion, on a second
 * thread, goes through the rows in key order and keeps those whose ids writtenIds collected from
 * the same walks. Both build their text in Pieces, which passes it to the caller's output and
 * carries a refusal back as false. MemoryRows and SnapshotRows supply the rows, and the public
 * write overloads and build join the parts.
 */
#include "workers/InfobaseExportWriter.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <future>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "configurations/InfobaseCompanion.h"
#include "platform/SqlSnapshot.h"
#include "utils/Utf8.h"
#include "workers/UnitRowReader.h"

namespace ossel {

namespace {

constexpr int TYPE_TRAY = 0;
constexpr int TYPE_SLICE = 4;
constexpr const char* DECLARATION = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
constexpr std::size_t INDENT = 2;
// A piece of text is handed on once it is this long.
constexpr std::size_t PIECE_BYTES = std::size_t{1} << 16;

// The companion's values, whose objects keep their members in key order.
using Companion = nlohmann::json;
using Shape = InfobaseExportWriter::Rows::Shape;

// Every type other than tray and slice counts as an item, so a new container type would be
// exported as an item until it is excluded here.
bool isItem(int typeId) { return typeId != TYPE_TRAY && typeId != TYPE_SLICE; }

std::string jsonText(const Companion& value) { return value.dump(-1, ' ', false, Companion::error_handler_t::replace); }

Companion childTypesOf(const vODataObject& row) {
  if (!row.childTypes || !row.childTypes->is_array()) return Companion::array();
  return Companion(*row.childTypes);
}

// Without a picture object the result is {}. With one, the three lists are there even when empty,
// and "details" is added only when at least one list has an entry. writeCompanion relies on this:
// as long as the lists are empty, it can pass a row that has little more than its id, type and
// name filled in.
Companion pictureListsOf(const vODataObject& row) {
  if (!row.pixieObject) return Companion::object();
  const PixieObject& lists = *row.pixieObject;
  Companion value = {{"smallThumbnailURL", lists.smallThumbnailURL},
                     {"largeThumbnailURL", lists.largeThumbnailURL},
                     {"maxPictureURL", lists.maxPictureURL}};
  const bool hasPictures = !lists.smallThumbnailURL.empty() || !lists.largeThumbnailURL.empty() ||
                           !lists.maxPictureURL.empty();
  if (hasPictures) {
    // nlohmann reads a braced list of pairs that each begin with a string as an object, so this
    // becomes an object and not an array. Adding an entry of another shape would change that. The
    // texts go through xmlText so that they match what the XML says for the same row.
    value["details"] = {{"parentName", ""},
                        {"id", row.id},
                        {"name", InfobaseExportWriter::xmlText(row.name)},
                        {"typeId", row.typeId},
                        {"domainId", row.domainId},
                        {"content", InfobaseExportWriter::xmlText(row.content)},
                        {"parentId", row.parentId},
                        {"isEnabled", row.isEnabled},
                        {"path", InfobaseExportWriter::xmlText(row.path)},
                        {"region", row.region},
                        {"price", row.price},     {"isSelected", false}};
  }
  return value;
}

// Collects text and hands it on in pieces.
class Pieces {
 public:
  // The buffer has room for two pieces because the size is checked only after a whole element or
  // member has been added, so the text usually runs somewhat past the limit before it is handed
  // on.
  explicit Pieces(const InfobaseExportWriter::Output& output) : _output(output) { _text.reserve(PIECE_BYTES * 2); }
  std::string& text() { return _text; }
  bool handOnWhenFull() { return _text.size() < PIECE_BYTES || handOn(); }
  // Empty text counts as taken and does not reach the output. The buffer is cleared even when the
  // output refuses, so the refused text is gone and a caller that gets false has to stop writing.
  bool handOn() {
    const bool taken = _text.empty() || _output(_text);
    _text.clear();
    return taken;
  }

 private:
  // Held by reference, so the output must outlive this object; a temporary passed to the
  // constructor would dangle.
  const InfobaseExportWriter::Output& _output;
  std::string _text;
};

// The rows by place: slices in id order, and every other row under its parent.
class Tree {
 public:
  // The shapes must arrive in ascending id. The slices are collected in that order, and the stable
  // sort by parent keeps it among the children of one parent, which is what writeItems later needs
  // to match rows by id. Slices are taken out of the child list, so none turns up as somebody's
  // child.
  explicit Tree(std::vector<Shape> shapes) {
    for (const Shape& shape : shapes) {
      if (shape.typeId == TYPE_SLICE) _slices.push_back(shape);
    }
    std::erase_if(shapes, [](const Shape& shape) { return shape.typeId == TYPE_SLICE; });
    std::stable_sort(shapes.begin(), shapes.end(),
                     [](const Shape& a, const Shape& b) { return a.parentId < b.parentId; });
    _byParent = std::move(shapes);
  }

  [[nodiscard]] const std::vector<Shape>& slices() const { return _slices; }
  // The children of a row, in id order.
  [[nodiscard]] std::pair<const Shape*, const Shape*> childrenOf(std::int32_t parentId) const {
    // The comparison looks at parentId alone, so the zeros in the probe play no part. With parents
    // 0, 0, 5, 5, 8 a search for 5 gives the third and fourth rows, and a search for 6 gives an
    // empty range. The pointers stay valid as long as the tree, whose vectors no method changes
    // after construction.
    const auto [first, last] = std::equal_range(_byParent.begin(), _byParent.end(), Shape{0, 0, 0, parentId},
                                                [](const Shape& a, const Shape& b) { return a.parentId < b.parentId; });
    return {_byParent.data() + (first - _byParent.begin()), _byParent.data() + (last - _byParent.begin())};
  }

  // What the export writes under a slice, a tray and a sub-tray.
  template <typename Each>
  void eachTrayOf(const Shape& slice, Each each) const {
    // A tray hangs on its slice through domainId, not parentId: its parent is 0. A top-level tray
    // whose domainId matches no slice is therefore not visited, and neither it nor anything below
    // it is exported.
    const auto [first, last] = childrenOf(0);
    for (const Shape* tray = first; tray != last; ++tray) {
      if (tray->typeId == TYPE_TRAY && tray->domainId == slice.id) each(*tray);
    }
  }
  template <typename Each>
  void eachSubTrayOf(const Shape& tray, Each each) const {
    const auto [first, last] = childrenOf(tray.id);
    for (const Shape* subTray = first; subTray != last; ++subTray) {
      if (subTray->typeId == TYPE_TRAY) each(*subTray);
    }
  }
  template <typename Each>
  void eachItemOfSubTray(const Shape& subTray, Each each) const {
    const auto [first, last] = childrenOf(subTray.id);
    for (const Shape* item = first; item != last; ++item) {
      if (isItem(item->typeId)) each(*item);
    }
  }
  template <typename Each>
  void eachItemOfTray(const Shape& tray, Each each) const {
    const auto [first, last] = childrenOf(tray.id);
    for (const Shape* item = first; item != last; ++item) {
      // The items directly under a tray must also share its domainId. Sub-trays and their items
      // are found by parentId alone.
      if (isItem(item->typeId) && item->domainId == tray.domainId) each(*item);
    }
  }

 private:
  std::vector<Shape> _slices;
  std::vector<Shape> _byParent;
};

// What XML 1.0 lets a document hold: tab, line feed, carriage return and every
// character from U+0020 on but the surrogates, U+FFFE and U+FFFF.
bool isXmlCharacter(char32_t c) {
  // Surrogates cannot be left to the UTF-8 decoder alone: the gap between 0xD7FF and 0xE000 keeps
  // them out here whatever it returns.
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
         c >= 0x10000;
}

constexpr const char* REPLACEMENT_UTF8 = "\xEF\xBF\xBD";  // U+FFFD

// Copies text, writing U+FFFD for every character XML 1.0 forbids (another control
// character, a malformed UTF-8 sequence), so that any parser reads the result. With
// `escape`, "&", "<", '"' become entity references and line feed, carriage return
// and tab character references, as an attribute value needs.
void appendXmlCharacters(std::string& out, std::string_view text, bool escape) {
  // Unchanged text is copied in runs: runStart marks the first byte not yet copied and at the one
  // being looked at. For "a<b" with escaping, the "<" flushes "a", "&lt;" is added, runStart moves
  // to 2, and the final flush copies "b".
  std::size_t runStart = 0;
  std::size_t at = 0;
  const auto flush = [&](std::size_t end) { out.append(text.substr(runStart, end - runStart)); };
  while (at < text.size()) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte >= 0x80) {
      const std::size_t start = at;
      // The loop depends on this call moving at forward, for a malformed sequence too; otherwise
      // it would not end. A permitted character just extends the current run. A refused one is
      // replaced by a single U+FFFD for all the bytes the call consumed.
      const auto character = Utf8::next(text, at);
      if (character && isXmlCharacter(*character)) continue;
      flush(start);
      out += REPLACEMENT_UTF8;
      runStart = at;
      continue;
    }
    const char c = static_cast<char>(byte);
    const bool control = byte < 0x20 && c != '\n' && c != '\r' && c != '\t';
    // Line feed, carriage return and tab are escaped because a parser turns them into blanks in an
    // attribute value when they stand there literally. Without escape they are permitted
    // characters and stay in the run.
    const bool special = escape && (c == '&' || c == '<' || c == '"' || c == '\n' || c == '\r' || c == '\t');
    if (!control && !special) {
      ++at;
      continue;
    }
    flush(at);
    ++at;
    runStart = at;
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '"': out += "&quot;"; break;
      case '\n': out += "&#xA;"; break;
      case '\r': out += "&#xD;"; break;
      case '\t': out += "&#x9;"; break;
      // Only the forbidden control characters get here, since each special character has its own
      // case above.
      default: out += REPLACEMENT_UTF8;
    }
  }
  flush(at);
}

// Shortest round-trip digits and decimal exponent of a finite, positive value.
struct Decimal {
  std::string digits;
  int exponent = 0;  // value = 0.d1d2... x 10^exponent
};

// The value must be finite and positive: a sign would land among the digits, and "inf" has no
// exponent to find. For 12.5 the text is "1.25e+01", which gives the digits "125" and the exponent
// 1 + 1 = 2, that is 0.125 x 10^2.
Decimal shortestDecimal(double value) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  const std::string text(buffer, result.ptr);
  const auto e = text.find('e');
  Decimal decimal;
  for (std::size_t i = 0; i < e; ++i) {
    if (text[i] != '.') decimal.digits += text[i];
  }
  // The one is added because the scientific form has a digit before the point, while Decimal puts
  // the point ahead of all digits.
  decimal.exponent = std::atoi(text.c_str() + e + 1) + 1;
  while (decimal.digits.size() > 1 && decimal.digits.back() == '0') decimal.digits.pop_back();
  return decimal;
}

}  // namespace

// Chooses the layout from k, the number of digits, and n, the place of the decimal point counted
// from the first digit. The special values are dealt with first because shortestDecimal cannot
// take them; negative zero equals 0 and so also comes out as "0".
std::string InfobaseExportWriter::formatNumber(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
  if (value == 0) return "0";
  std::string out = value < 0 ? "-" : "";
  const Decimal decimal = shortestDecimal(std::fabs(value));
  const int k = static_cast<int>(decimal.digits.size());
  const int n = decimal.exponent;
  // A whole number, padded with zeros up to the point: 1200 has the digits "12" and n = 4, so two
  // zeros follow. At 1e21 n is 22, and the exponent form takes over.
  if (k <= n && n <= 21) {
    out += decimal.digits;
    out.append(static_cast<std::size_t>(n - k), '0');
  } else if (0 < n && n <= 21) {
    out += decimal.digits.substr(0, static_cast<std::size_t>(n));
    out += '.';
    out += decimal.digits.substr(static_cast<std::size_t>(n));
  } else if (-6 < n && n <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-n), '0');
    out += decimal.digits;
  } else {
    out += decimal.digits[0];
    if (k > 1) {
      out += '.';
      out += decimal.digits.substr(1);
    }
    out += 'e';
    out += n - 1 < 0 ? '-' : '+';
    out += std::to_string(std::abs(n - 1));
  }
  return out;
}

void InfobaseExportWriter::appendEscaped(std::string& out, std::string_view text) {
  appendXmlCharacters(out, text, true);
}

std::string InfobaseExportWriter::xmlText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  appendXmlCharacters(out, text, false);
  return out;
}

std::string InfobaseExportWriter::exportId(const std::string& serial, std::time_t when) {
  static constexpr const char* WEEKDAYS[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr const char* MONTHS[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                           "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::tm local{};
  localtime_r(&when, &local);
  const long offsetMinutes = local.tm_gmtoff / 60;
  // The sign is written separately, so hours and minutes are split from the absolute value. An
  // offset of -12600 seconds is -210 minutes and gives "-0330"; splitting -210 itself would put a
  // minus sign into both parts.
  const long absoluteOffset = std::labs(offsetMinutes);
  char date[96];
  std::snprintf(date, sizeof date, "%s %s %d %02d:%02d:%02d GMT%c%02ld%02ld %d", WEEKDAYS[local.tm_wday],
                MONTHS[local.tm_mon], local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                offsetMinutes < 0 ? '-' : '+', absoluteOffset / 60, absoluteOffset % 60, local.tm_year + 1900);
  return serial + date;
}


namespace {

// The ids of every row the document holds but the slices, ascending.
std::vector<std::int32_t> writtenIds(const Tree& tree) {
  std::vector<std::int32_t> ids;
  const auto add = [&ids](const Shape& shape) { ids.push_back(shape.id); };
  for (const Shape& slice : tree.slices()) {
    tree.eachTrayOf(slice, [&](const Shape& tray) {
      add(tray);
      tree.eachSubTrayOf(tray, [&](const Shape& subTray) {
        add(subTray);
        tree.eachItemOfSubTray(subTray, add);
      });
      tree.eachItemOfTray(tray, add);
    });
  }
  // The walk yields ids in document order, but writeCompanion looks them up with a binary search,
  // which needs them ascending.
  std::sort(ids.begin(), ids.end());
  return ids;
}

// The document in the Infobase layout: one element a line, two blanks of indentation
// per level, self-closing empty elements, no line feed after the last line.
class XmlWriter {
 public:
  XmlWriter(InfobaseExportWriter::Rows& rows, const Tree& tree, const InfobaseExportWriter::Output& output)
      : _rows(rows), _tree(tree), _pieces(output) {}

  bool write(const std::string& exportId, const std::string& serial) {
    // The reference stays good across hand-ons, because Pieces clears its string and does not
    // replace it.
    std::string& out = _pieces.text();
    out += DECLARATION;
    out += '<';
    out += InfobaseExportWriter::ROOT_NAME;
    out += ">\n";
    out.append(INDENT, ' ');
    out += "<properties";
    text("name", InfobaseExportWriter::ROOT_NAME);
    text("id", exportId);
    text("serial", serial);
    out += "/>";
    for (const Shape& slice : _tree.slices()) {
      if (!writeSlice(slice)) return false;
    }
    // Each line begins with its own line feed instead of ending with one, which is how the
    // document ends without a trailing one.
    _pieces.text() += "\n</";
    _pieces.text() += InfobaseExportWriter::ROOT_NAME;
    _pieces.text() += '>';
    return _pieces.handOn();
  }

  [[nodiscard]] const std::string& failure() const { return _failure; }

 private:
  bool writeSlice(const Shape& slice) {
    bool hasTrays = false;
    // The start tag must already say whether it closes itself, so the trays are looked for before
    // the slice's line is written.
    _tree.eachTrayOf(slice, [&hasTrays](const Shape&) { hasTrays = true; });
    if (!open("domain", slice, 1, hasTrays, Extra::None)) return false;
    bool ok = true;
    // The walk cannot be stopped from inside, so after a failure the remaining trays are still
    // visited but ok keeps them from being written.
    _tree.eachTrayOf(slice, [&](const Shape& tray) { ok = ok && writeTray(tray); });
    if (ok && hasTrays) close("domain", 1);
    return ok && _pieces.handOnWhenFull();
  }

  bool writeTray(const Shape& tray) {
    bool hasChildren = false;
    _tree.eachSubTrayOf(tray, [&hasChildren](const Shape&) { hasChildren = true; });
    _tree.eachItemOfTray(tray, [&hasChildren](const Shape&) { hasChildren = true; });
    if (!open("tabs", tray, 2, hasChildren, Extra::SelectedAndChildTypes)) return false;
    bool ok = true;
    _tree.eachSubTrayOf(tray, [&](const Shape& subTray) {
      if (!ok) return;
      // _items and _ids are buffers shared by all holders. They are filled and used up for one
      // holder at a time, so the tray's own items may only be collected once its sub-trays are
      // finished.
      _items.clear();
      _tree.eachItemOfSubTray(subTray, [this](const Shape& item) { _items.push_back(item); });
      ok = open("subtabs", subTray, 3, !_items.empty(), Extra::Selected) && writeItems("subtabschildren", 4);
      // Goes by the shapes, as the start tag did, and not by the rows actually written. If every
      // item has vanished since, the element is still closed properly, just with nothing inside.
      if (ok && !_items.empty()) close("subtabs", 3);
    });
    if (!ok) return false;
    _items.clear();
    _tree.eachItemOfTray(tray, [this](const Shape& item) { _items.push_back(item); });
    if (!writeItems("tabchildren", 3)) return false;
    if (hasChildren) close("tabs", 2);
    return _pieces.handOnWhenFull();
  }

  // The items of one holder, read together (they stand in id order).
  bool writeItems(const char* element, std::size_t depth) {
    if (_items.empty()) return true;
    _ids.clear();
    for (const Shape& item : _items) _ids.push_back(item.id);
    // next walks through _items in step with the rows, both in ascending id. If 5, 7 and 9 are
    // expected and 7 is gone, the row 9 moves next past 7 and matches the third entry. Rows out of
    // order would be dropped without a message.
    std::size_t next = 0;
    bool ok = true;
    const bool read = _rows.records(_ids, [&](const vODataObject& row) {
      // A row that went between the reads of the shapes and of the rows is left out.
      while (next < _items.size() && _items[next].id < row.id) ++next;
      if (next >= _items.size() || _items[next].id != row.id) return true;
      ok = writeElement(element, row, depth, false, Extra::Selected);
      ++next;
      return ok;
    });
    // A stop asked for by the callback still counts as a successful read, so a refused write shows
    // only in ok. It leaves _failure empty, and write then supplies its general message.
    if (!read && _failure.empty()) _failure = "the items could not be read";
    return read && ok;
  }

  enum class Extra { None, Selected, SelectedAndChildTypes };

  // The element's line with the ten attributes every unit carries, in their order,
  // and those of its kind; self-closing when nothing is written inside.
  bool open(const char* element, const Shape& shape, std::size_t depth, bool hasChildren, Extra extra) {
    // A slice, tray or sub-tray that can no longer be read ends the export, unlike a missing item,
    // because its children would have no element to stand in.
    const auto row = _rows.record(shape.id);
    if (!row) {
      _failure = "the row " + std::to_string(shape.id) + " could not be read";
      return false;
    }
    return writeElement(element, *row, depth, hasChildren, extra);
  }

  bool writeElement(const char* element, const vODataObject& row, std::size_t depth, bool hasChildren, Extra extra) {
    std::string& out = _pieces.text();
    out += '\n';
    out.append(depth * INDENT, ' ');
    out += '<';
    out += element;
    text("name", row.name);
    number("id", row.id);
    number("typeId", row.typeId);
    number("domainId", row.domainId);
    text("content", row.content);
    number("parentId", row.parentId);
    flag("isEnabled", row.isEnabled);
    text("path", row.path);
    number("region", row.region);
    text("price", InfobaseExportWriter::formatNumber(row.price));
    if (extra != Extra::None) flag("isSelected", false);
    if (extra == Extra::SelectedAndChildTypes) text("childTypes", jsonText(childTypesOf(row)));
    out += hasChildren ? ">" : "/>";
    // The size is checked once the tag is complete, so the document's pieces are cut between tags
    // and not inside one.
    return _pieces.handOnWhenFull();
  }

  void close(const char* element, std::size_t depth) {
    std::string& out = _pieces.text();
    out += '\n';
    out.append(depth * INDENT, ' ');
    out += "</";
    out += element;
    out += '>';
  }

  void text(const char* name, std::string_view value) {
    std::string& out = _pieces.text();
    out += ' ';
    out += name;
    out += "=\"";
    InfobaseExportWriter::appendEscaped(out, value);
    out += '"';
  }
  void number(const char* name, std::int32_t value) {
    // Sixteen characters hold any 32-bit number; the longest, -2147483648, has eleven. The
    // conversion therefore cannot run out of room.
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    text(name, std::string_view(digits, static_cast<std::size_t>(end - digits)));
  }
  void flag(const char* name, bool value) { text(name, value ? "true" : "false"); }

  InfobaseExportWriter::Rows& _rows;
  const Tree& _tree;
  Pieces _pieces;
  std::vector<Shape> _items;
  std::vector<std::int32_t> _ids;
  std::string _failure;
};

// One map of the companion, member by member in key order. Two members whose keys
// would be the same are both keyed apart (InfobaseCompanion::separatedKey).
class MapWriter {
 public:
  explicit MapWriter(Pieces& pieces) : _pieces(pieces) {}

  // Keeps one member back, because whether its key is shared is known only when the next one
  // arrives. This works only if units come in key order, so that equal keys are neighbours. In the
  // concatenation the snapshot query sorts by, "Box1" with id 2 and "Box" with id 12 both give
  // "Box12". In a longer run each member is compared with the one before it, so all are marked.
  bool add(const vODataObject& unit, std::string value) {
    std::string name = InfobaseExportWriter::xmlText(unit.name);
    // The order of the fields matters: a braced list is evaluated from left to right, so the key
    // is made before the name is moved away.
    Member member{InfobaseCompanion::key(name, unit.id), std::move(name), unit.id, std::move(value), false};
    if (_pending && _pending->key == member.key) {
      _pending->sharesKey = true;
      member.sharesKey = true;
    }
    const bool handed = emitPending();
    _pending = std::move(member);
    return handed;
  }

  // Must be called once after the last add, or the member held back is lost. The text may still be
  // in Pieces afterwards and needs its own handOn.
  bool finish() { return emitPending(); }

 private:
  struct Member {
    std::string key;
    std::string name;
    std::int32_t id;
    std::string value;
    bool sharesKey;
  };

  bool emitPending() {
    if (!_pending) return true;
    std::string& out = _pieces.text();
    if (_count++ > 0) out += ',';
    // The key goes through jsonText for its quotes and escapes, while the value below is already
    // JSON and is added as it is.
    out += jsonText(Companion(_pending->sharesKey ? InfobaseCompanion::separatedKey(_pending->name, _pending->id)
                                                  : _pending->key));
    out += ':';
    out += _pending->value;
    _pending.reset();
    return _pieces.handOnWhenFull();
  }

  Pieces& _pieces;
  std::optional<Member> _pending;
  std::size_t _count = 0;
};

// An anonymous file for text that waits its turn, removed when this goes.
class Spill {
 public:
  // tmpfile can return null. The constructor does not report it; the first write or copyTo does,
  // by returning false.
  Spill() : _file(std::tmpfile()) {}
  ~Spill() {
    if (_file != nullptr) std::fclose(_file);
  }
  Spill(const Spill&) = delete;
  Spill& operator=(const Spill&) = delete;

  bool write(std::string_view text) {
    return _file != nullptr && std::fwrite(text.data(), 1, text.size(), _file) == text.size();
  }
  // Hands what was written on to the output, a piece at a time.
  bool copyTo(const InfobaseExportWriter::Output& output) {
    // C requires a flush or a repositioning between writing and reading one stream, and the
    // reading has to start at the beginning. Nothing may be written to the spill after this.
    if (_file == nullptr || std::fflush(_file) != 0 || std::fseek(_file, 0, SEEK_SET) != 0) return false;
    std::string piece(PIECE_BYTES, '\0');
    while (true) {
      const std::size_t read = std::fread(piece.data(), 1, piece.size(), _file);
      if (read > 0 && !output(std::string_view(piece.data(), read))) return false;
      // A short read means the end or an error, and ferror tells them apart. A file of exactly one
      // piece takes a second read, which returns 0 bytes. Pieces are cut by byte count, so one may
      // end in the middle of a UTF-8 character, and an output must not treat it as complete text.
      if (read < piece.size()) return std::ferror(_file) == 0;
    }
  }

 private:
  std::FILE* _file;
};

std::string childTypesText(const vODataObject& unit) {
  if (!unit.childTypes || unit.childTypes->empty()) return "[]";
  return jsonText(childTypesOf(unit));
}

bool hasPictures(const vODataObject& unit) {
  const auto& lists = unit.pixieObject;
  return lists && (!lists->smallThumbnailURL.empty() || !lists->largeThumbnailURL.empty() || !lists->maxPictureURL.empty());
}

// The companion: the child types of every written tray, sub-tray and item, the
// export id, and the picture lists of every written item. One read in key order
// gives both maps; the second waits in a spill file until the first is written.
bool writeCompanion(InfobaseExportWriter::Rows& rows, const std::vector<std::int32_t>& written,
                    const std::string& exportId, const InfobaseExportWriter::Output& output, std::string& error) {
  Pieces pieces(output);
  Spill spill;
  // Declared after the spill it writes to and before the Pieces that keeps a reference to it, so
  // each outlives its user.
  const InfobaseExportWriter::Output toSpill = [&spill](std::string_view text) { return spill.write(text); };
  Pieces pictures(toSpill);
  MapWriter childTypes(pieces);
  MapWriter pictureLists(pictures);
  const auto isWritten = [&written](std::int32_t id) { return std::binary_search(written.begin(), written.end(), id); };
  bool handed = true;
  pieces.text() += "{\"childTypes\":{";
  const bool read = rows.inKeyOrder([&](const vODataObject& unit) {
    // Rows the tree does not reach, such as a tray with an unknown domainId, are passed over so
    // that the companion has no entry without an element in the XML.
    if (!isWritten(unit.id)) return true;
    handed = childTypes.add(unit, childTypesText(unit));
    // Trays and sub-trays have an entry in the first map only; items go on to the second.
    if (!handed || !isItem(unit.typeId)) return handed;
    if (!unit.pixieObject) {
      handed = pictureLists.add(unit, "{}");
    } else if (!hasPictures(unit)) {
      handed = pictureLists.add(unit, jsonText(pictureListsOf(unit)));
    } else {
      // The details name the whole row: it is read in full.
      const auto row = rows.record(unit.id);
      handed = row && pictureLists.add(unit, jsonText(pictureListsOf(*row)));
    }
    return handed;
  });
  if (!read) error = "the rows could not be read in key order";
  // The order counts: finish releases the member each map still holds, and only then can the
  // pictures be handed to the spill. The text in pieces needs no hand-on yet, as more is added to
  // it below.
  if (!read || !handed || !childTypes.finish() || !pictureLists.finish() || !pictures.handOn()) return false;
  pieces.text() += "},\"id\":";
  pieces.text() += jsonText(Companion(InfobaseExportWriter::xmlText(exportId)));
  pieces.text() += ",\"pixieObject\":{";
  // copyTo goes straight to the output and bypasses pieces, so the text collected so far has to
  // leave first or it would land after the picture lists.
  if (!pieces.handOn() || !spill.copyTo(output)) return false;
  pieces.text() += "}}";
  return pieces.handOn();
}

// Rows at hand, the companion's in the exact order of their keys.
class MemoryRows : public InfobaseExportWriter::Rows {
 public:
  // Keeps a reference to the rows and pointers into them, so the vector must outlive this object
  // and stay unchanged. If an id occurs twice, the first row is the one record finds.
  explicit MemoryRows(const std::vector<vODataObject>& rows) : _rows(rows) {
    for (const auto& row : rows) _byId.emplace(row.id, &row);
  }
  bool shapes(std::vector<Shape>& into) override {
    for (const auto& row : _rows) into.push_back({row.id, row.typeId, row.domainId, row.parentId});
    return true;
  }
  std::optional<vODataObject> record(std::int32_t id) override {
    const auto found = _byId.find(id);
    if (found == _byId.end()) return std::nullopt;
    return *found->second;
  }
  bool records(const std::vector<std::int32_t>& ids, const std::function<bool(const vODataObject&)>& each) override {
    for (const std::int32_t id : ids) {
      const auto found = _byId.find(id);
      // Stopping at the caller's wish is not a failed read, hence true; the caller keeps track of
      // why it stopped.
      if (found != _byId.end() && !each(*found->second)) return true;
    }
    return true;
  }
  bool inKeyOrder(const std::function<bool(const vODataObject&)>& each) override {
    std::vector<std::pair<std::string, const vODataObject*>> keyed;
    for (const auto& row : _rows) {
      if (row.typeId != TYPE_SLICE) keyed.emplace_back(InfobaseCompanion::key(InfobaseExportWriter::xmlText(row.name), row.id), &row);
    }
    // std::string compares its bytes as unsigned values, so non-ASCII names sort after ASCII ones
    // whatever the locale.
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [key, row] : keyed) {
      if (!each(*row)) return true;
    }
    return true;
  }

 private:
  const std::vector<vODataObject>& _rows;
  std::unordered_map<std::int32_t, const vODataObject*> _byId;
};

// The rows of a snapshot, each read when its turn comes; the key order is the
// engine's, which is the companion's for every name the export writes as it stands.
class SnapshotRows : public InfobaseExportWriter::Rows {
 public:
  explicit SnapshotRows(SqlSnapshot& snapshot) : _snapshot(snapshot) {}
  bool shapes(std::vector<Shape>& into) override {
    return _snapshot.each("select nId, nTypeId, nDomainId, nParentId from mainApp order by nId", {},
                          [&into](const std::vector<Value>& columns) {
                            into.push_back({UnitRowReader::integerOf(columns[0]), UnitRowReader::integerOf(columns[1]),
                                            UnitRowReader::integerOf(columns[2]), UnitRowReader::integerOf(columns[3])});
                            return true;
                          },
                          _error);
  }
  std::optional<vODataObject> record(std::int32_t id) override {
    // Prepared at the first call and kept, since this runs once for nearly every element of the
    // document. If preparing fails, _byId stays empty and the next call tries again.
    if (!_byId) _byId = _snapshot.prepare(std::string("select ") + UnitRowReader::UNIT_COLUMNS + " from mainApp where nId = ?", _error);
    if (!_byId) return std::nullopt;
    std::optional<vODataObject> found;
    const bool read = _snapshot.run(*_byId, {id}, [&found](const std::vector<Value>& columns) {
      found = UnitRowReader::fromColumns(columns);
      return false;
    }, _error);
    return read ? found : std::nullopt;
  }
  bool records(const std::vector<std::int32_t>& ids, const std::function<bool(const vODataObject&)>& each) override {
    for (const std::int32_t id : ids) {
      const auto row = record(id);
      if (row && !each(*row)) return true;
    }
    return true;
  }
  // Only what the companion keys and lists need goes through the sort.
  bool inKeyOrder(const std::function<bool(const vODataObject&)>& each) override {
    // The 4 is TYPE_SLICE and must change with it. "is not" also keeps rows whose type is null,
    // which "<>" would drop. Without ifnull a null name would make the whole sort key null,
    // because joining null with the id gives null, and such rows would no longer sort by their id.
    return _snapshot.each("select nId, nTypeId, sName, sPixieList, sChildTypes from mainApp where nTypeId is not 4 "
                          "order by ifnull(sName, '') || nId",
                          {}, [&each](const std::vector<Value>& columns) {
                            vODataObject unit;
                            unit.id = UnitRowReader::integerOf(columns[0]);
                            unit.typeId = UnitRowReader::integerOf(columns[1]);
                            unit.name = UnitRowReader::textOf(columns[2]);
                            unit.pixieObject = UnitRowReader::readPixieList(columns[3]);
                            *unit.childTypes = UnitRowReader::readChildTypes(columns[4], UnitRowReader::ChildTypesRule::Parser);
                            return each(unit);
                          },
                          _error);
  }
  [[nodiscard]] const std::string& error() const { return _error; }

 private:
  static constexpr std::size_t IDS_PER_READ = 64;
  SqlSnapshot& _snapshot;
  std::optional<std::size_t> _byId;
  std::optional<std::size_t> _byIds;
  std::string _error;
};

}  // namespace

// The document and the companion are written at once, each from its own rows: both
// know from the rows' places which rows the document holds.
bool InfobaseExportWriter::write(Rows& documentRows, Rows& companionRows, const std::string& exportId,
                                 const std::string& serial, const Output& xml, const Output& companion,
                                 std::string& error) {
  try {
    // Only the document's rows are asked for the shapes; the companion works from the ids derived
    // from them. Two sources that differ would give texts that do not match.
    std::vector<Shape> shapes;
    if (!documentRows.shapes(shapes) || shapes.empty()) {
      error = "there are no rows to export";
      return false;
    }
    const Tree tree(std::move(shapes));
    const std::vector<std::int32_t> written = writtenIds(tree);
    std::string companionError;
    // From here the two outputs are called from different threads, so they must not share
    // unguarded state. The future of std::async waits in its destructor; as tree, written and
    // companionError are declared before it, they are still there for the thread even if the
    // document throws.
    auto companionWritten = std::async(std::launch::async, [&] {
      try {
        return writeCompanion(companionRows, written, exportId, companion, companionError);
      } catch (const std::exception& failure) {
        companionError = failure.what();
        return false;
      }
    });
    XmlWriter document(documentRows, tree, xml);
    const bool documentWritten = document.write(exportId, serial);
    // Waits for the companion even when the document has already failed: nothing cancels it, and
    // companionError may only be read once the thread has ended. If both failed, the document's
    // message is the one reported.
    const bool companionDone = companionWritten.get();
    if (!documentWritten) {
      error = document.failure().empty() ? "the XML could not be written" : document.failure();
      return false;
    }
    if (!companionDone) {
      error = companionError.empty() ? "the companion could not be written" : companionError;
      return false;
    }
    return true;
  } catch (const std::exception& failure) {
    error = failure.what();
    return false;
  }
}

bool InfobaseExportWriter::write(SqlSnapshot& document, SqlSnapshot& companionRows, const std::string& exportId,
                                 const std::string& serial, const Output& xml, const Output& companion,
                                 std::string& error) {
  // One source for each thread, because each keeps its own prepared statement and error text while
  // it reads.
  SnapshotRows documentSource(document);
  SnapshotRows companionSource(companionRows);
  const bool written = write(documentSource, companionSource, exportId, serial, xml, companion, error);
  for (const auto* source : {&documentSource, &companionSource}) {
    // Adds the database's own message to the general one, from both sources if both have one. Both
    // threads have ended by now, so the error texts no longer change.
    if (!written && !source->error().empty()) error += ": " + source->error();
  }
  return written;
}

InfobaseExport InfobaseExportWriter::build(const std::vector<vODataObject>& rows, const std::string& exportId,
                                           const std::string& serial) {
  MemoryRows source(rows);
  InfobaseExport result;
  std::string error;
  // One source serves both threads, which works because the methods of MemoryRows only read its
  // members. The two callbacks append to separate strings for the same reason. With no rows,
  // neither is called and both texts stay empty.
  write(
      source, source, exportId, serial,
      [&result](std::string_view piece) {
        result.xml.append(piece);
        return true;
      },
      [&result](std::string_view piece) {
        result.companion.append(piece);
        return true;
      },
      error);
  return result;
}

}  // namespace ossel
