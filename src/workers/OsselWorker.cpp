/*
 * Runs the commands that reach the worker thread and sends back their answers. onMessage opens a
 * PendingReply for each named message, finds the name in a table of member functions and calls the
 * match with the remaining arguments. The dataQuery command is a second level: its first argument
 * picks a data action from another table, and its second is that action's payload. Database work
 * goes to the WorkerDataManager, which does not exist until startUpDatabase creates it, so
 * commands that need it fail before then. Results come back through callbacks that hold a copy of
 * the reply, and records are answered as MessagePack bytes.
 */
#include "workers/OsselWorker.h"

#include "workers/WorkerPixieAdd.h"

#include <exception>
#include <utility>

#include "configurations/EventConfig.h"
#include "configurations/ImportOutcome.h"
#include "configurations/StoreFailure.h"
#include "mvc/model/RecordAliases.h"
#include "platform/IntegerFit.h"
#include "platform/MessageCodec.h"
#include "platform/MessagePackWriter.h"
#include "platform/SqlConnection.h"
#include "utils/DebugLog.h"
#include "workers/WorkerBulkDelete.h"
#include "workers/WorkerImageShot.h"
#include "workers/WorkerInfobaseExport.h"

namespace ossel {

namespace {

// Shared by the bulk deletes, the single delete, the restore and the "result" field of a search
// answer, so changing it changes all of those replies.
constexpr const char* SUCCESS = "success";
constexpr std::size_t SEARCH_HITS_ANSWERED = 1;
// A record with short texts and no pictures is written in about 170 bytes: a list
// gets its room at once, and longer records grow it as they go.
constexpr std::size_t RECORD_BYTES_AHEAD = 192;

// The JSON texts the store keeps: a record without picture lists is stored as "null".
std::string pixieListText(const vODataObject& record) {
  // The fallback is the four-letter JSON text, not an empty text. addTray stores an empty text
  // instead, so both forms are handed to the store.
  return record.pixieObject ? record.pixieObject->toValue().dump() : "null";
}

// A record without child types gives an empty JSON list. The two update actions use this text,
// while addTray and addUnit pass an empty text.
std::string childTypesText(const vODataObject& record) {
  return record.childTypes ? record.childTypes->dump() : "[]";
}

// The fallback covers three cases: the value is no object, the key is absent, or IntegerFit finds
// no 32-bit integer in it. For example, a tray request without "domainId" yields the -1 that
// requestTrayList passes in.
std::int32_t intField(const Value& object, const char* key, std::int32_t fallback) {
  if (!object.is_object()) return fallback;
  const auto found = object.find(key);
  if (found == object.end()) return fallback;
  return IntegerFit::of<std::int32_t>(*found).value_or(fallback);
}

// A missing argument and one of another type both become empty text, so a caller cannot tell them
// apart.
std::string textArgument(const Value& argument) {
  return argument.is_string() ? argument.get<std::string>() : std::string();
}

// Only a real boolean counts. The number 0 or the text "false" gives the fallback, which may be
// true.
bool boolArgument(const Value& argument, bool fallback) {
  return argument.is_boolean() ? argument.get<bool>() : fallback;
}

// The screen's scale that pictures are made at: 1 unless a number of a real screen.
double scaleOf(const Value& argument) {
  // The range test is written so that a NaN fails it as well: 0, -2, NaN and anything above
  // MAX_SCALE all become 1, as does an argument that is no number.
  const double scale = argument.is_number() ? argument.get<double>() : 1;
  return scale > 0 && scale <= WorkerPixieAdd::MAX_SCALE ? scale : 1;
}

// Progress texts and the answer of a bulk action: "success" or null.
WorkerBulkDelete::Progress progressOf(const PendingReply& reply) {
  // The reply is captured by value because the reference belongs to a local of onMessage, which
  // may be gone when a progress text arrives.
  return [reply](const std::string& text) { reply.progress(text); };
}

WorkerBulkDelete::Answer successOrNull(const PendingReply& reply) {
  return [reply](bool success) { success ? reply.answer(SUCCESS) : reply.fail(); };
}

// Rethrows the stored exception to learn its type. The pointer must not be null, which holds for
// onMessage because it calls this from inside a catch block.
std::string describe(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& exception) {
    return exception.what();
  } catch (...) {
    return "unknown error";
  }
}

}  // namespace

