#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "configurations/ImportOutcome.h"
#include "configurations/ImportRecord.h"
#include "configurations/InfobaseCompanion.h"
#include "configurations/OsselUtils.h"
#include "platform/Signal.h"
#include "platform/Value.h"

namespace ossel {

class WorkerDataManager;

// The import pipeline: checks an Infobase file, reads it and replaces the user's
// trays and items with its own. The file is read twice, element by element, and never
// held: the first reading checks all of it and keeps the slices, trays and sub-trays;
// the second, inside the store transaction, writes the items as it reads them. The
// wipe and every write run as one transaction that holds the store's queue, so an
// import applies completely or leaves every row as it was; no other request runs
// between its statements. Thumbnails that the imported picture lists name and that
// are missing are made again from their pictures before the import ends. Each import
// ends with exactly one outcome event.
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
  // Followed by " n of m" for each picture whose thumbnails are made again.
  static constexpr const char* RESTORING_PICTURES = "Restoring pictures...";

  // Items written per statement batch, read from the file just before.
  static constexpr std::size_t ITEMS_PER_STEP = 500;
  // Pictures named in an outcome's message; the rest are counted.
  static constexpr std::size_t NAMED_PICTURES = 5;

  using ProgressCallback = std::function<void(const std::string& text)>;
  using Outcome = Signal<const std::string&, const ImportOutcome&>;

  explicit ImportHelper(WorkerDataManager& store);
  ~ImportHelper();
  ImportHelper(const ImportHelper&) = delete;
  ImportHelper& operator=(const ImportHelper&) = delete;

  // DATA_SUCCESS, DATA_FAIL or DATA_MALFORMED (the serial check refused the file),
  // with how the import ended.
  Outcome outcome;

  // file: the chosen Infobase file; companions: the companion files to try, the one
  // of the same export wins; thumbnailScale: the screen's scale, at which missing
  // thumbnails are made. A new progress callback replaces the one kept.
  void normalizeData(const std::filesystem::path& file, const std::vector<std::filesystem::path>& companions,
                     ProgressCallback progressCallback = {}, double thumbnailScale = 1);

  // The pictures of imported picture lists that stay: picture i only when its full
  // picture is a file: URL and both its thumbnails are files inside the images folder.
  [[nodiscard]] static Value keptPictures(const Value& lists, const std::filesystem::path& imagesFolder);

 private:
  struct Checked;
  class ItemReading;
  // The import's end of the store transaction its writes run in.
  struct TransactionEnd {
    std::function<void(bool commit)> end;
    void commit() const { end(true); }
    void rollback() const { end(false); }
  };
  using Transaction = std::shared_ptr<const TransactionEnd>;
  // A picture whose thumbnails are to be made again.
  struct Remake {
    std::filesystem::path picture;
    std::filesystem::path small;
    std::filesystem::path large;
    std::string name;
  };

  void onChecked(std::shared_ptr<Checked> checked);
  void fail(const char* event, const std::string& code, const std::string& message);
  void say(const std::string& text) const;
  void write();
  void wipe(const Transaction& transaction);
  void updateDomains(const Transaction& transaction, std::shared_ptr<std::vector<std::int32_t>> slices,
                     std::size_t index);
  void writeTrays(const Transaction& transaction);
  void writeSubTrays(const Transaction& transaction);
  void writeItems(const Transaction& transaction);
  void addTrays(const Transaction& transaction);
  void addSubTrays(const Transaction& transaction);
  [[nodiscard]] std::string childTypesOf(const ImportRecord& container) const;
  void addItems(const Transaction& transaction);
  void updateTypes(const Transaction& transaction);
  [[nodiscard]] bool linkSubTrays();
  [[nodiscard]] bool link(ImportRecord& item) const;
  [[nodiscard]] std::string picturesOf(const ImportRecord& item);
  void remakeThumbnails(std::size_t index);
  void finish();

  WorkerDataManager& _store;
  std::filesystem::path _file;
  double _thumbnailScale = 1;
  std::shared_ptr<const InfobaseCompanion> _companion;
  std::vector<ImportRecord> _domains;
  std::vector<ImportRecord> _trays;
  std::vector<ImportRecord> _subTrays;
  // The temporary ids of the first reading, in the order given, for the second.
  std::vector<std::string> _uids;
  // tempUID -> the child types of that tray or sub-tray, from the first reading.
  std::unordered_map<std::string, std::vector<std::int32_t>> _childTypes;
  std::unique_ptr<ItemReading> _itemReading;
  // tempUID -> position in _trays / _subTrays, for the records written so far.
  std::unordered_map<std::string, std::size_t> _writtenTrays;
  std::unordered_map<std::string, std::size_t> _writtenSubTrays;
  ProgressCallback _progressCallback;
  // No companion of the file's export was found, and the file has photo groups.
  bool _picturesMissing = false;
  // Pictures the imported lists name ("dummy" places aside), those that could not be
  // restored, and those whose thumbnails are made again once the rows are in.
  std::size_t _pictures = 0;
  std::vector<std::string> _lostPictures;
  std::vector<Remake> _remakes;
  // Completions that arrive after the helper is gone find this expired.
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace ossel
