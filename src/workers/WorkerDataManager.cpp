/*
 * Keeps the units of the mainApp table behind a queue that runs one entry at a time over a shared
 * connection. A request becomes a QueueEntry that enqueue starts or lets wait; its finish callback
 * answers the caller, then checkProcessQue starts the next one. runInTransaction holds the whole
 * queue as an exclusive entry, while requests made inside its steps bypass the queue and join the
 * transaction, which settles once nothing is pending. Searches and two account calls go around the
 * queue. Imports run one at a time through ImportHelper and end in finishImport.
 */
#include "workers/WorkerDataManager.h"

#include <algorithm>
#include <charconv>
#include <exception>
#include <unordered_map>
#include <utility>

#include "platform/FileSystem.h"
#include "platform/RunLoop.h"
#include "utils/DebugLog.h"
#include "utils/Utils.h"
#include "utils/XmlPullReader.h"
#include "workers/ImportHelper.h"
#include "workers/SqlTransaction.h"
#include "workers/UnitRowReader.h"
#include "workers/WorkerInfobaseExport.h"

namespace ossel {

namespace {

// The columns a unit record is read from; the frequent reads name them rather than
// take every column of the table.
std::string selectUnits(const char* rest) {
  // Neither sThumbPath nor sUid is named, so a record read through these statements comes without
  // them; the "select *" statements still deliver both.
  return std::string(
             "select nId, nDomainId, nTypeId, sName, sContent, nParentId, sTarget, bEnable, "
             "nRegionId, nPrice, sPixieList, sChildTypes from mainApp ") +
         rest;
}

const std::string SELECT_BY_TYPE = selectUnits("where nTypeId=:pTypeId order by nId;");
constexpr const char* SELECT_ALL = "select * from mainApp order by nId";
const std::string SELECT_BY_ID = selectUnits("where nId=:pId order by nId;");
const std::string SELECT_TRAYS_UNDER = selectUnits(
    "where nDomainId=:pDomainId and nParentId=:pParentId and nTypeId=:pTypeId order by nId;");
// Type 0 is among the children, so trays nested under the parent come back together with its
// items.
const std::string SELECT_CHILDREN =
    selectUnits("where nParentId=:pParentId and nTypeId in (0,1,2,3) order by nId;");
// The columns an insert writes, in the order of the values.
const std::string INSERT_HEAD =
    "insert into mainApp(nDomainId,nTypeId,sName,sContent,nParentId,sTarget,sThumbPath,bEnable,"
    "nRegionId,nPrice,sPixieList,sChildTypes,sUid) values";
// The values are matched to the columns of INSERT_HEAD by their order, so a column added there
// needs its placeholder at the same place here and in INSERT_UNIT_BY_POSITION.
const std::string INSERT_UNIT = INSERT_HEAD +
    "(:pDomainId,:pTypeId,:pName,:pContent,"
    ":pParentId,:pTarget,:pThumbPath, :pEnable, :pRegionId, :pPrice, :pPixieList, :pChildTypes, "
    ":pUid);";
// insertUnits: one row of the thirteen values, bound by position.
constexpr std::size_t UNIT_COLUMN_COUNT = 13;
// The number of question marks has to equal UNIT_COLUMN_COUNT, because insertUnitsFrom hands over
// one flat list of values that is cut into rows of that width.
const std::string INSERT_UNIT_BY_POSITION = INSERT_HEAD + "(?,?,?,?,?,?,?,?,?,?,?,?,?);";
// Domain, parent, target and thumbnail path are not written, so an update cannot move a unit to
// another place in the tree.
constexpr const char* UPDATE_UNIT =
    "update mainApp set sName=:pName, sContent=:pContent, nTypeId=:pTypeId, bEnable=:pEnable, "
    "nRegionId=:pRegionId, nPrice=:pPrice, sChildTypes=:pChildTypes, sPixieList=:pPixieList "
    "where nId = :pId";
constexpr const char* UPDATE_CHILD_TYPES = "update mainApp set sChildTypes=:pChildTypes where nId = :pId";
constexpr const char* DELETE_UNIT = "delete from mainApp where nId=:pId;";
// A statement that changes nothing, for an answer that must keep its place in the queue.
constexpr const char* NOTHING_TO_RUN = "select 1;";
// The keyword is bound as a pattern whose "%", "_" and "\" are escaped, so it
// matches literally. The rows come in id order as the table is read, so a limit ends
// the reading at the last hit wanted (a negative limit is none).
constexpr const char* SEARCH_BY_NAME =
    "select distinct nId, mainApp.* from mainApp where mainApp.sName like :keyword escape '\\' "
    "order by nId limit :pLimit;";
// A parent of 0 marks a top-level tray; SELECT_SUB_TABS takes those with a parent of 1 or more.
// Both leave out domain 5.
constexpr const char* SELECT_PRIMARY_TABS =
    "select * from mainApp where nDomainId!=5 and nTypeId=:pTypeId and nParentId==0 order by nId;";
constexpr const char* SELECT_SUB_TABS =
    "select * from mainApp where nDomainId!=5 and nTypeId=:pTypeId and nParentId>=1 order by nId;";
constexpr const char* DELETE_TYPE_OUTSIDE =
    "delete from mainApp where nDomainId!=:pDomainId and nTypeId=:pTypeId;";
constexpr const char* SELECT_TRAYS = "select * from mainApp where nTypeId=0 order by nId;";
// Rows of type 4 are not in the list, so they survive even the widest of the batch deletes.
constexpr const char* DELETE_TREE_OUTSIDE =
    "delete from mainApp where nDomainId!=:pDomainId and nTypeId in (0,1,2,3);";

// Has to stay the same character as in the escape clause of SEARCH_BY_NAME, otherwise the escaped
// wildcards would not match literally.
constexpr char LIKE_ESCAPE = '\\';
constexpr const char* NORMALIZING_TYPES = "Normalizing types...";

// "12,7,30" -> "12,7,30" rebuilt from the parsed numbers; nullopt when a part is not a
// decimal id, so nothing but numbers ever reaches the statement text.
std::optional<std::string> checkedIdList(const std::string& list) {
  // An empty list is valid and differs from nullopt: the callers then build "in ()" instead of
  // refusing the request.
  if (list.empty()) return std::string();
  std::string rebuilt;
  std::size_t start = 0;
  // The bound includes the size itself so that a trailing comma is noticed. For "12," the second
  // round starts at 3, finds an empty part and gives nullopt, while for "12,7" start becomes 5
  // after the last part and the loop ends.
  while (start <= list.size()) {
    const std::size_t comma = std::min(list.find(',', start), list.size());
    const char* first = list.data() + start;
    const char* last = list.data() + comma;
    std::int64_t id = 0;
    const auto [end, error] = std::from_chars(first, last, id);
    // from_chars skips no blanks and stops at the first character that is not a digit, so "1 2" or
    // "7x" fails on end != last, and a number too large for 64 bits fails on error. The sign has
    // to be checked apart, since "-3" parses well.
    if (first == last || error != std::errc() || end != last || id < 0) return std::nullopt;
    if (!rebuilt.empty()) rebuilt.push_back(',');
    rebuilt += std::to_string(id);
    start = comma + 1;
  }
  return rebuilt;
}

// An exception_ptr can only be looked into by throwing it again; the last handler covers thrown
// values that do not derive from std::exception.
std::string describe(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& exception) {
    return exception.what();
  } catch (...) {
    return "unknown error";
  }
}

template <typename Callback, typename... Args>
void answer(const Callback& callback, Args&&... args) {
  // Callers may pass an empty callback, and calling an empty std::function would throw
  // bad_function_call.
  if (callback) callback(std::forward<Args>(args)...);
}

}  // namespace