// The function given to _replies calls send(), which reads _closing and _channel. Both are
// declared before _replies in the class and are therefore initialised first; keep that order.
OsselWorker::OsselWorker(WorkerChannel& channel, SqlConnection::OpenMode databaseMode)
    : _channel(channel), _databaseMode(databaseMode), _replies([this](const Value& message) { send(message); }) {
  RecordAliases::registerAll();
  // A request that fails while the storage has no room says so, so the user is told.
  _replies.setFailureReason([this] {
    // Looks at _dataManager when it is called, not when it is set, because the store is still null
    // in the constructor. Without a store the reason is an empty text.
    return _dataManager && _dataManager->storageFull() ? std::string(StoreFailure::STORAGE_FULL) : std::string();
  });
  registerCommands();
  registerDataActions();
}

OsselWorker::~OsselWorker() {
  // Requests still under way cannot be answered any more.
  _closing = true;
  // Ends the store while the other members still live; by declaration order _startUp,
  // _pixieCaches, _pixieAdd and _pixieLoad would otherwise be destroyed before it. reset() clears
  // the pointer before it deletes the object, so a callback that runs during the deletion and
  // tests _dataManager finds null. The flag must be set before this, so that send() drops whatever
  // such a callback answers.
  _dataManager.reset();
}

void OsselWorker::registerCommands() {
  // The constructor fills this table and onMessage looks names up in it. A name that is not listed
  // here is answered with a failure.
  _commands = {
      {DATA_QUERY, &OsselWorker::dataQuery},
      {SEARCH, &OsselWorker::search},
      {GET_PARENT_LIST, &OsselWorker::getParentList},
      {START_UP_USER_DATABASE, &OsselWorker::startUpUserDatabase},
      {START_UP_DATABASE, &OsselWorker::startUpDatabase},
      {EXPORT_FILES, &OsselWorker::exportFiles},
      {DELETE_PIXIES, &OsselWorker::deletePixies},
      {CLEAR_PIXIE_CACHE, &OsselWorker::clearPixieCache},
      {ENCODE_AND_SAVE, &OsselWorker::encodeAndSave1},
      {LOAD_PIXIES, &OsselWorker::loadPixies},
      {GET_IMAGE_SHOT, &OsselWorker::getImageShot},
  };
}

void OsselWorker::registerDataActions() {
  // These actions take one payload and use the store without testing it, since dataQuery has done
  // so. The import is not listed because it needs a further argument; dataQuery picks it out
  // before it searches this table.
  _dataActions = {
      {"requestDomainList", &OsselWorker::requestDomainList},
      {"requestTrayList", &OsselWorker::requestTrayList},
      {"childrenSubTrays", &OsselWorker::childrenSubTrays},
      {"addTray", &OsselWorker::addTray},
      {"addUnit", &OsselWorker::addUnit},
      {"requestUpdateUnit", &OsselWorker::requestUpdateUnit},
      {"requestUpdateChildType", &OsselWorker::requestUpdateChildType},
      {"requestDeleteUnit", &OsselWorker::requestDeleteUnit},
      {"allData", &OsselWorker::allData},
      {"globalDeleteAllTabs", &OsselWorker::globalDeleteAllTabs},
      {"globalDeleteAllSubTabs", &OsselWorker::globalDeleteAllSubTabs},
      {"globalDeleteAllSnippets", &OsselWorker::globalDeleteAllSnippets},
      {"globalDeleteAllJots", &OsselWorker::globalDeleteAllJots},
      {"globalDeleteAllPixies", &OsselWorker::globalDeleteAllPixies},
      {"globalDeleteAllDomains", &OsselWorker::globalDeleteAllDomains},
      {"globalDeleteAllEverything", &OsselWorker::globalDeleteAllEverything},
      {"restoreData", &OsselWorker::restoreData},
  };
}

