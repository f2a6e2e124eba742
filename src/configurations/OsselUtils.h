#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "configurations/ImportRecord.h"
#include "configurations/InfobaseCompanion.h"
#include "configurations/InfobaseRecordSink.h"
#include "utils/XmlPullReader.h"

namespace ossel {

// The Infobase reader: turns an Infobase document and its JSON companion into the
// import's records (slices, trays, sub-trays, items), in reading order. It is pure:
// no store, no file but the one it reads. Only the user slices are read (ids 1 to 10
// but the Settings slice 5), trays have two levels, and items are snippets, jots and
// photo groups. Every text is kept to the characters XML 1.0 allows.
//
// A Reading goes through the document once, element by element, and hands each
// record to its sink as read; it can stop after a number of items and go on later,
// so that a large file is never held whole.
class OsselUtils {
 public:
  static constexpr const char* LIST_DOMAINS = "domains";
  static constexpr const char* LIST_TABS = "tabs";
  static constexpr const char* LIST_SUBTABS = "subtabs";
  static constexpr const char* LIST_CHILDREN = "children";
  // Positions of the lists in the result.
  static constexpr std::size_t DOMAINS = 0;
  static constexpr std::size_t TABS = 1;
  static constexpr std::size_t SUBTABS = 2;
  static constexpr std::size_t CHILDREN = 3;
  static constexpr std::size_t TEMP_UID_LENGTH = 10;

  // Gives the temporary id of each tray and sub-tray in reading order.
  using UidSource = std::function<std::string()>;

  class Reading {
   public:
    enum class Status { Paused, Done, Refused };
    // Items in full, or only their type and holder (for a reading that checks a file).
    enum class Items { Full, TypeAndHolder };

    // companion: the companion of this document's export, or null. uids: fresh
    // unique temporary ids unless given.
    Reading(XmlPullReader& document, InfobaseRecordSink& sink, const InfobaseCompanion* companion,
            UidSource uids = {}, Items items = Items::Full);
    // Reads on until the end, a refusal, or `itemBudget` items more.
    Status read(std::size_t itemBudget = SIZE_MAX);

    // The root's "properties" (the first one), once read: "" when absent.
    [[nodiscard]] const std::string& exportId() const { return _exportId; }
    [[nodiscard]] const std::string& serial() const { return _serial; }
    [[nodiscard]] const std::string& refusal() const { return _document.refusal(); }

   private:
    enum class Kind { Root, Domain, Tray, SubTray, Other };

    Kind startElement();
    void readProperties();
    Kind readDomain();
    void readTray();
    void readSubTray();
    bool readItem(const std::string& parentUid);
    ImportRecord unitOf() const;
    std::string freshUid();

    XmlPullReader& _document;
    InfobaseRecordSink& _sink;
    const InfobaseCompanion* _companion;
    UidSource _uids;
    Items _items;
    std::unordered_set<std::string> _usedUids;
    std::vector<Kind> _open;
    bool _propertiesRead = false;
    std::string _exportId;
    std::string _serial;
    std::int32_t _domainId = 0;
    std::string _trayUid;
    std::vector<std::int32_t> _trayTypes;
    std::string _subTrayUid;
  };

  // The whole document read into the four lists, for a text at hand. companion: the
  // companion, used when its id is the document's export id. None when the document
  // is refused (refusal says why).
  [[nodiscard]] static std::optional<std::vector<ImportList>> parseXMLWithUser(
      std::string_view text, const InfobaseCompanion* companion, std::string* refusal = nullptr);

  // True when the companion is the one of the export with this id.
  [[nodiscard]] static bool companionMatches(const InfobaseCompanion& companion, const std::string& exportId);
  [[nodiscard]] static bool isImportedDomain(std::int32_t domainId);

  // Write each list, record by record, to the debug log.
  static void checkList(const ImportList& list);
  static void checkArrays(const std::vector<ImportList>& lists);

 private:
  [[nodiscard]] static std::optional<Value> getPixieObject(std::string_view name, std::int32_t oldId,
                                                           const InfobaseCompanion* companion);
  [[nodiscard]] static std::vector<std::int32_t> getChildTypes2(std::string_view text);
};

}  // namespace ossel