// dbPath is copied into _dbPath on purpose and not moved, because the body still hands it on to
// the SQL manager.
WorkerDataManager::WorkerDataManager(Value createCommandArray, std::string dbPath,
                                     std::string xmlSourcePath, std::string xmlDefaultName,
                                     std::string thumbnailPath,
                                     std::shared_ptr<SqlConnection> sqlConnection)
    : WorkerBaseProcess(std::move(sqlConnection)),
      _signal(std::make_shared<Signal<const std::string&>>()),
      _dbPath(dbPath),
      _xmlSourcePath(std::move(xmlSourcePath)),
      _xmlDefaultName(std::move(xmlDefaultName)),
      _thumbnailPath(std::move(thumbnailPath)) {
  _workerUserManager = std::make_unique<WorkerUserManager>(_sqlConnection);
  _workerSQLManager = std::make_unique<WorkerSQLManager>(std::move(createCommandArray),
                                                         std::move(dbPath), _sqlConnection);
  // The handler is attached after the manager has been stored in its member, so onSQLEmit can ask
  // it for the failure.
  _workerSQLManager->sqlSignal.add([this](const std::string& name, const std::string& message) {
    onSQLEmit(name, message);
  });
  _importHelper = std::make_unique<ImportHelper>(*this);
  // dataSuccess, dataFail and dataMalformed all end the running import.
  _importHelper->outcome.add([this](const std::string&, const ImportOutcome& outcome) { finishImport(outcome); });
}

// What the SQL manager reports of the opening, as the store's own signal.
void WorkerDataManager::onSQLEmit(const std::string& name, const std::string& message) {
  if (name == WorkerSQLManager::TABLE_CREATION_COMPLETE) {
    signal().dispatch(SYSTEM_SUCCESS);
  } else if (name == WorkerSQLManager::CONNECTION_ERROR ||
             name == WorkerSQLManager::DATABASE_ERROR_CREATION ||
             name == WorkerSQLManager::DATABASE_ERROR_INITIALIZATION ||
             name == WorkerSQLManager::TABLE_CREATION_ERROR) {
    DebugLog::log("database not ready: " + name + " " + message);
    // Stored before the signal goes out, so that a listener of SYSTEM_FAIL already finds the
    // reason in place.
    if (_workerSQLManager) _databaseFailure = _workerSQLManager->failure();
    signal().dispatch(SYSTEM_FAIL);
  }
}

// ---- device account (outside the queue) ----

// The account's transaction holds the queue, so that no queued statement becomes part
// of it (and is rolled back with it).
void WorkerDataManager::addUserApp(const User& userInfo, UserCallback callback) {
  runExclusive([this, userInfo, callback = std::move(callback)](const std::shared_ptr<SqlConnection>&,
                                                                 Release release) {
    // The queue is released before the caller is answered, so a callback that throws or asks for
    // more work cannot keep it held.
    _workerUserManager->addUser(userInfo, [release, callback](std::optional<User> user) {
      release();
      // A returned user counts as stored only when it has a profile with a positive id; otherwise
      // the caller gets nullopt.
      const bool stored = user && user->ProfileInfo() && user->ProfileInfo()->Id() > 0;
      answer(callback, stored ? std::move(user) : std::nullopt);
    });
  });
}

