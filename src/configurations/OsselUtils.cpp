#include "configurations/OsselUtils.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <unordered_set>

#include "utils/DebugLog.h"
#include "utils/Utils.h"
#include "utils/XmlText.h"

namespace ossel {

namespace {

constexpr std::int32_t TYPE_TRAY = 0;
constexpr std::int32_t TYPE_JOT = 1;
constexpr std::int32_t TYPE_PHOTO_GROUP = 3;
constexpr std::int32_t SETTINGS_DOMAIN = 5;
constexpr std::int32_t LAST_DOMAIN = 10;
constexpr std::size_t TEMP_UID_LENGTH = 10;
constexpr const char* PICTURE_LISTS[] = {"smallThumbnailURL", "largeThumbnailURL", "maxPictureURL"};

std::string_view withoutLeadingBlanks(const char* text) {
  std::string_view view(text);
  while (!view.empty() && (view.front() == ' ' || view.front() == '\t' || view.front() == '\n' ||
                           view.front() == '\r')) {
    view.remove_prefix(1);
  }
  return view;
}

// A decimal integer from the leading digits (with a sign); 0 when there are none or
// the number does not fit.
std::int32_t integerOf(const pugi::xml_node& node, const char* name) {
  std::string_view text = withoutLeadingBlanks(node.attribute(name).value());
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || value < std::numeric_limits<std::int32_t>::min() ||
      value > std::numeric_limits<std::int32_t>::max()) {
    return 0;
  }
  return static_cast<std::int32_t>(value);
}

// A decimal real number from the leading characters; 0 when there is none or it is
// not finite ("NaN", "Infinity", out of range).
double realOf(const pugi::xml_node& node, const char* name) {
  std::string_view text = withoutLeadingBlanks(node.attribute(name).value());
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || !std::isfinite(value)) return 0;
  return value;
}

std::string textOf(const pugi::xml_node& node, const char* name) {
  return XmlText::keepXmlChars(node.attribute(name).value());
}

bool flagOf(const pugi::xml_node& node, const char* name) {
  return std::string_view(node.attribute(name).value()) == "true";
}

bool isItemType(std::int32_t typeId) { return typeId >= TYPE_JOT && typeId <= TYPE_PHOTO_GROUP; }

std::string propertyOf(const pugi::xml_document& document, const char* name) {
  return document.document_element().child("properties").attribute(name).value();
}

}  // namespace

// Appends what it reads to the four lists.
class OsselUtils::Reader {
 public:
  Reader(std::string exportId, const nlohmann::json* companion, std::vector<ImportList>& lists)
      : _exportId(std::move(exportId)), _companion(companion), _lists(lists) {}

  void readDomain(const pugi::xml_node& element) {
    const std::int32_t domainId = integerOf(element, "domainId");
    if (!OsselUtils::isImportedDomain(domainId)) return;
    ImportRecord domain;
    domain.name = textOf(element, "name");
    domain.content = textOf(element, "content");
    domain.id = integerOf(element, "id");
    domain.typeId = integerOf(element, "typeId");
    domain.domainId = domainId;
    domain.isEnabled = true;
    domain.region = integerOf(element, "region");
    _lists[OsselUtils::DOMAINS].list.push_back(std::move(domain));
    for (const pugi::xml_node& tabs : element.children("tabs")) readTray(tabs, domainId);
  }

 private:
  void readTray(const pugi::xml_node& element, std::int32_t domainId) {
    ImportRecord tray = unitOf(element, domainId);
    tray.typeId = TYPE_TRAY;
    tray.region = integerOf(element, "region");
    tray.childTypes = getChildTypes2(element.attribute("childTypes").value());
    tray.tempUID = freshUid();
    const std::string trayUid = tray.tempUID;
    const std::vector<std::int32_t> trayTypes = tray.childTypes;
    _lists[OsselUtils::TABS].list.push_back(std::move(tray));
    for (const pugi::xml_node& subtabs : element.children("subtabs")) {
      ImportRecord subTray = unitOf(subtabs, domainId);
      subTray.typeId = TYPE_TRAY;
      subTray.childTypes = trayTypes;
      subTray.tempUID = freshUid();
      subTray.tabParentUID = trayUid;
      const std::string subTrayUid = subTray.tempUID;
      _lists[OsselUtils::SUBTABS].list.push_back(std::move(subTray));
      for (const pugi::xml_node& item : subtabs.children("subtabschildren")) readItem(item, domainId, subTrayUid);
    }
    for (const pugi::xml_node& item : element.children("tabchildren")) readItem(item, domainId, trayUid);
  }

