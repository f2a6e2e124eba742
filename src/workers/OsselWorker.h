#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "mvc/model/vODataObject.h"
#include "platform/SqlConnection.h"
#include "platform/Value.h"
#include "platform/WorkerThread.h"
#include "workers/PendingReply.h"
#include "workers/PixieCaches.h"
#include "workers/ReplySequencer.h"
#include "workers/WorkerDataManager.h"
#include "workers/WorkerPixieAdd.h"
#include "workers/WorkerPixieFiles.h"
#include "workers/WorkerPixieLoad.h"
#include "workers/WorkerStartUp.h"

namespace ossel {

class MessagePackWriter;

// The root object of the worker thread: it runs the commands that the main thread
// sends. It takes one message at a time; a command starts its work and returns, and
// answers when the work completes. Every request is answered exactly once (null on
// failure), under the command's name, and the answers of one name leave in the order
// the requests came.
//
// A command is a member function registered by name in registerCommands(); a data
// action of dataQuery likewise in registerDataActions().
class OsselWorker : public WorkerRoot {
 public:
  static constexpr const char* DATA_QUERY = "dataQuery";
  static constexpr const char* SEARCH = "search";
  static constexpr const char* GET_PARENT_LIST = "getParentList";
  static constexpr const char* START_UP_USER_DATABASE = "startUpUserDatabase";
  static constexpr const char* START_UP_DATABASE = "startUpDatabase";
  static constexpr const char* EXPORT_FILES = "exportFiles";
  static constexpr const char* DELETE_PIXIES = "deletePixies";
  static constexpr const char* CLEAR_PIXIE_CACHE = "clearPixieCache";
  static constexpr const char* ENCODE_AND_SAVE = "encodeAndSave1";
  static constexpr const char* LOAD_PIXIES = "loadPixies";
  static constexpr const char* GET_IMAGE_SHOT = "getImageShot";

  // databaseMode is how the store opens the database file (tests open it read-only).
  explicit OsselWorker(WorkerChannel& channel,
                       SqlConnection::OpenMode databaseMode = SqlConnection::OpenMode::ReadWrite);
  ~OsselWorker() override;

  OsselWorker(const OsselWorker&) = delete;
  OsselWorker& operator=(const OsselWorker&) = delete;

  void onMessage(const Value& message) override;

  // Builds the item-tree store over a new connection; the store starts opening the
  // database at once. Replaces an earlier store.
  WorkerDataManager& createDataManager(const Value& createCommandArray, const std::string& dbPath,
                                       const std::string& xmlSourcePath,
                                       const std::string& xmlDefaultName,
                                       const std::string& thumbnailPath);
  [[nodiscard]] WorkerDataManager* dataManager() const { return _dataManager.get(); }
  [[nodiscard]] PixieCaches& pixieCaches() { return _pixieCaches; }

 private:
  // arguments: the message without its first element (the command's name).
  using Command = void (OsselWorker::*)(const Value& arguments, const PendingReply& reply);
  // payload: the second argument of dataQuery, null when the message has none.
  using DataAction = void (OsselWorker::*)(const Value& payload, const PendingReply& reply);

  void registerCommands();
  void registerDataActions();
  void send(const Value& message);

  // ---- reading arguments and building replies ----
  static const Value& argumentAt(const Value& arguments, std::size_t index);
  static std::optional<Value> readByteArray(const Value& payload);
  static std::optional<vODataObject> readRecord(const Value& payload);
  // Records are written as MessagePack straight from their fields, never built as values.
  static void writeRecords(MessagePackWriter& writer, const WorkerDataManager::UnitList& records);
  // Byte array answers: one serialised value.
  static Value byteArrayOf(const vODataObject& record);
  static Value byteArrayOf(const WorkerDataManager::UnitList& records);
  // A byte array holding one object whose fields are the named record lists, in order.
  static Value byteArrayOfLists(
      std::initializer_list<std::pair<const char*, const WorkerDataManager::UnitList*>> lists);

  // ---- commands ----
  void dataQuery(const Value& arguments, const PendingReply& reply);
  void search(const Value& arguments, const PendingReply& reply);
  void getParentList(const Value& arguments, const PendingReply& reply);
  void startUpUserDatabase(const Value& arguments, const PendingReply& reply);
  void startUpDatabase(const Value& arguments, const PendingReply& reply);
  void exportFiles(const Value& arguments, const PendingReply& reply);
  void deletePixies(const Value& arguments, const PendingReply& reply);
  void clearPixieCache(const Value& arguments, const PendingReply& reply);
  void encodeAndSave1(const Value& arguments, const PendingReply& reply);
  void loadPixies(const Value& arguments, const PendingReply& reply);
  void getImageShot(const Value& arguments, const PendingReply& reply);

  // ---- data actions ----
  void requestDomainList(const Value& payload, const PendingReply& reply);
  void requestTrayList(const Value& payload, const PendingReply& reply);
  void childrenSubTrays(const Value& payload, const PendingReply& reply);
  void addTray(const Value& payload, const PendingReply& reply);
  void addUnit(const Value& payload, const PendingReply& reply);
  void requestUpdateUnit(const Value& payload, const PendingReply& reply);
  void requestUpdateChildType(const Value& payload, const PendingReply& reply);
  void requestDeleteUnit(const Value& payload, const PendingReply& reply);
  void allData(const Value& payload, const PendingReply& reply);
  void globalDeleteAllTabs(const Value& payload, const PendingReply& reply);
  void globalDeleteAllSubTabs(const Value& payload, const PendingReply& reply);
  void globalDeleteAllSnippets(const Value& payload, const PendingReply& reply);
  void globalDeleteAllJots(const Value& payload, const PendingReply& reply);
  void globalDeleteAllPixies(const Value& payload, const PendingReply& reply);
  void globalDeleteAllDomains(const Value& payload, const PendingReply& reply);
  void globalDeleteAllEverything(const Value& payload, const PendingReply& reply);
  void restoreData(const Value& payload, const PendingReply& reply);
  void dataQueryImport(const Value& arguments, const PendingReply& reply);
  void importData(const Value& payload, const Value& thumbnailScale, const PendingReply& reply);

  // Answers the row re-read by its id once a write succeeded.
  void answerStoredUnit(bool written, std::int32_t id, const PendingReply& reply);
  void answerInserted(std::optional<std::int64_t> id, const PendingReply& reply);
  // The picture files of the images folder that startUpDatabase named.
  [[nodiscard]] WorkerPixieFiles pixieFiles() const;

  WorkerChannel& _channel;
  SqlConnection::OpenMode _databaseMode;
  bool _closing = false;
  ReplySequencer _replies;
  std::unordered_map<std::string, Command> _commands;
  std::unordered_map<std::string, DataAction> _dataActions;
  std::unique_ptr<WorkerDataManager> _dataManager;
  WorkerStartUp _startUp;
  PixieCaches _pixieCaches;
  WorkerPixieAdd _pixieAdd{[this] { return _dataManager.get(); }};
  WorkerPixieLoad _pixieLoad{_pixieCaches, [this] { return pixieFiles().imagesFolder(); },
                             [this] { return _dataManager.get(); }};
};

}  // namespace ossel