WorkerDataManager& OsselWorker::createDataManager(const Value& createCommandArray,
                                                  const std::string& dbPath,
                                                  const std::string& xmlSourcePath,
                                                  const std::string& xmlDefaultName,
                                                  const std::string& thumbnailPath) {
  // The new store is complete before the assignment destroys an earlier one, so both exist for a
  // moment. A reference returned by an earlier call is invalid afterwards.
  _dataManager = std::make_unique<WorkerDataManager>(createCommandArray, dbPath, xmlSourcePath,
                                                     xmlDefaultName, thumbnailPath,
                                                     std::make_shared<SqlConnection>(_databaseMode));
  return *_dataManager;
}

void OsselWorker::send(const Value& message) {
  // Once the destructor has begun, messages are dropped without a log line. A failed send at other
  // times is logged and not tried again here.
  if (_closing) return;
  if (!_channel.send(message)) DebugLog::log("worker reply could not be sent");
}

// ---- one message ----

void OsselWorker::onMessage(const Value& message) {
  // The order of the tests matters: front() may only be called on an array that is not empty.
  // Without a name there is nothing to open a reply under, so such a message gets no answer.
  if (!message.is_array() || message.empty() || !message.front().is_string()) {
    DebugLog::log("worker message without a command name dropped");
    return;
  }
  const std::string name = message.front().get<std::string>();
  // Opened before the name is looked up, so that an unknown command is answered too and takes its
  // place in the order of replies.
  const PendingReply reply = _replies.open(name);
  const auto command = _commands.find(name);
  if (command == _commands.end()) {
    DebugLog::log("unknown worker command " + name);
    reply.fail();
    return;
  }
  // Copies everything after the name: ["search", "abc"] gives ["abc"], so the keyword is at index
  // 0. This copy ends with onMessage, so a command must copy whatever its later callbacks need.
  const Value arguments(message.begin() + 1, message.end());
  try {
    (this->*(command->second))(arguments, reply);
  } catch (...) {
    // This catches what is thrown before the command returns. A callback that runs after that is
    // outside this try block and must answer its own failures.
    DebugLog::log("worker command " + name + " failed: " + describe(std::current_exception()));
    reply.fail();
  }
}

// ---- arguments and replies ----

const Value& OsselWorker::argumentAt(const Value& arguments, std::size_t index) {
  // Static, so that the reference returned for a missing argument stays valid. An index past the
  // end reads as null, which lets optional arguments go without a length check. The other
  // reference points into the caller's array and lasts only as long as that does.
  static const Value absent;
  return arguments.is_array() && index < arguments.size() ? arguments[index] : absent;
}

std::optional<Value> OsselWorker::readByteArray(const Value& payload) {
  return MessageCodec::fromByteArray(payload);
}

std::optional<vODataObject> OsselWorker::readRecord(const Value& payload) {
  // There are two ways to get nothing: the bytes cannot be decoded, or they decode to something
  // other than an object, such as a list. The callers answer both with a failure.
  const auto value = readByteArray(payload);
  if (!value || !value->is_object()) return std::nullopt;
  return vODataObject::fromValue(*value);
}

void OsselWorker::writeRecords(MessagePackWriter& writer, const WorkerDataManager::UnitList& records) {
  // Three records ask for 3 * 192 = 576 bytes of room. The array head carries the count, so
  // exactly that many records must follow it; an empty list is written as an array of length 0.
  writer.reserve(records.size() * RECORD_BYTES_AHEAD);
  writer.arrayHead(records.size());
  for (const vODataObject& record : records) record.writeMessagePack(writer);
}