// Goes straight to the user manager without waiting for the queue, as getUserProfile does, whereas
// addUserApp needs the queue to itself.
void WorkerDataManager::completeUserProfile(const std::string& deviceId, UserCallback callback) {
  _workerUserManager->completeProfile(
      deviceId, [callback = std::move(callback)](std::optional<User> user) { answer(callback, std::move(user)); });
}

void WorkerDataManager::getUserProfile(UserCallback callback) {
  _workerUserManager->getUserApp(
      [callback = std::move(callback)](std::optional<User> user) { answer(callback, std::move(user)); });
}

// The completions given to the connection and the run loop hold a weak pointer to _alive and
// return without touching the store once it has expired.
WorkerDataManager::~WorkerDataManager() { *_alive = false; }

// ---- the queue ----

struct WorkerDataManager::OpenTransaction {
  std::size_t pending = 0;  // statements started and not yet answered
  // Once set it stays set: one failed statement or a throwing body turns a requested commit into a
  // rollback.
  bool failed = false;
  // Empty until the chain has asked for an end; a chain that runs out while this is still empty is
  // rolled back.
  std::optional<bool> end;  // what the chain asked for: commit or roll back
  DoneCallback finished;
  Release release;
};

// A request made during a transaction step has to run at once: the transaction holds the queue, so
// a waiting entry would be started only after the end it is itself needed for. An exclusive entry
// is the exception and waits, because it would begin a transaction of its own inside the open one.
void WorkerDataManager::enqueue(QueueEntry entry) {
  if (_transaction && _inTransactionStep && !entry.exclusive) {
    runInOpenTransaction(std::move(entry));
    return;
  }
  if (_hasProcess) {
    _processQue.push_back(std::move(entry));
    return;
  }
  start(std::move(entry));
}

void WorkerDataManager::start(QueueEntry entry) {
  // Stays true until checkProcessQue clears it, which is what makes later requests line up behind
  // this one.
  _hasProcess = true;
  const std::weak_ptr<bool> alive = _alive;
  if (entry.exclusive) {
    startExclusive(std::move(entry.exclusive), alive);
    return;
  }
  auto completion = [this, alive, name = entry.functionName,
                     finish = std::move(entry.finish)](const SqlResult& result) {
    if (alive.expired()) return;
    // The caller is answered before the next entry starts, so _hasProcess is still true and
    // whatever the callback requests goes to the end of the queue, behind the entries already
    // waiting.
    finishGuarded(name, finish, result);
    checkProcessQue();
  };
  execute(entry, std::move(completion));
}

// Runs the entry's statement, or answers a refused entry as a failed statement.
void WorkerDataManager::execute(QueueEntry& entry, Finish completion) {
  if (entry.refused) {
    // Posted rather than called directly, so a refused request is answered after the requesting
    // method has returned, like one that ran. It passes through the same completion, so the queue
    // moves on and an open transaction is marked as failed.
    RunLoop::current().post([completion = std::move(completion)] {
      completion(SqlResult{.ok = false, .error = "refused"});
    });
    return;
  }
  // A row width above zero marks a batch: rows then holds the values of all rows one after
  // another, for a statement bound by position.
  if (entry.rowWidth > 0) {
    _sqlConnection->executeEach(std::move(entry.statement), entry.rowWidth, std::move(entry.rows),
                                std::move(completion));
    return;
  }
  _sqlConnection->execute(std::move(entry.statement), std::move(entry.parameters), std::move(entry.rowReader),
                          std::move(completion));
}

// Builds a read whose rows are gathered by the row reader into a shared list, not taken from
// result.rows. A failed statement and one without rows both answer nullopt, so a list that is
// handed over has at least one record. The list is moved out, so the entry can be answered only
// once.
WorkerDataManager::QueueEntry WorkerDataManager::unitRead(std::string functionName, std::string statement,
                                                          Value parameters, ListCallback callback) {
  auto records = std::make_shared<UnitList>();
  QueueEntry entry{std::move(functionName), std::move(statement), std::move(parameters),
                   [records, callback = std::move(callback)](const SqlResult& result) {
                     if (!result.ok || records->empty()) return answer(callback, std::nullopt);
                     answer(callback, std::optional<UnitList>(std::move(*records)));
                   }};
  entry.rowReader = UnitRowReader::collector(records);
  return entry;
}

void WorkerDataManager::runExclusive(ExclusiveTask task) {
  QueueEntry entry;
  entry.functionName = "runExclusive";
  entry.exclusive = std::move(task);
  enqueue(std::move(entry));
}

// Gives the connection to the task and keeps the queue stopped until the task calls release, which
// may happen long after this method has returned. A task that throws a std::exception is released
// here, as it may not get to do so itself.
void WorkerDataManager::startExclusive(ExclusiveTask task, const std::weak_ptr<bool>& alive) {
  auto released = std::make_shared<bool>(false);
  Release release = [this, alive, released] {
    // Only the first call counts. A second one would run checkProcessQue again and start a waiting
    // entry while another is still being worked on.
    if (alive.expired() || *released) return;
    *released = true;
    checkProcessQue();
  };
  try {
    task(_sqlConnection, release);
  } catch (const std::exception& error) {
    DebugLog::log(std::string("runExclusive failed: ") + error.what());
    release();
  }
}

