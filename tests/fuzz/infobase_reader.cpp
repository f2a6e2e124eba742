// The Infobase reader on arbitrary input: the bounded streaming XML reader, the
// companion's streamed JSON, the reader's four lists and the picture filter. Input: the XML text,
// optionally followed by a NUL byte and the companion text.
//
// Besides not crashing, every result must keep the reader's promises: only user
// slices, items of the three item kinds, every child linked to a parent read before
// it, and texts that any JSON text can carry.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unordered_set>

#include "configurations/InfobaseCompanion.h"
#include "configurations/OsselUtils.h"
#include "utils/Utils.h"
#include "workers/ImportHelper.h"

namespace {

void require(bool promise) {
  if (!promise) std::abort();
}

void checkText(const std::string& text) {
  // Throws (and so aborts) on a text that is not UTF-8.
  (void)ossel::Value(text).dump();
}

void checkLists(const std::vector<ossel::ImportList>& lists) {
  using ossel::OsselUtils;
  require(lists.size() == 4);
  std::unordered_set<std::string> trays;
  std::unordered_set<std::string> holders;
  for (const auto& domain : lists[OsselUtils::DOMAINS].list) {
    require(OsselUtils::isImportedDomain(domain.domainId));
    checkText(domain.name);
    checkText(domain.content);
  }
  for (const auto& tray : lists[OsselUtils::TABS].list) {
    require(OsselUtils::isImportedDomain(tray.domainId) && tray.typeId == 0);
    require(trays.insert(tray.tempUID).second && holders.insert(tray.tempUID).second);
    checkText(tray.name);
  }
  for (const auto& subTray : lists[OsselUtils::SUBTABS].list) {
    require(trays.count(subTray.tabParentUID) == 1 && subTray.typeId == 0);
    require(holders.insert(subTray.tempUID).second);
    checkText(subTray.content);
  }
  for (const auto& item : lists[OsselUtils::CHILDREN].list) {
    require(holders.count(item.tabParentUID) == 1);
    require(item.typeId >= 1 && item.typeId <= 3);
    checkText(item.name);
    if (item.pixieList) {
      (void)ossel::ImportHelper::keptPictures(*item.pixieList, "/storage/ossel/images").dump();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = input.find('\0');
  const std::string xml(input.substr(0, split));
  const std::string companionText = split == std::string_view::npos ? std::string() : std::string(input.substr(split + 1));

  const bool valid = ossel::Utils::isValidXML(xml);
  const auto companion = ossel::InfobaseCompanion::readText(companionText);
  std::string refusal;
  const auto lists = ossel::OsselUtils::parseXMLWithUser(xml, companion ? &*companion : nullptr, &refusal);
  require(lists.has_value() == valid);
  require(lists.has_value() || !refusal.empty());
  if (lists) checkLists(*lists);
  return 0;
}