Value OsselWorker::byteArrayOf(const vODataObject& record) {
  MessagePackWriter writer;
  record.writeMessagePack(writer);
  return Value::binary(writer.take());
}

Value OsselWorker::byteArrayOf(const WorkerDataManager::UnitList& records) {
  MessagePackWriter writer;
  writeRecords(writer, records);
  return Value::binary(writer.take());
}

Value OsselWorker::byteArrayOfLists(
    std::initializer_list<std::pair<const char*, const WorkerDataManager::UnitList*>> lists) {
  // The lists come as pointers to avoid copying them, and none may be null. Writing ends before
  // this method returns, so lists local to the caller are fine. The map head states the number of
  // pairs, and each pair is a name followed by its array.
  MessagePackWriter writer;
  writer.mapHead(lists.size());
  for (const auto& [name, records] : lists) {
    writer.text(name);
    writeRecords(writer, *records);
  }
  return Value::binary(writer.take());
}

// ---- commands ----

void OsselWorker::dataQuery(const Value& arguments, const PendingReply& reply) {
  // The message ["dataQuery", "addTray", payload] arrives here as ["addTray", payload], so index 0
  // is the action and index 1 its payload.
  const Value& action = argumentAt(arguments, 0);
  // The import takes the screen's scale after its payload, for the thumbnails it makes.
  if (action == EventConfig::DATA_IMPORT) return dataQueryImport(arguments, reply);
  // An action that is no text is sent the same way as an unknown name, because get() would throw
  // on it.
  const auto found = action.is_string() ? _dataActions.find(action.get<std::string>())
                                        : _dataActions.end();
  if (found == _dataActions.end()) {
    DebugLog::log("unknown data action " + DebugLog::textOf(action));
    return reply.fail();
  }
  // This one test serves every action in the table. Code that calls an action by another route has
  // to make the test itself.
  if (!_dataManager) {
    DebugLog::log("data action before the store exists");
    return reply.fail();
  }
  (this->*(found->second))(argumentAt(arguments, 1), reply);
}

void OsselWorker::dataQueryImport(const Value& arguments, const PendingReply& reply) {
  // The import leaves dataQuery before its store test, and importData uses the store directly, so
  // the test is needed here as well.
  if (!_dataManager) {
    DebugLog::log("data action before the store exists");
    return reply.fail();
  }
  // When the message has no scale, the third argument reads as null and scaleOf turns it into 1.
  importData(argumentAt(arguments, 1), argumentAt(arguments, 2), reply);
}

// The search bar takes the first hit (the matching row with the lowest id) and no
// other, so the answer's list holds that one: a keyword that most rows match costs no
// more than one that a single row matches.
void OsselWorker::search(const Value& arguments, const PendingReply& reply) {
  const Value& keyword = argumentAt(arguments, 0);
  if (!_dataManager || !keyword.is_string()) return reply.fail();
  _dataManager->search(keyword.get<std::string>(),
                       [reply](std::optional<WorkerDataManager::UnitList> found) {
                         // No value means that the search failed. A search without hits is not a
                         // failure: it answers "success" with an empty list.
                         if (!found) return reply.fail();
                         MessagePackWriter writer;
                         // The 2 must equal the number of name and value pairs written below it. A
                         // field added without raising it would make the bytes decode wrongly.
                         writer.mapHead(2);
                         writer.text("result");
                         writer.text(SUCCESS);
                         writer.text("list");
                         writeRecords(writer, *found);
                         reply.answer(Value::binary(writer.take()));
                       },
                       SEARCH_HITS_ANSWERED);
}

void OsselWorker::getParentList(const Value& arguments, const PendingReply& reply) {
  // Of the record sent, only parentId is used, and the answer is one record, not a list.
  const auto record = readRecord(argumentAt(arguments, 0));
  if (!_dataManager || !record) return reply.fail();
  _dataManager->getIndividualUnit(record->parentId, [reply](std::optional<vODataObject> parent) {
    if (!parent) return reply.fail();
    reply.answer(byteArrayOf(*parent));
  });
}