// Marks the time in which requests belong to the open transaction. The former value is put back,
// not false, so a step run inside another one leaves the outer step in force. The flag is not
// restored if the step throws, so both callers catch exceptions within it.
template <typename Step>
void WorkerDataManager::asTransactionStep(Step&& step) {
  const bool outer = _inTransactionStep;
  _inTransactionStep = true;
  step();
  _inTransactionStep = outer;
}

// Takes the queue, sends BEGIN and runs the body as the first step. The requests of the body and
// of their callbacks join the transaction, and the body's chain has to call end with true to
// commit. finished is called with true only after a successful COMMIT; a BEGIN that fails answers
// false without running the body.
void WorkerDataManager::runInTransaction(std::function<void(EndTransaction end)> body, DoneCallback finished) {
  const std::weak_ptr<bool> alive = _alive;
  runExclusive([this, alive, body = std::move(body), finished = std::move(finished)](
                   const std::shared_ptr<SqlConnection>& connection, Release release) {
    connection->execute(SqlTransaction::BEGIN, Value::object(),
                        [this, alive, body, finished, release](const SqlResult& begun) {
      if (alive.expired()) return;
      if (!begun.ok) {
        DebugLog::log("transaction not begun: " + begun.error);
        release();
        return answer(finished, false);
      }
      auto transaction = std::make_shared<OpenTransaction>();
      transaction->finished = finished;
      transaction->release = release;
      _transaction = transaction;
      // The end function holds the transaction weakly, so a body that keeps it for longer does not
      // keep the transaction alive, and a late call finds nothing to end.
      const std::weak_ptr<OpenTransaction> weak = transaction;
      asTransactionStep([&] {
        try {
          body([this, weak](bool commit) { endTransaction(weak, commit); });
        } catch (...) {
          DebugLog::log("transaction body failed: " + describe(std::current_exception()));
          // Statements the body started before it threw are still pending; the flag makes the
          // transaction roll back after the last of them has been answered.
          transaction->failed = true;
        }
      });
      // Called after the step has ended, since settleTransaction does nothing during one. This is
      // what closes a transaction whose body started no statement at all.
      settleTransaction();
    });
  });
}

void WorkerDataManager::runInOpenTransaction(QueueEntry entry) {
  auto transaction = _transaction;
  // Counted before the statement is handed over, so that the transaction cannot settle between the
  // request and its answer.
  ++transaction->pending;
  const std::weak_ptr<bool> alive = _alive;
  auto completion = [this, alive, transaction, name = entry.functionName,
                     finish = std::move(entry.finish)](const SqlResult& result) {
    if (alive.expired()) return;
    --transaction->pending;
    // Set whether or not the callback looks at the result, so a caller that ignores a failure
    // still cannot commit half of the work.
    if (!result.ok) transaction->failed = true;
    // The callback runs as a step so that its own requests join too. Each of them raises pending
    // again, and the settling below then waits: with one statement answered and a new one started,
    // pending goes 1, 0, 1 and the transaction stays open.
    asTransactionStep([&] { finishGuarded(name, finish, result); });
    settleTransaction();
  };
  execute(entry, std::move(completion));
}

void WorkerDataManager::endTransaction(const std::weak_ptr<OpenTransaction>& weak, bool commit) {
  const auto transaction = weak.lock();
  // The first end wins. A call that comes after the transaction has been settled, or while another
  // one is open, is ignored.
  if (!transaction || transaction != _transaction || transaction->end) return;
  transaction->end = commit;
  // Within a step the wish is only recorded; whoever runs the step settles afterwards, when the
  // callback can start no more statements.
  if (!_inTransactionStep) settleTransaction();
}

// Ends the transaction as soon as no statement is pending and no step is running. It commits only
// if the chain asked for it and nothing failed; in every other case it rolls back.
void WorkerDataManager::settleTransaction() {
  const auto transaction = _transaction;
  if (!transaction || transaction->pending > 0 || _inTransactionStep) return;
  if (!transaction->end) DebugLog::log("a transaction's chain stopped without an end: rolled back");
  const bool commit = transaction->end.value_or(false) && !transaction->failed;
  // Cleared before COMMIT or ROLLBACK is sent, so that a request arriving meanwhile waits in the
  // queue and does not slip into a transaction that is ending.
  _transaction.reset();
  const std::weak_ptr<bool> alive = _alive;
  _sqlConnection->execute(commit ? SqlTransaction::COMMIT : SqlTransaction::ROLLBACK, Value::object(),
                          [this, alive, transaction, commit](const SqlResult& result) {
    if (alive.expired()) return;
    if (!commit || result.ok) return closeTransaction(transaction, commit);
    DebugLog::log("transaction not committed: " + result.error);
    // A COMMIT that fails can leave the transaction open on the connection, and the next BEGIN
    // would then fail. The result of this rollback is not looked at, since the answer is false in
    // any case.
    _sqlConnection->execute(SqlTransaction::ROLLBACK, Value::object(), [this, alive, transaction](const SqlResult&) {
      if (!alive.expired()) closeTransaction(transaction, false);
    });
  });
}

void WorkerDataManager::closeTransaction(const std::shared_ptr<OpenTransaction>& transaction, bool committed) {
  // The queue goes on before finished is called, so what finished requests is an ordinary entry
  // outside the transaction.
  transaction->release();
  answer(transaction->finished, committed);
}

