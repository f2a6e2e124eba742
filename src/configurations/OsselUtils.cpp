/*
 * Turns the XML of an export into flat lists of records for slices, trays, sub-trays and items.
 * Reading pulls one event at a time, keeps a stack of the open elements' kinds and hands each
 * finished record to a sink. Since the lists are flat, nesting is kept through temporary uids: a
 * sub-tray or item names its holder's uid. parseXMLWithUser reads the text twice when a companion
 * is given, first for the export id and then for the records, because pictures are taken from the
 * companion only if the ids match.
 */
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

// The item types run from TYPE_JOT to TYPE_PHOTO_GROUP, so isItemType accepts 1, 2 and 3 and
// refuses the tray type 0.
constexpr std::int32_t TYPE_TRAY = 0;
constexpr std::int32_t TYPE_JOT = 1;
constexpr std::int32_t TYPE_PHOTO_GROUP = 3;
// Has to equal OsselConfig::SETTINGS_DOMAIN, and LAST_DOMAIN the highest seeded id; neither is
// derived from there.
constexpr std::int32_t SETTINGS_DOMAIN = 5;
constexpr std::int32_t LAST_DOMAIN = 10;

// Needed because std::from_chars does not skip white space and would find no number in " 7".
std::string_view withoutLeadingBlanks(std::string_view view) {
  while (!view.empty() && (view.front() == ' ' || view.front() == '\t' || view.front() == '\n' ||
                           view.front() == '\r')) {
    view.remove_prefix(1);
  }
  return view;
}

// A decimal integer from the leading digits (with a sign); 0 when there are none or
// the number does not fit.
std::int32_t integerOf(const XmlPullReader& element, std::string_view name) {
  std::string_view text = withoutLeadingBlanks(element.attribute(name));
  // std::from_chars accepts a minus sign but no plus sign, so the plus is taken off first.
  // Characters after the digits are ignored: "+12px" gives 12.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  // Parsed in 64 bits so that the range test below can see a value such as 3000000000, which then
  // gives 0 instead of being cut down to 32 bits.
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
double realOf(const XmlPullReader& element, std::string_view name) {
  std::string_view text = withoutLeadingBlanks(element.attribute(name));
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  double value = 0;
  // The decimal sign is a point whatever the locale, so "3,50" reads as 3. The text "inf" parses
  // without an error, which is why the result is also tested for being finite.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || !std::isfinite(value)) return 0;
  return value;
}

std::string textOf(const XmlPullReader& element, std::string_view name) {
  return XmlText::keepXmlChars(element.attribute(name));
}

// The match is exact: "TRUE", "1" or a missing attribute reads as false.
bool flagOf(const XmlPullReader& element, std::string_view name) { return element.attribute(name) == "true"; }

bool isItemType(std::int32_t typeId) { return typeId >= TYPE_JOT && typeId <= TYPE_PHOTO_GROUP; }

// Collects the four lists.
class ListSink : public InfobaseRecordSink {
 public:
  // Holds a reference, so the lists must outlive the sink, and they must already have their four
  // entries because the methods index them without a check.
  explicit ListSink(std::vector<ImportList>& lists) : _lists(lists) {}
  void domain(ImportRecord record) override { _lists[OsselUtils::DOMAINS].list.push_back(std::move(record)); }
  void tray(ImportRecord record) override { _lists[OsselUtils::TABS].list.push_back(std::move(record)); }
  void subTray(ImportRecord record) override { _lists[OsselUtils::SUBTABS].list.push_back(std::move(record)); }
  void item(ImportRecord record) override { _lists[OsselUtils::CHILDREN].list.push_back(std::move(record)); }

 private:
  std::vector<ImportList>& _lists;
};

// Reads nothing but the properties.
class NoSink : public InfobaseRecordSink {
 public:
  void domain(ImportRecord) override {}
  void tray(ImportRecord) override {}
  void subTray(ImportRecord) override {}
  void item(ImportRecord) override {}
};

}  // namespace

