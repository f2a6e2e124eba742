#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "configurations/ImportOutcome.h"
#include "configurations/ImportRecord.h"
#include "platform/Signal.h"
#include "platform/Value.h"

namespace ossel {

class WorkerDataManager;

// The import pipeline: checks an Infobase file, reads it and replaces the user's
// trays and items with its own. The wipe and every write run as one transaction that
// holds the store's queue, so an import applies completely or leaves every row as it
// was; no other request runs between its statements. Each import ends with exactly
// one outcome event.
class ImportHelper {
 public:
  static constexpr const char* DATA_SUCCESS = "dataSuccess";
  static constexpr const char* DATA_FAIL = "dataFail";
  static constexpr const char* DATA_MALFORMED = "dataMalformed";

  // Progress texts, in the order sent.
  static constexpr const char* GRABBING_SOURCE = "Grabbing source...";
  static constexpr const char* NORMALIZING_NOW = "Normalizing now...";
  static constexpr const char* UPDATING_DOMAINS = "Updating Domains...";
  static constexpr const char* UPDATING_TABS = "Updating Tabs...";
  static constexpr const char* UPDATING_SUB_TABS = "Updating Sub Tabs...";
  static constexpr const char* UPDATING_ITEMS = "Updating Snippets, Jots, and Pixies...";
  static constexpr const char* UPDATING_TYPES = "Updating types...";

  // A companion nests four levels; anything much deeper is not one.
  static constexpr std::size_t COMPANION_MAX_DEPTH = 16;

  using ProgressCallback = std::function<void(const std::string& text)>;
  using Outcome = Signal<const std::string&, const ImportOutcome&>;

  explicit ImportHelper(WorkerDataManager& store);
  ~ImportHelper();
  ImportHelper(const ImportHelper&) = delete;
  ImportHelper& operator=(const ImportHelper&) = delete;

  // DATA_SUCCESS, DATA_FAIL or DATA_MALFORMED (the serial check refused the file),
  // with how the import ended.
  Outcome outcome;

  // context: the file's text; jsonStrings: the companion candidates, the one of the
  // same export wins. A new progress callback replaces the one kept.
  void normalizeData(const std::string& context, const std::vector<std::string>& jsonStrings,
                     ProgressCallback progressCallback = {});

  // A companion text as a JSON value, or none when it is not JSON, too large or
  // nested too deep.
  [[nodiscard]] static std::optional<nlohmann::json> parseCompanion(const std::string& text);
  // The pictures of imported picture lists that stay: picture i only when its full
  // picture is a file: URL and both its thumbnails are files inside the images folder.
  [[nodiscard]] static Value keptPictures(const Value& lists, const std::filesystem::path& imagesFolder);

 private:
  // The import's end of the store transaction its writes run in.
  struct TransactionEnd {
    std::function<void(bool commit)> end;
    void commit() const { end(true); }
    void rollback() const { end(false); }
  };
  using Transaction = std::shared_ptr<const TransactionEnd>;

  void fail(const char* event, const std::string& code, const std::string& message);
  void say(const std::string& text) const;
  void write();
  void wipe(const Transaction& transaction);
  void updateDomains(const Transaction& transaction, std::shared_ptr<std::vector<std::int32_t>> slices,
                     std::size_t index);
  void writeTrays(const Transaction& transaction);
  void writeSubTrays(const Transaction& transaction);
  void writeItems(const Transaction& transaction);
  void addTrays(const Transaction& transaction, std::size_t index);
  void addSubTrays(const Transaction& transaction, std::size_t index);
  void addItems(const Transaction& transaction);
  void updateTypes(const Transaction& transaction);
  [[nodiscard]] bool linkSubTrays();
  [[nodiscard]] bool linkItems();

  WorkerDataManager& _store;
  std::vector<ImportRecord> _domains;
  std::vector<ImportRecord> _trays;
  std::vector<ImportRecord> _subTrays;
  std::vector<ImportRecord> _items;
  // tempUID -> position in _trays / _subTrays, for the records written so far.
  std::unordered_map<std::string, std::size_t> _writtenTrays;
  std::unordered_map<std::string, std::size_t> _writtenSubTrays;
  ProgressCallback _progressCallback;
  // No companion of the file's export was found, and the file has photo groups.
  bool _picturesMissing = false;
  // Completions that arrive after the helper is gone find this expired.
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace ossel