void WorkerDataManager::checkProcessQue() {
  // Cleared first so that an empty queue leaves the store idle; start sets it again for the next
  // entry.
  _hasProcess = false;
  if (_processQue.empty()) return;
  // Taken out of the queue before it starts, because its task or callback may append further
  // entries.
  QueueEntry next = std::move(_processQue.front());
  _processQue.pop_front();
  start(std::move(next));
}

// A failing callback is logged and never keeps the queue from going on.
void WorkerDataManager::finishGuarded(const std::string& functionName, const Finish& finish,
                                      const SqlResult& result) {
  if (!result.ok) DebugLog::log(functionName + " failed: " + result.error);
  try {
    finish(result);
  } catch (...) {
    DebugLog::log("callback of " + functionName + " failed: " + describe(std::current_exception()));
  }
}

// ---- unit operations ----

void WorkerDataManager::getDomainList(ListCallback callback) {
  enqueue(unitRead("getDomainList", SELECT_BY_TYPE, {{":pTypeId", 4}}, std::move(callback)));
}

void WorkerDataManager::getAllData(ListCallback callback) {
  enqueue(unitRead("getAllData", SELECT_ALL, Value::object(), std::move(callback)));
}

void WorkerDataManager::getIndividualUnit(std::int32_t id, UnitCallback callback) {
  enqueue(unitRead("getIndividualUnit", SELECT_BY_ID, {{":pId", id}},
                   [callback = std::move(callback)](std::optional<UnitList> found) {
                     if (!found) return answer(callback, std::nullopt);
                     // front() needs no check for an empty list, as unitRead answers nullopt when
                     // there are no rows.
                     answer(callback, std::optional<vODataObject>(std::move(found->front())));
                   }));
}

// The level takes no part in the query: domain and parent alone choose the trays.
void WorkerDataManager::getConceptListByLevel(std::int32_t level, std::int32_t domainId,
                                              std::int32_t parentId, ListCallback callback) {
  (void)level;
  enqueue(unitRead("getConceptListByLevel", SELECT_TRAYS_UNDER,
                   {{":pDomainId", domainId}, {":pParentId", parentId}, {":pTypeId", 0}}, std::move(callback)));
}

void WorkerDataManager::getConceptChildren(std::int32_t conceptId, bool includeSubTabs,
                                           ListCallback callback) {
  (void)includeSubTabs;  // every caller includes the sub-trays
  enqueue(unitRead("getConceptChildren", SELECT_CHILDREN, {{":pParentId", conceptId}}, std::move(callback)));
}

// Answers the new row's id, or nullopt if the insert failed or reported no positive id. The row
// gets a fresh uid here, so the caller supplies none.
void WorkerDataManager::addUnit(const NewUnit& unit, IdCallback callback) {
  const Value parameters{{":pDomainId", unit.domainId},   {":pTypeId", unit.type},
                         {":pName", unit.name},           {":pContent", unit.content},
                         {":pParentId", unit.parentId},   {":pTarget", unit.target},
                         {":pThumbPath", unit.thumbPath}, {":pEnable", unit.isEnabled ? 1 : 0},
                         {":pRegionId", unit.region},     {":pPrice", unit.price},
                         {":pPixieList", unit.pixieList}, {":pChildTypes", unit.childTypes},
                         {":pUid", Utils::getRowUid()}};
  enqueue({"addUnit", INSERT_UNIT, parameters,
           [callback = std::move(callback)](const SqlResult& result) {
             if (!result.ok || result.lastInsertRowId <= 0) return answer(callback, std::nullopt);
             answer(callback, std::optional<std::int64_t>(result.lastInsertRowId));
           }});
}

void WorkerDataManager::addUnits(std::vector<NewUnit> units, DoneCallback callback) {
  insertUnits(std::move(units), [callback = std::move(callback)](std::optional<std::vector<std::int64_t>> ids) {
    answer(callback, ids.has_value());
  });
}

// Answers the new ids in the order of the units. The list is held in a shared pointer because the
// batches are spread over several callbacks that all work on it.
void WorkerDataManager::insertUnits(std::vector<NewUnit> units, IdsCallback callback) {
  if (units.empty()) {
    // Answered through the queue like every request, so that inside a transaction
    // the answer stays part of it.
    enqueue({"insertUnits", NOTHING_TO_RUN, Value::object(), [callback = std::move(callback)](const SqlResult& result) {
               answer(callback, result.ok ? std::optional<std::vector<std::int64_t>>(std::vector<std::int64_t>{})
                                          : std::nullopt);
             }});
    return;
  }
  auto pending = std::make_shared<std::vector<NewUnit>>(std::move(units));
  auto ids = std::make_shared<std::vector<std::int64_t>>();
  ids->reserve(pending->size());
  insertUnitsFrom(std::move(pending), 0, std::move(ids), std::move(callback));
}