// The document, sink and companion are kept by reference or pointer and must outlive the reading.
// Without a uid source, freshUid makes the uids itself.
OsselUtils::Reading::Reading(XmlPullReader& document, InfobaseRecordSink& sink, const InfobaseCompanion* companion,
                             UidSource uids, Items items)
    : _document(document), _sink(sink), _companion(companion), _uids(std::move(uids)), _items(items) {}

// Each element is known by where it stands: a slice under the root, a tray in a
// read slice, a sub-tray in a tray, an item in either. Anything else is passed over
// with all it holds.
OsselUtils::Reading::Status OsselUtils::Reading::read(std::size_t itemBudget) {
  // The budget counts from zero in each call, while the open elements, current uids and domain
  // stay in members. That lets a caller go on after Paused by calling read again.
  std::size_t items = 0;
  while (true) {
    switch (_document.next()) {
      case XmlPullReader::Event::StartElement: {
        const Kind parent = _open.empty() ? Kind::Other : _open.back();
        // The first element is taken as the root whatever its name is.
        const Kind kind = _open.empty() ? Kind::Root : startElement();
        // Pushed before an item is read, so the stack is already right when the budget pauses the
        // reading, and the item's end tag removes it in the next call.
        _open.push_back(kind);
        const std::string_view name = _document.name();
        const bool isItem = (parent == Kind::SubTray && name == "subtabschildren") ||
                            (parent == Kind::Tray && name == "tabchildren");
        // Items of a refused type do not use up the budget. With a budget of 2 the call returns
        // straight after the second item read, even if it is the last in the document; the next
        // call then reports Done. An item's own kind is Other, so elements inside it are not read.
        if (isItem && readItem(parent == Kind::SubTray ? _subTrayUid : _trayUid) && ++items >= itemBudget) {
          return Status::Paused;
        }
        break;
      }
      case XmlPullReader::Event::EndElement:
        _open.pop_back();
        break;
      case XmlPullReader::Event::EndOfDocument:
        return Status::Done;
      case XmlPullReader::Event::Refused:
        return Status::Refused;
    }
  }
}

// The kind of an element inside the root, read when it is a slice, tray or sub-tray.
OsselUtils::Reading::Kind OsselUtils::Reading::startElement() {
  // The stack is not empty here, since read handles the root itself.
  const Kind parent = _open.back();
  const std::string_view name = _document.name();
  if (parent == Kind::Root && name == "properties") {
    readProperties();
  } else if (parent == Kind::Root && name == "domain") {
    return readDomain();
  } else if (parent == Kind::Domain && name == "tabs") {
    readTray();
    return Kind::Tray;
  } else if (parent == Kind::Tray && name == "subtabs") {
    readSubTray();
    return Kind::SubTray;
  }
  return Kind::Other;
}

void OsselUtils::Reading::readProperties() {
  // The first properties element counts; a later one cannot change the export id.
  if (_propertiesRead) return;
  _propertiesRead = true;
  _exportId = std::string(_document.attribute("id"));
  _serial = std::string(_document.attribute("serial"));
}

OsselUtils::Reading::Kind OsselUtils::Reading::readDomain() {
  const std::int32_t domainId = integerOf(_document, "domainId");
  // Returning Other is what drops the whole slice: trays are recognised just under Kind::Domain,
  // so nothing below this element matches.
  if (!OsselUtils::isImportedDomain(domainId)) return Kind::Other;
  ImportRecord domain;
  domain.name = textOf(_document, "name");
  domain.content = textOf(_document, "content");
  domain.id = integerOf(_document, "id");
  domain.typeId = integerOf(_document, "typeId");
  domain.domainId = domainId;
  // Slices come in enabled whatever the export says, unlike trays and items, which read their
  // flag.
  domain.isEnabled = true;
  domain.region = integerOf(_document, "region");
  // Remembered for unitOf, which gives this number to the trays, sub-trays and items below and
  // does not read a domain number from them.
  _domainId = domainId;
  _sink.domain(std::move(domain));
  return Kind::Domain;
}