// The two start-up commands only record that their answer is owed; the start-up
// chain answers them once the database is ready and seeded.
void OsselWorker::startUpUserDatabase(const Value&, const PendingReply& reply) {
  // This does not test for the store, so the command may come before startUpDatabase; _startUp
  // keeps the callback until the account is known.
  _startUp.owesAccount([reply](const std::optional<Value>& packedAccount) {
    if (!packedAccount) return reply.fail();
    reply.answer(MessageCodec::toByteArray(*packedAccount));
  });
}

void OsselWorker::startUpDatabase(const Value& arguments, const PendingReply& reply) {
  // createDataManager replaces an existing store, so a second start-up is turned away here before
  // it could destroy the one in use.
  if (_dataManager) {
    DebugLog::log("the store exists already: startUpDatabase runs once");
    return reply.fail();
  }
  // The arguments are, in order, the create commands, the database path, the XML source path, the
  // XML default name and the thumbnail path. A missing text is passed on as empty.
  auto& store = createDataManager(argumentAt(arguments, 0), textArgument(argumentAt(arguments, 1)),
                                  textArgument(argumentAt(arguments, 2)), textArgument(argumentAt(arguments, 3)),
                                  textArgument(argumentAt(arguments, 4)));
  _startUp.start(store, [reply](bool ready, const std::string& failure) {
    // A failed start-up answers two values, null and the reason, where other commands simply fail.
    // A successful one answers a single value.
    if (!ready) return reply.answerValues({nullptr, failure});
    reply.answer(WorkerStartUp::HEAVY_TASK_DONE);
  });
}

void OsselWorker::exportFiles(const Value& arguments, const PendingReply& reply) {
  if (!_dataManager) return reply.fail();
  // The callback's first value is ignored, and the answer depends on the second alone. Flags that
  // are not sent count as true for the first and false for the second.
  WorkerInfobaseExport::exportFiles(
      *_dataManager,
      [reply](const std::optional<std::string>&, const std::optional<std::string>& text) {
        if (!text) return reply.fail();
        reply.answer(*text);
      },
      boolArgument(argumentAt(arguments, 0), true), boolArgument(argumentAt(arguments, 1), false));
}

void OsselWorker::deletePixies(const Value& arguments, const PendingReply& reply) {
  const auto record = readRecord(argumentAt(arguments, 0));
  if (!_dataManager || !record) return reply.fail();
  pixieFiles().deletePixies(*_dataManager, *record, textArgument(argumentAt(arguments, 1)),
                            textArgument(argumentAt(arguments, 2)), [reply](std::optional<vODataObject> stored) {
                              if (!stored) return reply.fail();
                              reply.answer(byteArrayOf(*stored));
                            });
}

void OsselWorker::clearPixieCache(const Value& arguments, const PendingReply& reply) {
  // A missing flag counts as true. The caches belong to this object, so the command works without
  // a store and answers with an empty list of values.
  _pixieCaches.clear(boolArgument(argumentAt(arguments, 0), true));
  reply.answerValues({});
}

void OsselWorker::encodeAndSave1(const Value& arguments, const PendingReply& reply) {
  // There is no store test here: _pixieAdd asks for the store through a function set in the class,
  // so it finds one created after the constructor ran, and gets null before that.
  _pixieAdd.encodeAndSave1(arguments, reply);
}

void OsselWorker::loadPixies(const Value& arguments, const PendingReply& reply) {
  _pixieLoad.loadPixies(arguments, reply);
}

void OsselWorker::getImageShot(const Value& arguments, const PendingReply& reply) {
  // Works from the arguments alone and needs no store.
  const auto answer = WorkerImageShot::getImageShot(arguments);
  if (!answer) return reply.fail();
  // Answered at once (no earlier cut-out waits), so the reply goes while the pictures
  // are still held here and they travel with it.
  reply.answerValues({answer->description, answer->shot.toMessageValue(), answer->layer.toMessageValue()});
}