// One prepared insert run for each unit of the next batch; the following batch is
// asked for from its callback.
void WorkerDataManager::insertUnitsFrom(std::shared_ptr<std::vector<NewUnit>> units, std::size_t first,
                                        std::shared_ptr<std::vector<std::int64_t>> ids, IdsCallback callback) {
  if (first >= units->size()) return answer(callback, std::move(*ids));  // inside the last batch's callback
  // If UNITS_PER_STATEMENT were 100, 250 units would run as 0 to 99, 100 to 199 and 200 to 249;
  // the last round then finds first equal to the size and answers.
  const std::size_t last = std::min(first + UNITS_PER_STATEMENT, units->size());
  std::vector<SqlConnection::Parameter> rows;
  rows.reserve((last - first) * UNIT_COLUMN_COUNT);
  for (std::size_t i = first; i < last; ++i) {
    NewUnit& unit = (*units)[i];
    // The order of the values below has to follow the columns of INSERT_HEAD exactly, as nothing
    // but the position ties them together. The texts are moved out, so a unit cannot be read again
    // afterwards.
    rows.emplace_back(std::int64_t{unit.domainId});
    rows.emplace_back(std::int64_t{unit.type});
    rows.emplace_back(std::move(unit.name));
    rows.emplace_back(std::move(unit.content));
    rows.emplace_back(std::int64_t{unit.parentId});
    rows.emplace_back(std::move(unit.target));
    rows.emplace_back(std::move(unit.thumbPath));
    rows.emplace_back(std::int64_t{unit.isEnabled ? 1 : 0});
    rows.emplace_back(std::int64_t{unit.region});
    rows.emplace_back(unit.price);
    rows.emplace_back(std::move(unit.pixieList));
    rows.emplace_back(std::move(unit.childTypes));
    rows.emplace_back(Utils::getRowUid());
  }
  QueueEntry entry{"insertUnits", INSERT_UNIT_BY_POSITION, Value(),
                   [this, units, first, last, ids, callback = std::move(callback)](const SqlResult& result) {
                     // A failed batch ends the chain. The rows of earlier batches are taken back
                     // only if the caller runs the insert inside runInTransaction.
                     if (!result.ok || result.lastInsertRowId <= 0) return answer(callback, std::nullopt);
                     const auto count = static_cast<std::int64_t>(last - first);
                     // Only the last id is reported, so the others are counted back from it: with
                     // a last id of 57 and a batch of 3, the ids are 55, 56 and 57. This relies on
                     // the rows of one batch getting consecutive ids.
                     for (std::int64_t id = result.lastInsertRowId - count + 1; id <= result.lastInsertRowId; ++id) {
                       ids->push_back(id);
                     }
                     insertUnitsFrom(units, last, ids, callback);
                   }};
  entry.rows = std::move(rows);
  entry.rowWidth = UNIT_COLUMN_COUNT;
  enqueue(std::move(entry));
}

void WorkerDataManager::updateUnit(const UnitChange& change, DoneCallback callback) {
  const Value parameters{{":pName", change.name},         {":pContent", change.content},
                         {":pTypeId", change.typeId},     {":pEnable", change.isEnabled ? 1 : 0},
                         {":pRegionId", change.regionId}, {":pPrice", change.price},
                         {":pChildTypes", change.childTypes}, {":pPixieList", change.pixieList},
                         {":pId", change.id}};
  // True means the statement ran; an id that no row has also answers true. The same holds for
  // updateChildTypes and deleteUnit.
  enqueue({"updateUnit", UPDATE_UNIT, parameters,
           [callback = std::move(callback)](const SqlResult& result) { answer(callback, result.ok); }});
}

// The text is stored as it stands; normalizeTrays passes a dumped JSON array such as [2,1].
void WorkerDataManager::updateChildTypes(std::int32_t id, const std::string& childTypes,
                                         DoneCallback callback) {
  enqueue({"updateChildTypes", UPDATE_CHILD_TYPES, {{":pChildTypes", childTypes}, {":pId", id}},
           [callback = std::move(callback)](const SqlResult& result) { answer(callback, result.ok); }});
}

// The statement names this one row only. Whatever lies under a tray has to be deleted by requests
// of its own.
void WorkerDataManager::deleteUnit(std::int32_t id, DoneCallback callback) {
  enqueue({"deleteUnit", DELETE_UNIT, {{":pId", id}},
           [callback = std::move(callback)](const SqlResult& result) { answer(callback, result.ok); }});
}

// Runs the command text unchanged, so no value from outside may be pasted into it. With
// requireList the answer is the rows, or nullopt if there are none; without it, success is an
// empty list and only a failure gives nullopt.
void WorkerDataManager::actionCommandString(const std::string& command, ListCallback callback,
                                            bool requireList) {
  if (requireList) {
    enqueue(unitRead("actionCommandString", command, Value::object(), std::move(callback)));
    return;
  }
  enqueue({"actionCommandString", command, Value::object(),
           [callback = std::move(callback)](const SqlResult& result) {
             if (!result.ok) return answer(callback, std::nullopt);
             answer(callback, std::optional<UnitList>(UnitList{}));
           }});
}

// ---- lists and batches ----

void WorkerDataManager::getTabList(int queryType, ListCallback callback) {
  QueueEntry entry = unitRead("getTabList", "", {{":pTypeId", 0}}, std::move(callback));
  if (queryType == TAB_TYPE_PRIMARY) {
    entry.statement = SELECT_PRIMARY_TABS;
  } else if (queryType == TAB_TYPE_SUBTAB) {
    entry.statement = SELECT_SUB_TABS;
  } else {
    // An unknown query type still goes through the queue as a refused entry, so its nullopt
    // arrives in turn like other answers.
    entry.refused = true;
  }
  enqueue(std::move(entry));
}

void WorkerDataManager::getChildrenFromParentList(const std::string& parentList,
                                                  ListCallback callback) {
  const auto ids = checkedIdList(parentList);
  QueueEntry entry = unitRead("getChildrenFromParentList", "", Value::object(), std::move(callback));
  if (ids) {
    // The ids can be joined into the text because checkedIdList has rebuilt them from parsed
    // numbers. The statement sets no order, so callers cannot count on one.
    entry.statement = "select * from mainApp where nDomainId!=5 and nTypeId in (1,2,3) and "
                      "nParentId in (" + *ids + ");";
  } else {
    entry.refused = true;
  }
  enqueue(std::move(entry));
}

