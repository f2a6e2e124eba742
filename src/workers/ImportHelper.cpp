#include "workers/ImportHelper.h"

#include <algorithm>
#include <utility>

#include "configurations/OsselUtils.h"
#include "manager/SettingsManager.h"
#include "platform/FileSystem.h"
#include "platform/JsonText.h"
#include "utils/BoundedXmlParser.h"
#include "utils/DebugLog.h"
#include "workers/WorkerDataManager.h"

namespace ossel {

namespace {

constexpr std::int32_t TYPE_TRAY = 0;
constexpr std::int32_t TYPE_PHOTO_GROUP = 3;
constexpr std::int32_t TYPE_SLICE = 4;
constexpr const char* PICTURE_LISTS[] = {"smallThumbnailURL", "largeThumbnailURL", "maxPictureURL"};
constexpr const char* NO_PICTURES = "null";

std::string childTypesText(const std::vector<std::int32_t>& types) { return Value(types).dump(); }

std::optional<std::filesystem::path> fileOf(const Value& url) {
  if (!url.is_string()) return std::nullopt;
  const std::string& text = url.get_ref<const std::string&>();
  if (text.rfind("file:", 0) != 0) return std::nullopt;
  return FileSystem::urlToPath(text);
}

bool isInside(const std::filesystem::path& file, const std::filesystem::path& folder) {
  if (folder.empty() || !file.is_absolute()) return false;
  const auto relative = file.lexically_normal().lexically_relative(folder.lexically_normal());
  return !relative.empty() && *relative.begin() != ".." && relative != ".";
}

// A step of the held transaction that throws ends it, rolled back, rather than
// leaving the store's queue held for ever.
template <typename Transaction, typename Step>
auto guarded(const Transaction& transaction, Step step) {
  return [transaction, step = std::move(step)](auto&&... arguments) {
    try {
      step(std::forward<decltype(arguments)>(arguments)...);
    } catch (...) {
      DebugLog::log("an import step failed");
      transaction->rollback();
    }
  };
}

const Value& listOf(const Value& lists, const char* name) {
  static const Value none = Value::array();
  const auto found = lists.find(name);
  return found != lists.end() && found->is_array() ? *found : none;
}

}  // namespace

ImportHelper::ImportHelper(WorkerDataManager& store) : _store(store) {}

ImportHelper::~ImportHelper() { *_alive = false; }

std::optional<nlohmann::json> ImportHelper::parseCompanion(const std::string& text) {
  if (text.size() > BoundedXmlParser::MAX_BYTES) return std::nullopt;
  if (JsonText::nestsDeeperThan(text, COMPANION_MAX_DEPTH)) {
    DebugLog::log("the companion nests deeper than " + std::to_string(COMPANION_MAX_DEPTH) + " levels; it is read as none");
    return std::nullopt;
  }
  nlohmann::json companion = nlohmann::json::parse(text, nullptr, false);
  if (companion.is_discarded()) return std::nullopt;
  return companion;
}

Value ImportHelper::keptPictures(const Value& lists, const std::filesystem::path& imagesFolder) {
  const Value& small = listOf(lists, PICTURE_LISTS[0]);
  const Value& large = listOf(lists, PICTURE_LISTS[1]);
  const Value& full = listOf(lists, PICTURE_LISTS[2]);
  Value kept = {{PICTURE_LISTS[0], Value::array()}, {PICTURE_LISTS[1], Value::array()},
                {PICTURE_LISTS[2], Value::array()}};
  const std::size_t count = std::max({small.size(), large.size(), full.size()});
  for (std::size_t i = 0; i < count; ++i) {
    if (i >= small.size() || i >= large.size() || i >= full.size()) continue;
    const auto smallFile = fileOf(small[i]);
    const auto largeFile = fileOf(large[i]);
    if (!smallFile || !largeFile || !fileOf(full[i])) continue;
    if (!isInside(*smallFile, imagesFolder) || !isInside(*largeFile, imagesFolder)) continue;
    kept[PICTURE_LISTS[0]].push_back(small[i]);
    kept[PICTURE_LISTS[1]].push_back(large[i]);
    kept[PICTURE_LISTS[2]].push_back(full[i]);
  }
  return kept;
}

void ImportHelper::say(const std::string& text) const {
  if (_progressCallback) _progressCallback(text);
}

void ImportHelper::fail(const char* event, const std::string& code, const std::string& message) {
  DebugLog::log("import refused: " + message);
  outcome.dispatch(event, ImportOutcome::failed(code, message));
}

void ImportHelper::normalizeData(const std::string& context, const std::vector<std::string>& jsonStrings,
                                 ProgressCallback progressCallback) {
  if (progressCallback) _progressCallback = std::move(progressCallback);
  say(NORMALIZING_NOW);
  if (context.size() > BoundedXmlParser::MAX_BYTES) {
    return fail(DATA_FAIL, ImportOutcome::TOO_LARGE, BoundedXmlParser::tooLargeMessage());
  }
  const auto parsed = BoundedXmlParser::parse(context);
  if (!parsed.document) return fail(DATA_FAIL, ImportOutcome::NOT_INFOBASE, parsed.refusal);
  const pugi::xml_document& document = *parsed.document;

  // Only this installation's exports: the serial its first export made.
  const Value serial = SettingsManager::getInstance().getProperty(SettingsManager::KEY_XML_SERIAL, "");
  if (!serial.is_string() || serial.get<std::string>().empty() || serial != OsselUtils::serialOf(document)) {
    return fail(DATA_MALFORMED, ImportOutcome::OTHER_INSTALLATION,
                "The file was exported by another installation of Ossel, so it is not imported.");
  }

  const std::string exportId = OsselUtils::exportIdOf(document);
  std::optional<nlohmann::json> companion;
  for (const std::string& text : jsonStrings) {
    companion = parseCompanion(text);
    if (companion && OsselUtils::companionMatches(*companion, exportId)) break;
    companion.reset();
  }

  auto lists = OsselUtils::parseXMLWithUser(document, companion ? &*companion : nullptr);
  if (!lists) {
    return fail(DATA_FAIL, ImportOutcome::NOT_INFOBASE, "The file holds no Infobase: its root is not an element.");
  }
  if ((*lists)[OsselUtils::DOMAINS].list.empty()) {
    return fail(DATA_FAIL, ImportOutcome::NOTHING_TO_IMPORT, "The file holds no slice that can be imported.");
  }
  OsselUtils::checkArrays(*lists);
  _domains = std::move((*lists)[OsselUtils::DOMAINS].list);
  _trays = std::move((*lists)[OsselUtils::TABS].list);
  _subTrays = std::move((*lists)[OsselUtils::SUBTABS].list);
  _items = std::move((*lists)[OsselUtils::CHILDREN].list);
  _writtenTrays.clear();
  _writtenSubTrays.clear();
  _picturesMissing = !companion && std::any_of(_items.begin(), _items.end(), [](const ImportRecord& item) {
    return item.typeId == TYPE_PHOTO_GROUP;
  });
  write();
}

// ---- the writes: one transaction holding the store's queue ----

void ImportHelper::write() {
  const std::weak_ptr<bool> alive = _alive;
  _store.runInTransaction(
      [this, alive](WorkerDataManager::EndTransaction end) {
        const auto transaction = std::make_shared<const TransactionEnd>(TransactionEnd{std::move(end)});
        if (alive.expired()) return transaction->rollback();
        guarded(transaction, [this, transaction] { wipe(transaction); })();
      },
      [this, alive](bool committed) {
        if (alive.expired()) return;
        if (!committed) {
          return fail(DATA_FAIL, ImportOutcome::STORE_FAILED,
                      "The Infobase could not be written, so nothing was changed.");
        }
        if (!_picturesMissing) return outcome.dispatch(DATA_SUCCESS, ImportOutcome::succeeded(ImportOutcome::IMPORTED));
        outcome.dispatch(DATA_SUCCESS,
                         ImportOutcome::succeeded(ImportOutcome::IMPORTED_WITHOUT_PICTURES,
                                                  "No companion file of this export was found, so the pictures "
                                                  "cannot be restored. The trays and items were imported "
                                                  "without them."));
      });
}

void ImportHelper::wipe(const Transaction& transaction) {
  _store.actionCommandString(
      WorkerDataManager::DELETE_USER_ROWS,
      guarded(transaction, [this, transaction](std::optional<WorkerDataManager::UnitList> done) {
        if (!done) return transaction->rollback();
        say(UPDATING_DOMAINS);
        _store.getDomainList(guarded(transaction, [this, transaction](std::optional<WorkerDataManager::UnitList> rows) {
          auto slices = std::make_shared<std::vector<std::int32_t>>();
          for (const auto& slice : rows.value_or(WorkerDataManager::UnitList{})) slices->push_back(slice.id);
          updateDomains(transaction, slices, 0);
        }));
      }));
}

// A slice is written only on its own row, as a slice: the row whose id is the
// domain id that the reader checked.
void ImportHelper::updateDomains(const Transaction& transaction, std::shared_ptr<std::vector<std::int32_t>> slices,
                                 std::size_t index) {
  if (index >= _domains.size()) return writeTrays(transaction);
  const ImportRecord& domain = _domains[index];
  if (std::find(slices->begin(), slices->end(), domain.domainId) == slices->end()) {
    DebugLog::log("import: there is no slice " + std::to_string(domain.domainId));
    return transaction->rollback();
  }
  _store.updateUnit({.id = domain.domainId,
                     .name = domain.name,
                     .content = domain.content,
                     .typeId = TYPE_SLICE,
                     .isEnabled = true,
                     .regionId = domain.region,
                     .price = 0,
                     .childTypes = "",
                     .pixieList = ""},
                    guarded(transaction, [this, transaction, slices, index](bool written) {
                      if (!written) return transaction->rollback();
                      updateDomains(transaction, slices, index + 1);
                    }));
}

// Each phase runs only when the file has records of its kind.
void ImportHelper::writeTrays(const Transaction& transaction) {
  if (_trays.empty()) return writeSubTrays(transaction);
  say(UPDATING_TABS);
  addTrays(transaction, 0);
}

void ImportHelper::writeSubTrays(const Transaction& transaction) {
  if (_subTrays.empty()) return writeItems(transaction);
  say(UPDATING_SUB_TABS);
  if (!linkSubTrays()) return transaction->rollback();
  addSubTrays(transaction, 0);
}

void ImportHelper::writeItems(const Transaction& transaction) {
  if (_items.empty()) return updateTypes(transaction);
  say(UPDATING_ITEMS);
  if (!linkItems()) return transaction->rollback();
  addItems(transaction);
}

void ImportHelper::addTrays(const Transaction& transaction, std::size_t index) {
  if (index >= _trays.size()) return writeSubTrays(transaction);
  const ImportRecord& tray = _trays[index];
  _store.addUnit({.domainId = tray.domainId,
                  .name = tray.name,
                  .content = tray.content,
                  .type = TYPE_TRAY,
                  .parentId = 0,
                  .target = "",
                  .thumbPath = "",
                  .isEnabled = tray.isEnabled,
                  .region = tray.region,
                  .price = 0,
                  .pixieList = "",
                  .childTypes = childTypesText(tray.childTypes)},
                 guarded(transaction, [this, transaction, index](std::optional<std::int64_t> id) {
                   if (!id) return transaction->rollback();
                   _trays[index].newId = static_cast<std::int32_t>(*id);
                   _writtenTrays[_trays[index].tempUID] = index;
                   addTrays(transaction, index + 1);
                 }));
}

// A sub-tray hangs under its tray and shares its region, the tray's new id.
bool ImportHelper::linkSubTrays() {
  for (ImportRecord& subTray : _subTrays) {
    const auto tray = _writtenTrays.find(subTray.tabParentUID);
    if (tray == _writtenTrays.end()) return false;
    subTray.newParentId = _trays[tray->second].newId;
    subTray.region = _trays[tray->second].newId;
  }
  return true;
}

void ImportHelper::addSubTrays(const Transaction& transaction, std::size_t index) {
  if (index >= _subTrays.size()) return writeItems(transaction);
  const ImportRecord& subTray = _subTrays[index];
  _store.addUnit({.domainId = subTray.domainId,
                  .name = subTray.name,
                  .content = subTray.content,
                  .type = TYPE_TRAY,
                  .parentId = subTray.newParentId,
                  .target = "",
                  .thumbPath = "",
                  .isEnabled = subTray.isEnabled,
                  .region = subTray.region,
                  .price = 0,
                  .pixieList = "",
                  .childTypes = childTypesText(subTray.childTypes)},
                 guarded(transaction, [this, transaction, index](std::optional<std::int64_t> id) {
                   if (!id) return transaction->rollback();
                   _subTrays[index].newId = static_cast<std::int32_t>(*id);
                   _writtenSubTrays[_subTrays[index].tempUID] = index;
                   addSubTrays(transaction, index + 1);
                 }));
}

// An item under a sub-tray takes the sub-tray as parent and its region (the
// top-level tray's id); one directly in a tray takes the tray's id for both.
bool ImportHelper::linkItems() {
  for (ImportRecord& item : _items) {
    if (const auto subTray = _writtenSubTrays.find(item.tabParentUID); subTray != _writtenSubTrays.end()) {
      item.newParentId = _subTrays[subTray->second].newId;
      item.region = _subTrays[subTray->second].region;
    } else if (const auto tray = _writtenTrays.find(item.tabParentUID); tray != _writtenTrays.end()) {
      item.newParentId = _trays[tray->second].newId;
      item.region = _trays[tray->second].newId;
    } else {
      return false;
    }
  }
  return true;
}

// Nothing links to an item by its id, so the items go in as batches.
void ImportHelper::addItems(const Transaction& transaction) {
  std::vector<WorkerDataManager::NewUnit> units;
  units.reserve(_items.size());
  for (const ImportRecord& item : _items) {
    units.push_back({.domainId = item.domainId,
                     .name = item.name,
                     .content = item.content,
                     .type = item.typeId,
                     .parentId = item.newParentId,
                     .target = "",
                     .thumbPath = "",
                     .isEnabled = item.isEnabled,
                     .region = item.region,
                     .price = item.price,
                     .pixieList = item.pixieList ? keptPictures(*item.pixieList, _store.thumbnailPath()).dump()
                                                 : NO_PICTURES,
                     .childTypes = ""});
  }
  _store.addUnits(std::move(units), guarded(transaction, [this, transaction](bool stored) {
                    if (!stored) return transaction->rollback();
                    updateTypes(transaction);
                  }));
}

void ImportHelper::updateTypes(const Transaction& transaction) {
  say(UPDATING_TYPES);
  _store.forceUpdateChildTypes(guarded(transaction, [transaction](bool success) {
    if (!success) return transaction->rollback();
    transaction->commit();
  }));
}

}  // namespace ossel