WorkerPixieFiles OsselWorker::pixieFiles() const {
  // Built anew for each call, so it follows the current store. Without one it gets an empty folder
  // and a null store; _pixieLoad reads its images folder through this method too.
  return WorkerPixieFiles(_dataManager ? _dataManager->thumbnailPath() : std::string(), _dataManager.get());
}

// ---- data actions ----

void OsselWorker::requestDomainList(const Value&, const PendingReply& reply) {
  _dataManager->getDomainList([reply](std::optional<WorkerDataManager::UnitList> domains) {
    if (!domains) return reply.fail();
    reply.answer(byteArrayOf(*domains));
  });
}

void OsselWorker::requestTrayList(const Value& payload, const PendingReply& reply) {
  const auto request = readByteArray(payload);
  if (!request || !request->is_object()) return reply.fail();
  // Absent fields take defaults: {"layerLevel": 1, "domainId": 3} asks for level 1, domain 3 and
  // type 0.
  _dataManager->getConceptListByLevel(
      intField(*request, "layerLevel", 0), intField(*request, "domainId", -1),
      intField(*request, "typeId", 0), [reply](std::optional<WorkerDataManager::UnitList> trays) {
        if (!trays) return reply.fail();
        // A plain array, not a byte array: its records are placed in the reply written.
        MessagePackWriter writer;
        writeRecords(writer, *trays);
        reply.answer(MessageCodec::preEncoded(writer.take()));
      });
}

void OsselWorker::childrenSubTrays(const Value& payload, const PendingReply& reply) {
  const auto tray = readRecord(payload);
  if (!tray) return reply.fail();
  _dataManager->getConceptChildren(
      tray->id, true, [reply](std::optional<WorkerDataManager::UnitList> children) {
        if (!children) return reply.fail();
        WorkerDataManager::UnitList subTabs;
        WorkerDataManager::UnitList childOfTab;
        // Type 0 goes to subTabs and every other type to childOfTab, each keeping the store's
        // order: types 0, 5, 0 give two sub tabs and one child. The records are moved out, so the
        // children list must not be read after this loop. Both fields are answered even when
        // empty.
        for (vODataObject& child : *children) (child.typeId == 0 ? subTabs : childOfTab).push_back(std::move(child));
        reply.answer(byteArrayOfLists({{"subTabs", &subTabs}, {"childOfTab", &childOfTab}}));
      });
}

// A new tray is stored enabled, without pictures and child types, whatever it says.
void OsselWorker::addTray(const Value& payload, const PendingReply& reply) {
  // The id and path sent are not used: the id comes back from the insert, and the target is stored
  // as an empty text.
  const auto tray = readRecord(payload);
  if (!tray) return reply.fail();
  _dataManager->addUnit({.domainId = tray->domainId,
                         .name = tray->name,
                         .content = tray->content,
                         .type = tray->typeId,
                         .parentId = tray->parentId,
                         .target = "",
                         .thumbPath = "",
                         .isEnabled = true,
                         .region = tray->region,
                         .price = tray->price,
                         .pixieList = "",
                         .childTypes = ""},
                        [this, reply](std::optional<std::int64_t> id) { answerInserted(id, reply); });
}

void OsselWorker::addUnit(const Value& payload, const PendingReply& reply) {
  const auto unit = readRecord(payload);
  if (!unit) return reply.fail();
  // Unlike addTray, this keeps the path, the enabled flag and the picture list that were sent.
  // Child types are still stored empty, whatever the record says.
  _dataManager->addUnit({.domainId = unit->domainId,
                         .name = unit->name,
                         .content = unit->content,
                         .type = unit->typeId,
                         .parentId = unit->parentId,
                         .target = unit->path,
                         .thumbPath = "",
                         .isEnabled = unit->isEnabled,
                         .region = unit->region,
                         .price = unit->price,
                         .pixieList = pixieListText(*unit),
                         .childTypes = ""},
                        [this, reply](std::optional<std::int64_t> id) { answerInserted(id, reply); });
}