void WorkerDataManager::deleteByArrayList(const std::string& listId, DoneCallback callback) {
  const auto ids = checkedIdList(listId);
  QueueEntry entry{"deleteByArrayList", "", {{":pDomainId", SETTINGS_DOMAIN_ID}},
                   [callback = std::move(callback)](const SqlResult& result) {
                     answer(callback, result.ok);
                   }};
  if (ids) {
    // Ids belonging to the Settings domain are passed over silently, and the answer is still true.
    entry.statement = "delete from mainApp where nDomainId!=:pDomainId and nId in (" + *ids + ");";
  } else {
    entry.refused = true;
  }
  enqueue(std::move(entry));
}

void WorkerDataManager::specialDeleteByBatch(std::int32_t domainIdException, std::int32_t type,
                                             bool asSubTabs, DoneCallback callback) {
  (void)asSubTabs;
  QueueEntry entry{"specialDeleteByBatch", "", {{":pDomainId", domainIdException}},
                   [callback = std::move(callback)](const SqlResult& result) {
                     answer(callback, result.ok);
                   }};
  // Types 1 to 3 delete that one type and a negative type deletes types 0 to 3, both outside the
  // given domain. Type 0 alone and anything from 4 up is refused, so trays cannot be removed
  // without their items.
  if (type >= 1 && type <= 3) {
    entry.statement = DELETE_TYPE_OUTSIDE;
    entry.parameters[":pTypeId"] = type;
  } else if (type < 0) {
    entry.statement = DELETE_TREE_OUTSIDE;
  } else {
    entry.refused = true;
  }
  enqueue(std::move(entry));
}

// Lists the distinct types of a tray's direct children in the order they first appear: children of
// types 2, 1 and 2 give [2,1]. Rows of type 4 do not count, and the order of the rows decides the
// result.
Value WorkerDataManager::collectChildTypes(const UnitList& rows, std::int32_t trayId) {
  Value types = Value::array();
  for (const vODataObject& row : rows) {
    if (row.parentId != trayId || row.typeId == 4) continue;
    if (std::find(types.begin(), types.end(), Value(row.typeId)) == types.end()) {
      types.push_back(row.typeId);
    }
  }
  return types;
}

// The child types of every tray come from one aggregate over the table: the types
// among each parent's children with the first id of each, so that no row is held.
void WorkerDataManager::forceUpdateChildTypes(DoneCallback callback,
                                              ProgressCallback progressCallback) {
  enqueue({"forceUpdateChildTypes", WorkerDataManager::SELECT_FIRST_CHILD_OF_EACH_TYPE, Value::object(),
           [this, callback = std::move(callback),
            progressCallback = std::move(progressCallback)](const SqlResult& result) {
             if (!result.ok) return answer(callback, false);
             answer(progressCallback, NORMALIZING_TYPES);
             // parent -> (first child id, type), ordered below by the first id.
             auto firsts = std::make_shared<std::unordered_map<std::int32_t, std::vector<std::pair<std::int64_t, std::int32_t>>>>();
             // Each row stands for one parent and type pair. Keeping the smallest child id beside
             // the type allows the types to be put in order later without reading the children
             // themselves.
             for (const Value& row : result.rows) {
               const std::int32_t parent = UnitRowReader::integerOf(row["nParentId"]);
               const std::int32_t type = UnitRowReader::integerOf(row["nTypeId"]);
               const std::int64_t first = row["firstId"].is_number() ? row["firstId"].get<std::int64_t>() : 0;
               (*firsts)[parent].emplace_back(first, type);
             }
             actionCommandString(
                 SELECT_TRAYS,
                 [this, firsts, callback](std::optional<UnitList> stored) {
                   if (!stored) return answer(callback, false);
                   // Only the trays whose stored list differs are updated, in id order.
                   auto pending = std::make_shared<std::vector<std::pair<std::int32_t, Value>>>();
                   for (const vODataObject& tray : *stored) {
                     Value types = Value::array();
                     // A tray without children is not in the map and gets an empty array, which
                     // clears a list left over from children since removed.
                     if (const auto found = firsts->find(tray.id); found != firsts->end()) {
                       // Pairs sort by the id first. With type 1 first seen at id 20 and type 3 at
                       // id 12, the order is (12,3), (20,1) and the list becomes [3,1], as
                       // collectChildTypes would give for rows in id order.
                       std::sort(found->second.begin(), found->second.end());
                       for (const auto& [first, type] : found->second) types.push_back(type);
                     }
                     // Arrays compare element by element, so the same types in another order count
                     // as a difference and are written again.
                     if (*tray.childTypes != types) pending->emplace_back(tray.id, std::move(types));
                   }
                   normalizeTrays(pending, 0, callback);
                 },
                 true);
           }});
}

// Writes one tray and asks for the next from its callback, so that inside a transaction every
// update stays part of it. The first failure stops the chain and answers false; an empty list
// answers true at once.
void WorkerDataManager::normalizeTrays(
    std::shared_ptr<std::vector<std::pair<std::int32_t, Value>>> trays, std::size_t index,
    DoneCallback callback) {
  if (index >= trays->size()) return answer(callback, true);
  const auto& [trayId, types] = (*trays)[index];
  updateChildTypes(trayId, types.dump(), [this, trays, index, callback](bool success) {
    if (!success) return answer(callback, false);
    normalizeTrays(trays, index + 1, callback);
  });
}

