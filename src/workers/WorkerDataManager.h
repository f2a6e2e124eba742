#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "configurations/ImportOutcome.h"
#include "mvc/model/User.h"
#include "mvc/model/vODataObject.h"
#include "platform/Signal.h"
#include "platform/SqlConnection.h"
#include "platform/Value.h"
#include "workers/WorkerBaseProcess.h"
#include "workers/WorkerSQLManager.h"
#include "workers/WorkerUserManager.h"

namespace ossel {

class ImportHelper;

// The worker's store of the item tree (the table mainApp). Its statements run one at
// a time through a first-in-first-out queue: a request made while one runs (also one
// made inside a callback) waits behind every request already waiting, and a request's
// callback returns before the next request starts. Every operation calls its callback
// exactly once, never inside the call itself. A list is never empty: no rows gives
// nullopt, as does any failure.
class WorkerDataManager : public WorkerBaseProcess {
 public:
  static constexpr const char* SYSTEM_SUCCESS = "systemSuccess";
  static constexpr const char* SYSTEM_FAIL = "systemFail";
  static constexpr int TAB_TYPE_PRIMARY = 0;
  static constexpr int TAB_TYPE_SUBTAB = 1;
  static constexpr int SETTINGS_DOMAIN_ID = 5;
  // Every row that is neither a slice nor in the Settings domain: the user's trays,
  // sub-trays and items.
  static constexpr const char* DELETE_USER_ROWS = "delete from mainApp where nTypeId!=4 and nDomainId!=5;";
  // The types among each parent's children (slices aside), each with its first child:
  // one pass over the whole table, run once when the child types are recounted.
  static constexpr const char* SELECT_FIRST_CHILD_OF_EACH_TYPE =
      "select nParentId, nTypeId, min(nId) as firstId from mainApp where nTypeId != 4 group by nParentId, nTypeId;";

  using UnitList = std::vector<vODataObject>;
  using ListCallback = std::function<void(std::optional<UnitList>)>;
  using UnitCallback = std::function<void(std::optional<vODataObject>)>;
  using IdCallback = std::function<void(std::optional<std::int64_t>)>;
  // true stands for the answer "success", false for null.
  using DoneCallback = std::function<void(bool success)>;
  using ProgressCallback = std::function<void(const std::string& text)>;
  using UserCallback = WorkerUserManager::UserCallback;
  using ImportCallback = std::function<void(const ImportOutcome& outcome)>;

  // The columns addUnit writes; pixieList and childTypes are JSON texts or empty.
  struct NewUnit {
    std::int32_t domainId = -1;
    std::string name;
    std::string content;
    std::int32_t type = -1;
    std::int32_t parentId = -1;
    std::string target;
    std::string thumbPath;
    bool isEnabled = false;
    std::int32_t region = -1;
    double price = 0;
    std::string pixieList;
    std::string childTypes;
  };

  // The columns updateUnit writes; domain, parent, path, thumbnail path and uid stay.
  struct UnitChange {
    std::int32_t id = -1;
    std::string name;
    std::string content;
    std::int32_t typeId = -1;
    bool isEnabled = false;
    std::int32_t regionId = -1;
    double price = 0;
    std::string childTypes;
    std::string pixieList;
  };

  WorkerDataManager(Value createCommandArray, std::string dbPath, std::string xmlSourcePath,
                    std::string xmlDefaultName, std::string thumbnailPath,
                    std::shared_ptr<SqlConnection> sqlConnection);
  ~WorkerDataManager() override;

  // "systemSuccess" once the database is ready, "systemFail" when it cannot be used.
  [[nodiscard]] Signal<const std::string&>& signal() { return *_signal; }
  // Why the database cannot be used, once "systemFail" has been signalled.
  [[nodiscard]] SqlFailure databaseFailure() const { return _databaseFailure; }
  // The storage had no room for the last write that failed (see SqlConnection).
  [[nodiscard]] bool storageFull() const { return _sqlConnection && _sqlConnection->storageFull(); }
  void setSignal(std::shared_ptr<Signal<const std::string&>> signal) { _signal = std::move(signal); }

  // The database file's path.
  [[nodiscard]] const std::string& dbPath() const { return _dbPath; }
  [[nodiscard]] const std::string& xmlSourcePath() const { return _xmlSourcePath; }
  void setXmlSourcePath(std::string path) { _xmlSourcePath = std::move(path); }
  [[nodiscard]] const std::string& xmlDefaultName() const { return _xmlDefaultName; }
  void setXmlDefaultName(std::string name) { _xmlDefaultName = std::move(name); }
  [[nodiscard]] const std::string& thumbnailPath() const { return _thumbnailPath; }
  void setThumbnailPath(std::string path) { _thumbnailPath = std::move(path); }