// Domain, parent and path stay as stored.
void OsselWorker::requestUpdateUnit(const Value& payload, const PendingReply& reply) {
  const auto unit = readRecord(payload);
  if (!unit) return reply.fail();
  // Copied out because the decoded record ends with this method, while the callback needs the id
  // later. Absent picture lists and child types are passed as "null" and "[]" rather than left
  // out, so the sender should give the complete record.
  const std::int32_t id = unit->id;
  _dataManager->updateUnit({.id = id,
                            .name = unit->name,
                            .content = unit->content,
                            .typeId = unit->typeId,
                            .isEnabled = unit->isEnabled,
                            .regionId = unit->region,
                            .price = unit->price,
                            .childTypes = childTypesText(*unit),
                            .pixieList = pixieListText(*unit)},
                           [this, id, reply](bool written) { answerStoredUnit(written, id, reply); });
}

void OsselWorker::requestUpdateChildType(const Value& payload, const PendingReply& reply) {
  const auto tray = readRecord(payload);
  if (!tray) return reply.fail();
  const std::int32_t id = tray->id;
  // Only the id and the child types of the record sent are used; its other fields are ignored.
  _dataManager->updateChildTypes(id, childTypesText(*tray), [this, id, reply](bool written) {
    answerStoredUnit(written, id, reply);
  });
}

void OsselWorker::requestDeleteUnit(const Value& payload, const PendingReply& reply) {
  const auto unit = readRecord(payload);
  if (!unit) return reply.fail();
  const std::int32_t id = unit->id;
  const std::int32_t parentId = unit->parentId;
  // The type is that of the record sent, not of the stored row, so the sender must fill it in
  // correctly. Type 0 takes the tray path with id and parentId, while type 3, for example, deletes
  // by id alone.
  if (unit->typeId == 0) {
    // A tray goes with everything under it, all or nothing.
    WorkerBulkDelete(*_dataManager, pixieFiles()).deleteTray(id, parentId, successOrNull(reply));
    return;
  }
  _dataManager->deleteUnit(id, [reply](bool deleted) {
    if (!deleted) return reply.fail();
    reply.answer(SUCCESS);
  });
}

void OsselWorker::allData(const Value&, const PendingReply& reply) {
  _dataManager->getAllData([reply](std::optional<WorkerDataManager::UnitList> rows) {
    if (!rows) return reply.fail();
    reply.answer(byteArrayOf(*rows));
  });
}

void OsselWorker::globalDeleteAllTabs(const Value&, const PendingReply& reply) {
  // The WorkerBulkDelete is a temporary that ends with this statement. Both callbacks hold copies
  // of the same reply, so progress texts and the final answer belong to one request. The other
  // global deletes follow the same pattern.
  WorkerBulkDelete(*_dataManager, pixieFiles()).deleteAllTabs(progressOf(reply), successOrNull(reply));
}

void OsselWorker::globalDeleteAllSubTabs(const Value&, const PendingReply& reply) {
  WorkerBulkDelete(*_dataManager, pixieFiles()).deleteAllSubTabs(progressOf(reply), successOrNull(reply));
}

void OsselWorker::globalDeleteAllSnippets(const Value&, const PendingReply& reply) {
  WorkerBulkDelete(*_dataManager, pixieFiles()).deleteAllSnippets(progressOf(reply), successOrNull(reply));
}

void OsselWorker::globalDeleteAllJots(const Value&, const PendingReply& reply) {
  WorkerBulkDelete(*_dataManager, pixieFiles()).deleteAllJots(progressOf(reply), successOrNull(reply));
}