  void readItem(const pugi::xml_node& element, std::int32_t domainId, const std::string& parentUid) {
    ImportRecord item = unitOf(element, domainId);
    item.typeId = integerOf(element, "typeId");
    if (!isItemType(item.typeId)) {
      DebugLog::log("import: an item of type " + std::to_string(item.typeId) + " is not read");
      return;
    }
    item.price = realOf(element, "price");
    item.tabParentUID = parentUid;
    // The companion is keyed by the name as the export stored it; a name that lost
    // characters XML cannot hold is tried as it reads now too.
    const std::string oldId = std::to_string(item.id);
    item.pixieList = getPixieObject(_exportId, element.attribute("name").value(), oldId, _companion);
    if (!item.pixieList && item.name != element.attribute("name").value()) {
      item.pixieList = getPixieObject(_exportId, item.name, oldId, _companion);
    }
    _lists[OsselUtils::CHILDREN].list.push_back(std::move(item));
  }

  // The fields every tray, sub-tray and item reads alike.
  static ImportRecord unitOf(const pugi::xml_node& element, std::int32_t domainId) {
    ImportRecord unit;
    unit.name = textOf(element, "name");
    unit.content = textOf(element, "content");
    unit.id = integerOf(element, "id");
    unit.domainId = domainId;
    unit.isEnabled = flagOf(element, "isEnabled");
    return unit;
  }

  std::string freshUid() {
    std::string uid;
    do {
      uid = Utils::getUniqueId(TEMP_UID_LENGTH);
    } while (!_usedUids.insert(uid).second);
    return uid;
  }

  std::string _exportId;
  const nlohmann::json* _companion;
  std::vector<ImportList>& _lists;
  std::unordered_set<std::string> _usedUids;
};

bool OsselUtils::isImportedDomain(std::int32_t domainId) {
  return domainId >= 1 && domainId <= LAST_DOMAIN && domainId != SETTINGS_DOMAIN;
}

std::string OsselUtils::exportIdOf(const pugi::xml_document& document) { return propertyOf(document, "id"); }

std::string OsselUtils::serialOf(const pugi::xml_document& document) { return propertyOf(document, "serial"); }

bool OsselUtils::companionMatches(const nlohmann::json& companion, const std::string& exportId) {
  if (!companion.is_object()) return false;
  const auto id = companion.find("id");
  return id != companion.end() && id->is_string() && id->get_ref<const std::string&>() == exportId;
}

std::optional<std::vector<ImportList>> OsselUtils::parseXMLWithUser(const pugi::xml_document& document,
                                                                    const nlohmann::json* companion) {
  const pugi::xml_node top = document.first_child();
  if (!top || top.type() != pugi::node_element) return std::nullopt;
  std::vector<ImportList> lists{{LIST_DOMAINS, {}}, {LIST_TABS, {}}, {LIST_SUBTABS, {}}, {LIST_CHILDREN, {}}};
  Reader reader(exportIdOf(document), companion, lists);
  for (const pugi::xml_node& domain : top.children("domain")) reader.readDomain(domain);
  return lists;
}

std::optional<Value> OsselUtils::getPixieObject(const std::string& exportId, const std::string& name,
                                                const std::string& oldId, const nlohmann::json* companion) {
  if (companion == nullptr || !companionMatches(*companion, exportId)) return std::nullopt;
  const auto map = companion->find("pixieObject");
  if (map == companion->end() || !map->is_object()) return std::nullopt;
  const auto entry = map->find(name + oldId);
  if (entry == map->end() || !entry->is_object()) return std::nullopt;
  Value lists = Value::object();
  for (const char* list : PICTURE_LISTS) {
    const auto found = entry->find(list);
    if (found != entry->end() && found->is_array()) lists[list] = Value(*found);
  }
  // An entry without lists (a snippet's or a jot's) gives an item without pictures.
  if (lists.empty()) return std::nullopt;
  return lists;
}

std::vector<std::int32_t> OsselUtils::getChildTypes2(const std::string& text) {
  std::vector<std::int32_t> types;
  const auto open = text.find('[');
  const auto close = text.find(']');
  if (open == std::string::npos || close == std::string::npos || close < open) return types;
  std::string_view inside(text.data() + open + 1, close - open - 1);
  while (!inside.empty()) {
    const auto comma = std::min(inside.find(','), inside.size());
    std::string_view piece = inside.substr(0, comma);
    while (!piece.empty() && piece.front() == ' ') piece.remove_prefix(1);
    std::int32_t type = 0;
    const auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), type);
    if (error == std::errc()) types.push_back(type);
    inside.remove_prefix(std::min(comma + 1, inside.size()));
  }
  return types;
}

void OsselUtils::checkList(const ImportList& list) {
  if (!DebugLog::canDebug()) return;
  DebugLog::log("import list " + list.name + ": " + std::to_string(list.list.size()) + " records");
  for (const ImportRecord& record : list.list) {
    DebugLog::log("  " + record.name + " id " + std::to_string(record.id) + " type " + std::to_string(record.typeId) +
                  " domain " + std::to_string(record.domainId) + " uid " + record.tempUID + " parent uid " +
                  record.tabParentUID);
  }
}

void OsselUtils::checkArrays(const std::vector<ImportList>& lists) {
  for (const ImportList& list : lists) checkList(list);
}

}  // namespace ossel