  // The device account: addUserApp answers the stored account only when its profile
  // id is above 0; its transaction waits its turn in the queue and holds it. The
  // reads run outside the queue.
  void addUserApp(const User& userInfo, UserCallback callback);
  void getUserProfile(UserCallback callback);
  // Gives an account found without its profile row that profile, then reads it again.
  void completeUserProfile(const std::string& deviceId, UserCallback callback);

  // Queued unit operations.
  void getDomainList(ListCallback callback);
  void getAllData(ListCallback callback);
  void getIndividualUnit(std::int32_t id, UnitCallback callback);
  // level takes no part in the select.
  void getConceptListByLevel(std::int32_t level, std::int32_t domainId, std::int32_t parentId,
                             ListCallback callback);
  void getConceptChildren(std::int32_t conceptId, bool includeSubTabs, ListCallback callback);
  void addUnit(const NewUnit& unit, IdCallback callback);
  // Inserts the units in list order, UNITS_PER_STATEMENT rows a request (one prepared
  // insert run for each), each batch asked for from the callback of the one before;
  // true once all are stored, false at the first batch that fails.
  void addUnits(std::vector<NewUnit> units, DoneCallback callback);
  // addUnits that answers the new row ids in list order. The rows of one batch get
  // ids that follow each other (the table's ids only grow, and nothing else writes
  // while a batch runs), so its last id gives the others.
  using IdsCallback = std::function<void(std::optional<std::vector<std::int64_t>>)>;
  void insertUnits(std::vector<NewUnit> units, IdsCallback callback);
  static constexpr std::size_t UNITS_PER_STATEMENT = 250;
  void updateUnit(const UnitChange& change, DoneCallback callback);
  void updateChildTypes(std::int32_t id, const std::string& childTypes, DoneCallback callback);
  void deleteUnit(std::int32_t id, DoneCallback callback);
  // Runs one fixed statement of the store's callers. With requireList false a success
  // answers an empty list; with true the rows, or nullopt when there are none.
  void actionCommandString(const std::string& command, ListCallback callback,
                           bool requireList = false);

  // Lists and batches. Id lists are decimal ids separated by commas; a list holding
  // anything else is refused (nullopt / false) without running a statement.
  void getTabList(int queryType, ListCallback callback);
  void getChildrenFromParentList(const std::string& parentList, ListCallback callback);
  void deleteByArrayList(const std::string& listId, DoneCallback callback);
  // type 1 to 3 deletes that type, a negative type every tray, sub-tray and item,
  // all outside domainIdException. asSubTabs has no effect.
  void specialDeleteByBatch(std::int32_t domainIdException, std::int32_t type, bool asSubTabs,
                            DoneCallback callback);
  // Recomputes the child types of every tray from one snapshot of the table.
  void forceUpdateChildTypes(DoneCallback callback, ProgressCallback progressCallback = {});

  // The rows whose name contains the keyword literally (letters A to Z in either
  // case), in id order: the first maxHits of them (every one with ALL_HITS), read no
  // further. Runs outside the queue.
  static constexpr std::size_t ALL_HITS = 0;
  void search(const std::string& keyword, ListCallback callback, std::size_t maxHits = ALL_HITS);

  // The child types of the tray trayId among rows: the distinct type ids of its
  // direct children (slices never count) in id order of first appearance.
  [[nodiscard]] static Value collectChildTypes(const UnitList& rows, std::int32_t trayId);
  // The LIKE pattern of the search: the keyword escaped and wrapped in "%".
  [[nodiscard]] static std::string searchPattern(const std::string& keyword);

  // A request that holds the queue until it calls release: the statements it runs on
  // the connection meanwhile (a transaction) have no queued statement between them.
  using Release = std::function<void()>;
  using ExclusiveTask =
      std::function<void(const std::shared_ptr<SqlConnection>& connection, Release release)>;
  void runExclusive(ExclusiveTask task);
  // Infobase import. path: the file URL of the chosen XML file. One import runs at a
  // time; a request made meanwhile is answered at once as busy. callback is called
  // once; progressCallback takes each progress text. Missing thumbnails are made at
  // thumbnailScale (the screen's scale).
  void importData(const std::string& path, ImportCallback callback, ProgressCallback progressCallback = {},
                  double thumbnailScale = 1);
  // Hands the file checked by importData and its companion candidates on to the
  // import pipeline: the file of the same base name beside it, then
  // "Ossel_Current.json" of the Infobase folder.
  void importJSONData(const std::string& path, ImportCallback callback, ProgressCallback progressCallback = {});
  [[nodiscard]] bool isImporting() const { return _importing; }