void OsselWorker::globalDeleteAllPixies(const Value&, const PendingReply& reply) {
  WorkerBulkDelete(*_dataManager, pixieFiles()).deleteAllPixies(progressOf(reply), successOrNull(reply));
}

void OsselWorker::globalDeleteAllDomains(const Value&, const PendingReply& reply) {
  WorkerBulkDelete(*_dataManager, pixieFiles())
      .deleteAllDomains(progressOf(reply), [reply](std::optional<WorkerDataManager::UnitList> slices) {
        if (!slices) return reply.fail();
        reply.answer(byteArrayOfLists({{"list", &*slices}}));
      });
}

void OsselWorker::globalDeleteAllEverything(const Value&, const PendingReply& reply) {
  WorkerBulkDelete(*_dataManager, pixieFiles()).deleteEverything(progressOf(reply), successOrNull(reply));
}

void OsselWorker::restoreData(const Value& payload, const PendingReply& reply) {
  const auto request = readByteArray(payload);
  if (!request || !request->is_object()) return reply.fail();
  // A request without "jsonObj" is not refused; the restore then runs with an empty array.
  const auto rows = request->find("jsonObj");
  WorkerBulkDelete(*_dataManager, pixieFiles())
      .restoreData(rows != request->end() ? *rows : Value::array(), successOrNull(reply));
}

// Replies the slice list after the import (or null), then the outcome's code,
// message and lost pictures, which tell the import screen what to show.
void OsselWorker::importData(const Value& payload, const Value& thumbnailScale, const PendingReply& reply) {
  // Every way out of the import goes through this function, so the reply keeps one shape of four
  // values: slices or null, code, message, pictures. It holds its own copy of the reply and is
  // itself copied into the nested callbacks.
  const auto answerImport = [reply](Value slices, const ImportOutcome& outcome) {
    reply.answerValues({std::move(slices), outcome.code, outcome.message, Value(outcome.pictures)});
  };
  // The payload is plain text as bytes, not a packed value as in the other actions, hence the
  // different decoder.
  const auto url = MessageCodec::fromUtfByteArray(payload);
  if (!url) {
    return answerImport(nullptr, ImportOutcome::failed(ImportOutcome::UNREADABLE, "The request names no file."));
  }
  _dataManager->importData(
      *url,
      [this, answerImport](const ImportOutcome& outcome) {
        // The store is tested again because this runs as a callback, when it may already have been
        // released. The slices are read only after a successful import.
        if (!outcome.success || !_dataManager) return answerImport(nullptr, outcome);
        _dataManager->getDomainList([answerImport, outcome](std::optional<WorkerDataManager::UnitList> slices) {
          if (!slices) {
            // Keeps the import's own code but replaces the message, so the reader learns that the
            // import took place although the slices are null.
            return answerImport(nullptr, ImportOutcome::failed(outcome.code,
                                                               "The Infobase was imported, but its slices could "
                                                               "not be read back."));
          }
          answerImport(byteArrayOf(*slices), outcome);
        });
      },
      progressOf(reply), scaleOf(thumbnailScale));
}

void OsselWorker::answerInserted(std::optional<std::int64_t> id, const PendingReply& reply) {
  if (!id) return reply.fail();
  // Having an id shows that the insert succeeded, so written is passed as true. The cast is there
  // because the insert reports 64 bits while records are looked up by a 32-bit id.
  answerStoredUnit(true, static_cast<std::int32_t>(*id), reply);
}

void OsselWorker::answerStoredUnit(bool written, std::int32_t id, const PendingReply& reply) {
  // The store is tested here because this runs from store callbacks. Reading the row again lets
  // the answer show what the database now holds, including the id of a new row; if the row cannot
  // be read, the request fails even though the write succeeded.
  if (!written || !_dataManager) return reply.fail();
  _dataManager->getIndividualUnit(id, [reply](std::optional<vODataObject> stored) {
    if (!stored) return reply.fail();
    reply.answer(byteArrayOf(*stored));
  });
}


}  // namespace ossel
