#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <pugixml.hpp>

#include "configurations/ImportRecord.h"

namespace ossel {

// The Infobase reader: turns a parsed Infobase document and its JSON companion into
// the import's four lists (slices, trays, sub-trays, items), in reading order. It is
// pure: no store, no file. Only the user slices are read (ids 1 to 10 but the
// Settings slice 5), trays have two levels, and items are snippets, jots and photo
// groups. Every text is kept to the characters XML 1.0 allows.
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

  // companion: the parsed companion object, or null. None when the document's root
  // is not an element.
  [[nodiscard]] static std::optional<std::vector<ImportList>> parseXMLWithUser(
      const pugi::xml_document& document, const nlohmann::json* companion);

  // The "id" and "serial" of the root's "properties" element ("" when absent).
  [[nodiscard]] static std::string exportIdOf(const pugi::xml_document& document);
  [[nodiscard]] static std::string serialOf(const pugi::xml_document& document);
  // True when the companion is an object whose "id" is the export id.
  [[nodiscard]] static bool companionMatches(const nlohmann::json& companion, const std::string& exportId);
  [[nodiscard]] static bool isImportedDomain(std::int32_t domainId);

  // Write each list, record by record, to the debug log.
  static void checkList(const ImportList& list);
  static void checkArrays(const std::vector<ImportList>& lists);

 private:
  class Reader;  // one pass over a document

  [[nodiscard]] static std::optional<Value> getPixieObject(const std::string& exportId, const std::string& name,
                                                           const std::string& oldId,
                                                           const nlohmann::json* companion);
  [[nodiscard]] static std::vector<std::int32_t> getChildTypes2(const std::string& text);
};

}  // namespace ossel