  // Runs a chain of the store's own operations as one transaction that holds the
  // queue, so that it applies completely or not at all. The requests that `body`
  // makes, and those made in the callbacks of those requests, run at once inside the
  // transaction, in the order made; every other request waits behind it. The chain
  // ends with end(true) to commit or end(false) to roll back; a failed statement, or
  // a chain that stops without calling end, rolls back. `finished` (committed or
  // not) follows once the transaction is over and the queue has gone on. Callbacks
  // that call `end` later keep a copy of it.
  using EndTransaction = std::function<void(bool commit)>;
  void runInTransaction(std::function<void(EndTransaction end)> body, DoneCallback finished);

  // Queue state, for diagnostics and tests.
  [[nodiscard]] bool hasProcess() const { return _hasProcess; }
  [[nodiscard]] std::size_t waitingRequests() const { return _processQue.size(); }

 private:
  using Finish = std::function<void(const SqlResult&)>;
  struct OpenTransaction;

  struct QueueEntry {
    std::string functionName;
    std::string statement;
    Value parameters;
    Finish finish;
    bool refused = false;  // answered as a failed statement without running
    // Set for a batch: the statement runs once for each row of these, rowWidth to a row.
    std::vector<SqlConnection::Parameter> rows;
    std::size_t rowWidth = 0;
    ExclusiveTask exclusive;  // set for runExclusive: runs in place of the statement
    SqlConnection::RowReader rowReader;  // set for a read of unit records
  };

  // An entry whose rows become unit records while its statement runs; the callback
  // gets them, or nothing for no rows or a failure.
  static QueueEntry unitRead(std::string functionName, std::string statement, Value parameters,
                             ListCallback callback);

  void onSQLEmit(const std::string& name, const std::string& message);
  void enqueue(QueueEntry entry);
  void start(QueueEntry entry);
  // Runs the entry's statement, which it takes over.
  void execute(QueueEntry& entry, Finish completion);
  void startExclusive(ExclusiveTask task, const std::weak_ptr<bool>& alive);
  void checkProcessQue();
  void runInOpenTransaction(QueueEntry entry);
  void endTransaction(const std::weak_ptr<OpenTransaction>& transaction, bool commit);
  // Ends the open transaction once its chain has run dry.
  void settleTransaction();
  void closeTransaction(const std::shared_ptr<OpenTransaction>& transaction, bool committed);
  template <typename Step>
  void asTransactionStep(Step&& step);
  void finishGuarded(const std::string& functionName, const Finish& finish,
                     const SqlResult& result);
  void normalizeTrays(std::shared_ptr<std::vector<std::pair<std::int32_t, Value>>> trays,
                      std::size_t index, DoneCallback callback);
  void insertUnitsFrom(std::shared_ptr<std::vector<NewUnit>> units, std::size_t first,
                       std::shared_ptr<std::vector<std::int64_t>> ids, IdsCallback callback);
  void finishImport(const ImportOutcome& outcome);
  void failImport(const std::string& code, const std::string& message);

  std::shared_ptr<Signal<const std::string&>> _signal;
  std::unique_ptr<WorkerUserManager> _workerUserManager;
  std::unique_ptr<WorkerSQLManager> _workerSQLManager;
  std::string _dbPath;
  std::string _xmlSourcePath;
  std::string _xmlDefaultName;
  std::string _thumbnailPath;
  bool _hasProcess = false;
  SqlFailure _databaseFailure = SqlFailure::None;
  std::deque<QueueEntry> _processQue;
  // The running import.
  std::unique_ptr<ImportHelper> _importHelper;
  ImportCallback _importCallback;
  bool _importing = false;
  double _importThumbnailScale = 1;
  std::shared_ptr<OpenTransaction> _transaction;
  // True while the open transaction's body or one of its callbacks runs: the
  // requests made meanwhile belong to the transaction.
  bool _inTransactionStep = false;
  // Completions posted after the store is gone find this expired and do nothing.
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace ossel