// ---- search ----

std::string WorkerDataManager::searchPattern(const std::string& keyword) {
  // The keyword "50%_a" becomes "%50\%\_a%", which finds that text anywhere in a name. An empty
  // keyword gives "%%", which matches every name that is not null.
  std::string pattern = "%";
  for (const char symbol : keyword) {
    if (symbol == '%' || symbol == '_' || symbol == LIKE_ESCAPE) pattern.push_back(LIKE_ESCAPE);
    pattern.push_back(symbol);
  }
  pattern.push_back('%');
  return pattern;
}

// Goes directly to the connection, so a search need not wait for the queue or for an open
// transaction to end. Its callback is not a transaction step either, so requests made from it are
// queued normally.
void WorkerDataManager::search(const std::string& keyword, ListCallback callback, std::size_t maxHits) {
  const std::weak_ptr<bool> alive = _alive;
  auto records = std::make_shared<UnitList>();
  _sqlConnection->execute(
      SEARCH_BY_NAME,
      {{":keyword", searchPattern(keyword)},
       {":pLimit", maxHits == ALL_HITS ? std::int64_t{-1} : static_cast<std::int64_t>(maxHits)}},
      UnitRowReader::collector(records, UnitRowReader::ChildTypesRule::JsonArray),
      [this, alive, records, callback = std::move(callback)](const SqlResult& result) {
        if (alive.expired()) return;
        finishGuarded("search", [&](const SqlResult& found) {
          if (!found.ok || records->empty()) return answer(callback, std::nullopt);
          answer(callback, std::optional<UnitList>(std::move(*records)));
        }, result);
      });
}

// ---- Infobase import ----

void WorkerDataManager::importData(const std::string& path, ImportCallback callback,
                                   ProgressCallback progressCallback, double thumbnailScale) {
  if (_importing) {
    // Answers only the new caller and leaves _importCallback alone, as that one belongs to the
    // running import.
    RunLoop::current().post([callback = std::move(callback)] {
      answer(callback, ImportOutcome::failed(ImportOutcome::BUSY, "Another import is running."));
    });
    return;
  }
  _importing = true;
  _importCallback = std::move(callback);
  _importThumbnailScale = thumbnailScale;
  answer(progressCallback, ImportHelper::GRABBING_SOURCE);
  // Refusals are posted so that the callback is not called from within importData. _importing
  // stays true until then, and a second request in between is answered as busy.
  const auto refuseLater = [this](const char* code, std::string message) {
    RunLoop::current().post([this, alive = std::weak_ptr<bool>(_alive), code, message = std::move(message)] {
      if (!alive.expired()) failImport(code, message);
    });
  };
  // Only a file of this device is read, never a web address.
  const auto file = path.rfind("file:", 0) == 0 ? FileSystem::urlToPath(path) : std::nullopt;
  if (!file) return refuseLater(ImportOutcome::UNREADABLE, "The chosen file is not a file of this device.");
  std::error_code error;
  if (!std::filesystem::is_regular_file(*file, error)) {
    return refuseLater(ImportOutcome::UNREADABLE, "The chosen file could not be read.");
  }
  // Checked before the file is opened for import. A size that cannot be determined counts as 0 and
  // goes on to the reader.
  if (FileSystem::size(*file).value_or(0) > XmlPullReader::MAX_BYTES) {
    return refuseLater(ImportOutcome::TOO_LARGE, XmlPullReader::tooLargeMessage());
  }
  importJSONData(path, _importCallback, std::move(progressCallback));
}

// The companion candidates of the chosen file: the file of the same base name beside
// it, then "Ossel_Current.json" of the Infobase folder.
void WorkerDataManager::importJSONData(const std::string& path, ImportCallback callback,
                                       ProgressCallback progressCallback) {
  // An empty callback keeps the one already stored, so only a caller that brings its own replaces
  // it.
  if (callback) _importCallback = std::move(callback);
  const auto file = FileSystem::urlToPath(path);
  if (!file) return failImport(ImportOutcome::UNREADABLE, "The chosen file is not a file of this device.");
  std::vector<std::filesystem::path> companions{std::filesystem::path(*file).replace_extension(
      WorkerInfobaseExport::JSON_TYPE)};
  const auto current = std::filesystem::path(_xmlSourcePath) /
                       (std::string(WorkerInfobaseExport::CURRENT_NAME) + WorkerInfobaseExport::JSON_TYPE);
  // When the chosen file lies in the Infobase folder under the current name, both candidates are
  // the same file; comparing the normalized paths keeps it from being listed twice.
  if (companions.front().lexically_normal() != current.lexically_normal()) companions.push_back(current);
  _importHelper->normalizeData(*file, companions, std::move(progressCallback), _importThumbnailScale);
}

// Ends the import through finishImport like any other outcome, so the busy state is cleared here
// too.
void WorkerDataManager::failImport(const std::string& code, const std::string& message) {
  DebugLog::log("import refused: " + message);
  finishImport(ImportOutcome::failed(code, message));
}

void WorkerDataManager::finishImport(const ImportOutcome& outcome) {
  // The callback is moved out and the busy state cleared before the answer, so that the callback
  // may start another import at once without being refused or having its new callback overwritten.
  ImportCallback callback = std::move(_importCallback);
  _importCallback = nullptr;
  _importing = false;
  answer(callback, outcome);
}

}  // namespace ossel
