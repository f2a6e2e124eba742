#include "workers/InfobaseExportWriter.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <unordered_map>

#include <nlohmann/json.hpp>
#include <pugixml.hpp>

#include "utils/Utf8.h"

namespace ossel {

namespace {

constexpr int TYPE_TRAY = 0;
constexpr int TYPE_SLICE = 4;
constexpr const char* DECLARATION = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
constexpr std::size_t INDENT = 2;

// The companion's members can number in the tens of thousands: a sorted map keeps
// inserting them cheap (member order is not significant).
using Companion = nlohmann::json;

bool isItem(const vODataObject& row) { return row.typeId != TYPE_TRAY && row.typeId != TYPE_SLICE; }

// The unit's name as the XML carries it, so that a reader finds the member by the
// name it read.
std::string companionKey(const vODataObject& row) {
  return InfobaseExportWriter::xmlText(row.name) + std::to_string(row.id);
}

void setText(pugi::xml_node node, const char* name, const std::string& value) {
  node.append_attribute(name).set_value(value.c_str());
}

void setInt(pugi::xml_node node, const char* name, int value) {
  node.append_attribute(name).set_value(std::to_string(value).c_str());
}

void setBool(pugi::xml_node node, const char* name, bool value) {
  node.append_attribute(name).set_value(value ? "true" : "false");
}

// The ten attributes every unit element carries, in their order.
void setUnitAttributes(pugi::xml_node node, const vODataObject& row) {
  setText(node, "name", row.name);
  setInt(node, "id", row.id);
  setInt(node, "typeId", row.typeId);
  setInt(node, "domainId", row.domainId);
  setText(node, "content", row.content);
  setInt(node, "parentId", row.parentId);
  setBool(node, "isEnabled", row.isEnabled);
  setText(node, "path", row.path);
  setInt(node, "region", row.region);
  setText(node, "price", InfobaseExportWriter::formatNumber(row.price));
}

Companion childTypesOf(const vODataObject& row) {
  if (!row.childTypes || !row.childTypes->is_array()) return Companion::array();
  return Companion(*row.childTypes);
}

Companion pictureListsOf(const vODataObject& row) {
  if (!row.pixieObject) return Companion::object();
  const PixieObject& lists = *row.pixieObject;
  Companion value = {{"smallThumbnailURL", lists.smallThumbnailURL},
                     {"largeThumbnailURL", lists.largeThumbnailURL},
                     {"maxPictureURL", lists.maxPictureURL}};
  const bool hasPictures = !lists.smallThumbnailURL.empty() || !lists.largeThumbnailURL.empty() ||
                           !lists.maxPictureURL.empty();
  if (hasPictures) {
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

// Rows grouped by parent, each group in ascending id.
class TreeIndex {
 public:
  explicit TreeIndex(const std::vector<vODataObject>& rows) {
    for (const auto& row : rows) {
      if (row.typeId == TYPE_SLICE) {
        _slices.push_back(&row);
      } else {
        _children[row.parentId].push_back(&row);
      }
    }
  }
  [[nodiscard]] const std::vector<const vODataObject*>& slices() const { return _slices; }
  [[nodiscard]] const std::vector<const vODataObject*>& childrenOf(int parentId) const {
    const auto found = _children.find(parentId);
    return found == _children.end() ? _none : found->second;
  }

 private:
  std::vector<const vODataObject*> _slices;
  std::unordered_map<int, std::vector<const vODataObject*>> _children;
  std::vector<const vODataObject*> _none;
};

class DocumentBuilder {
 public:
  DocumentBuilder(const std::string& exportId, const std::string& serial) {
    _root = _document.append_child(InfobaseExportWriter::ROOT_NAME);
    auto properties = _root.append_child("properties");
    setText(properties, "name", InfobaseExportWriter::ROOT_NAME);
    setText(properties, "id", exportId);
    setText(properties, "serial", serial);
    _companion = {{"id", InfobaseExportWriter::xmlText(exportId)}, {"childTypes", Companion::object()}, {"pixieObject", Companion::object()}};
  }

  void addTree(const TreeIndex& tree) {
    for (const vODataObject* slice : tree.slices()) {
      auto domain = _root.append_child("domain");
      setUnitAttributes(domain, *slice);
      for (const vODataObject* tray : tree.childrenOf(0)) {
        if (tray->typeId == TYPE_TRAY && tray->domainId == slice->id) addTray(domain, *tray, tree);
      }
    }
  }

  [[nodiscard]] const pugi::xml_document& document() const { return _document; }
  [[nodiscard]] const Companion& companion() const { return _companion; }

 private:
  void addTray(pugi::xml_node domain, const vODataObject& tray, const TreeIndex& tree) {
    auto tabs = domain.append_child("tabs");
    setUnitAttributes(tabs, tray);
    setBool(tabs, "isSelected", false);
    setText(tabs, "childTypes", childTypesOf(tray).dump());
    addChildTypes(tray);
    const auto& children = tree.childrenOf(tray.id);
    for (const vODataObject* subTray : children) {
      if (subTray->typeId != TYPE_TRAY) continue;
      auto subtabs = tabs.append_child("subtabs");
      setUnitAttributes(subtabs, *subTray);
      setBool(subtabs, "isSelected", false);
      addChildTypes(*subTray);
      for (const vODataObject* item : tree.childrenOf(subTray->id)) {
        if (isItem(*item)) addItem(subtabs, "subtabschildren", *item);
      }
    }
    for (const vODataObject* item : children) {
      if (isItem(*item) && item->domainId == tray.domainId) addItem(tabs, "tabchildren", *item);
    }
  }

  void addItem(pugi::xml_node parent, const char* element, const vODataObject& item) {
    auto node = parent.append_child(element);
    setUnitAttributes(node, item);
    setBool(node, "isSelected", false);
    addChildTypes(item);
    _companion["pixieObject"][companionKey(item)] = pictureListsOf(item);
  }

  void addChildTypes(const vODataObject& unit) {
    _companion["childTypes"][companionKey(unit)] = childTypesOf(unit);
  }

  pugi::xml_document _document;
  pugi::xml_node _root;
  Companion _companion;
};

// Writes the document in the Infobase layout: one element a line, two blanks of
// indentation per level, self-closing empty elements, no line feed after the last line.
class XmlTextWriter {
 public:
  explicit XmlTextWriter(std::string& out) : _out(out) {}

  void writeElement(const pugi::xml_node& node, std::size_t depth) {
    if (depth > 0) _out += '\n';
    _out.append(depth * INDENT, ' ');
    _out += '<';
    _out += node.name();
    for (const auto& attribute : node.attributes()) {
      _out += ' ';
      _out += attribute.name();
      _out += "=\"";
      InfobaseExportWriter::appendEscaped(_out, attribute.value());
      _out += '"';
    }
    auto child = node.first_child();
    if (!child) {
      _out += "/>";
      return;
    }
    _out += '>';
    for (; child; child = child.next_sibling()) writeElement(child, depth + 1);
    _out += '\n';
    _out.append(depth * INDENT, ' ');
    _out += "</";
    _out += node.name();
    _out += '>';
  }

 private:
  std::string& _out;
};

// What XML 1.0 lets a document hold: tab, line feed, carriage return and every
// character from U+0020 on but the surrogates, U+FFFE and U+FFFF.
bool isXmlCharacter(char32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
         c >= 0x10000;
}

constexpr const char* REPLACEMENT_UTF8 = "\xEF\xBF\xBD";  // U+FFFD

// Copies text, writing U+FFFD for every character XML 1.0 forbids (another control
// character, a malformed UTF-8 sequence), so that any parser reads the result. With
// `escape`, "&", "<", '"' become entity references and line feed, carriage return
// and tab character references, as an attribute value needs.
void appendXmlCharacters(std::string& out, std::string_view text, bool escape) {
  std::size_t runStart = 0;
  std::size_t at = 0;
  const auto flush = [&](std::size_t end) { out.append(text.substr(runStart, end - runStart)); };
  while (at < text.size()) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte >= 0x80) {
      const std::size_t start = at;
      const auto character = Utf8::next(text, at);
      if (character && isXmlCharacter(*character)) continue;
      flush(start);
      out += REPLACEMENT_UTF8;
      runStart = at;
      continue;
    }
    const char c = static_cast<char>(byte);
    const bool control = byte < 0x20 && c != '\n' && c != '\r' && c != '\t';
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

Decimal shortestDecimal(double value) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  const std::string text(buffer, result.ptr);
  const auto e = text.find('e');
  Decimal decimal;
  for (std::size_t i = 0; i < e; ++i) {
    if (text[i] != '.') decimal.digits += text[i];
  }
  decimal.exponent = std::atoi(text.c_str() + e + 1) + 1;
  while (decimal.digits.size() > 1 && decimal.digits.back() == '0') decimal.digits.pop_back();
  return decimal;
}

}  // namespace

std::string InfobaseExportWriter::formatNumber(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
  if (value == 0) return "0";
  std::string out = value < 0 ? "-" : "";
  const Decimal decimal = shortestDecimal(std::fabs(value));
  const int k = static_cast<int>(decimal.digits.size());
  const int n = decimal.exponent;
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
  const long absoluteOffset = std::labs(offsetMinutes);
  char date[96];
  std::snprintf(date, sizeof date, "%s %s %d %02d:%02d:%02d GMT%c%02ld%02ld %d", WEEKDAYS[local.tm_wday],
                MONTHS[local.tm_mon], local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                offsetMinutes < 0 ? '-' : '+', absoluteOffset / 60, absoluteOffset % 60, local.tm_year + 1900);
  return serial + date;
}

InfobaseExport InfobaseExportWriter::build(const std::vector<vODataObject>& rows, const std::string& exportId,
                                           const std::string& serial) {
  DocumentBuilder builder(exportId, serial);
  builder.addTree(TreeIndex(rows));
  // The two texts are independent: the companion is written out beside the XML.
  // A picture URL that is not UTF-8 is written with U+FFFD rather than failing the export.
  auto companion = std::async(std::launch::async, [&builder] {
    return builder.companion().dump(-1, ' ', false, Companion::error_handler_t::replace);
  });
  InfobaseExport result;
  result.xml.reserve(rows.size() * 256 + 256);
  result.xml += DECLARATION;
  XmlTextWriter(result.xml).writeElement(builder.document().document_element(), 0);
  result.companion = companion.get();
  return result;
}

}  // namespace ossel