void OsselUtils::Reading::readTray() {
  ImportRecord tray = unitOf();
  tray.typeId = TYPE_TRAY;
  tray.region = integerOf(_document, "region");
  tray.childTypes = getChildTypes2(_document.attribute("childTypes"));
  tray.tempUID = freshUid();
  // The uid and types are copied before the record is moved to the sink, because the sub-trays and
  // items that follow need them.
  _trayUid = tray.tempUID;
  _trayTypes = tray.childTypes;
  _sink.tray(std::move(tray));
}

void OsselUtils::Reading::readSubTray() {
  ImportRecord subTray = unitOf();
  subTray.typeId = TYPE_TRAY;
  // A sub-tray takes over its tray's child types; an attribute of its own is not looked at.
  subTray.childTypes = _trayTypes;
  subTray.tempUID = freshUid();
  subTray.tabParentUID = _trayUid;
  // Kept apart from _trayUid, so an item that stands directly in the tray after a sub-tray still
  // gets the tray as its holder.
  _subTrayUid = subTray.tempUID;
  _sink.subTray(std::move(subTray));
}

bool OsselUtils::Reading::readItem(const std::string& parentUid) {
  const std::int32_t typeId = integerOf(_document, "typeId");
  if (!isItemType(typeId)) {
    DebugLog::log("import: an item of type " + std::to_string(typeId) + " is not read");
    return false;
  }
  // In this mode the record has just its type and holder, and the names, texts and pictures are
  // not read. It still counts towards the budget like a full item.
  if (_items == Items::TypeAndHolder) {
    ImportRecord item;
    item.typeId = typeId;
    item.tabParentUID = parentUid;
    _sink.item(std::move(item));
    return true;
  }
  ImportRecord item = unitOf();
  item.typeId = typeId;
  item.price = realOf(_document, "price");
  item.tabParentUID = parentUid;
  // The companion is keyed by the name as the export stored it; a name that lost
  // characters XML cannot hold is tried as it reads now too.
  const std::string_view stored = _document.attribute("name");
  // The old id goes along with the name, as the companion is asked for both. No pictures leaves
  // pixieList empty and the item is imported all the same.
  item.pixieList = getPixieObject(stored, item.id, _companion);
  if (!item.pixieList && item.name != stored) item.pixieList = getPixieObject(item.name, item.id, _companion);
  _sink.item(std::move(item));
  return true;
}

// The fields every tray, sub-tray and item reads alike.
ImportRecord OsselUtils::Reading::unitOf() const {
  ImportRecord unit;
  unit.name = textOf(_document, "name");
  unit.content = textOf(_document, "content");
  unit.id = integerOf(_document, "id");
  unit.domainId = _domainId;
  unit.isEnabled = flagOf(_document, "isEnabled");
  return unit;
}

std::string OsselUtils::Reading::freshUid() {
  // Uids from a given source are used as they come; the check for repeats covers those made here.
  if (_uids) return _uids();
  std::string uid;
  // Draws again until the set accepts the uid, since a repeated one would attach children to the
  // wrong holder.
  do {
    uid = Utils::getUniqueId(TEMP_UID_LENGTH);
  } while (!_usedUids.insert(uid).second);
  return uid;
}

// Accepts 1 to 4 and 6 to 10. Settings is left out, and so is 0, which integerOf returns for a
// missing or unreadable number.
bool OsselUtils::isImportedDomain(std::int32_t domainId) {
  return domainId >= 1 && domainId <= LAST_DOMAIN && domainId != SETTINGS_DOMAIN;
}

// A companion without an export id does not match, whatever id the document has.
bool OsselUtils::companionMatches(const InfobaseCompanion& companion, const std::string& exportId) {
  return companion.hasExportId() && companion.exportId() == exportId;
}

std::optional<std::vector<ImportList>> OsselUtils::parseXMLWithUser(std::string_view text,
                                                                    const InfobaseCompanion* companion,
                                                                    std::string* refusal) {
  // The export id may stand anywhere in the root: a first reading finds it.
  const InfobaseCompanion* matching = nullptr;
  if (companion != nullptr) {
    XmlPullReader document(text);
    NoSink none;
    Reading properties(document, none, nullptr);
    // If the first reading fails or the ids differ, the companion is left out and the import goes
    // on without pictures. Its old ids have a meaning just within the export they came from.
    if (properties.read() == Reading::Status::Done && companionMatches(*companion, properties.exportId())) {
      matching = companion;
    }
  }
  // The order has to agree with the index constants that ListSink uses, or records land under the
  // wrong list name.
  std::vector<ImportList> lists{{LIST_DOMAINS, {}}, {LIST_TABS, {}}, {LIST_SUBTABS, {}}, {LIST_CHILDREN, {}}};
  XmlPullReader document(text);
  ListSink sink(lists);
  Reading reading(document, sink, matching);
  // Records collected before a failure are dropped with the lists, so the caller gets a complete
  // import or none. The reason is copied out if a place for it was given.
  if (reading.read() != Reading::Status::Done) {
    if (refusal != nullptr) *refusal = reading.refusal();
    return std::nullopt;
  }
  return lists;
}

std::optional<Value> OsselUtils::getPixieObject(std::string_view name, std::int32_t oldId,
                                                const InfobaseCompanion* companion) {
  // No companion and a companion that was not matched look the same here: both arrive as null.
  if (companion == nullptr) return std::nullopt;
  return companion->picturesOf(name, oldId);
}

std::vector<std::int32_t> OsselUtils::getChildTypes2(std::string_view text) {
  std::vector<std::int32_t> types;
  const auto open = text.find('[');
  const auto close = text.find(']');
  // Without a bracket pair in the right order the list is empty; it is not an error.
  if (open == std::string_view::npos || close == std::string_view::npos || close < open) return types;
  std::string_view inside = text.substr(open + 1, close - open - 1);
  while (!inside.empty()) {
    // find returns npos for the last piece, and the minimum turns that into the end of the text.
    const auto comma = std::min(inside.find(','), inside.size());
    std::string_view piece = inside.substr(0, comma);
    while (!piece.empty() && piece.front() == ' ') piece.remove_prefix(1);
    std::int32_t type = 0;
    // A piece without a leading number, or with one too large, is skipped: "[1, x, 3]" gives 1 and
    // 3. Order and repeats are kept.
    const auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), type);
    if (error == std::errc()) types.push_back(type);
    // Limited to the length left, because removing more than the view holds is undefined; after
    // the last piece the view is empty and the loop ends.
    inside.remove_prefix(std::min(comma + 1, inside.size()));
  }
  return types;
}

void OsselUtils::checkList(const ImportList& list) {
  // Leaves before any text is built, so a large import costs nothing here when debugging is off.
  if (!DebugLog::canDebug()) return;
  DebugLog::log("import list " + list.name + ": " + std::to_string(list.list.size()) + " records");
  for (const ImportRecord& record : list.list) {
    DebugLog::log("  " + record.name + " id " + std::to_string(record.id) + " type " + std::to_string(record.typeId) +
                  " domain " + std::to_string(record.domainId) + " uid " + record.tempUID + " parent uid " +
                  record.tabParentUID);
  }
}

// Logs the lists in the order given, which for parseXMLWithUser puts holders before what they
// hold.
void OsselUtils::checkArrays(const std::vector<ImportList>& lists) {
  for (const ImportList& list : lists) checkList(list);
}

}  // namespace ossel
