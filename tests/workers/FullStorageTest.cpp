// A storage with no room left: a later start still shows the data, every write that
// fails says that the storage is full, and writes work again once there is room. A
// first start on it says so as well.
#include <memory>
#include <string>
#include <vector>

#include "StartUpTestHarness.h"
#include "support/FullStorage.h"
#include "configurations/StoreFailure.h"
#include "support/UnitRecords.h"

namespace ossel::startuptest {
namespace {

class FullStorageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StorageDirectory::setRoot(folder.path());
    SettingsManager::resetInstance();
  }
  void TearDown() override {
    host.reset();
    SettingsManager::resetInstance();
  }

  // The command host over the folder, started up; gives the answer to startUpDatabase.
  Value start() {
    host = std::make_unique<Host>();
    host->worker.onMessage(Value::array({OsselWorker::START_UP_USER_DATABASE}));
    Value startUp = Value::array({OsselWorker::START_UP_DATABASE});
    for (const auto& argument : startUpArguments(folders)) startUp.push_back(argument);
    host->worker.onMessage(startUp);
    EXPECT_TRUE(RunLoop::current().runUntil([&] { return host->channel.messages.size() >= 2; }));
    const Value answer = host->channel.messages.size() >= 2 ? host->channel.messages[1] : Value();
    host->channel.messages.clear();
    return answer;
  }

  // One data action, answered: its message without the command's name.
  Value dataQuery(const std::string& action, const Value& payload) {
    const std::size_t from = host->channel.messages.size();
    host->worker.onMessage(Value::array({OsselWorker::DATA_QUERY, action, payload}));
    EXPECT_TRUE(RunLoop::current().runUntil([&] { return host->channel.messages.size() > from; }));
    Value values = host->channel.messages.back();
    values.erase(0);
    return values;
  }
  static Value bytesOf(const vODataObject& record) { return MessageCodec::toByteArray(record.toValue()); }
  static std::vector<std::string> trayNames(const Value& values) {
    std::vector<std::string> names;
    if (values.empty() || !values[0].is_array()) return names;
    for (const auto& tray : values[0]) names.push_back(tray["name"].get<std::string>());
    return names;
  }
  Value traysOfSlice(int slice) {
    return dataQuery("requestTrayList", MessageCodec::toByteArray({{"layerLevel", 0}, {"domainId", slice}, {"typeId", 0}}));
  }

  struct Host {
    RecordingChannel channel;
    OsselWorker worker{channel};
  };

  test::FullStorageLayer storage;  // made first: every connection goes through it
  TemporaryFolder folder;
  StorageFolders folders{folder.path()};
  std::unique_ptr<Host> host;
};

const Value STORAGE_FULL = Value::array({nullptr, StoreFailure::STORAGE_FULL});

TEST_F(FullStorageTest, ALaterStartShowsTheDataAndEveryFailedWriteSaysTheStorageIsFull) {
  ASSERT_EQ(start(), Value::array({OsselWorker::START_UP_DATABASE, "HEAVY TASK DONE"}));
  const Value added = dataQuery("addTray", bytesOf(test::unitRecord(0, 3, 0, 0, "Groceries")));
  ASSERT_TRUE(added[0].is_binary());
  vODataObject groceries = vODataObject::fromValue(*MessageCodec::fromByteArray(added[0]));
  host.reset();  // the application closes: the database's log is folded in and removed

  storage.setFull(true);
  EXPECT_EQ(start(), Value::array({OsselWorker::START_UP_DATABASE, "HEAVY TASK DONE"}));
  EXPECT_EQ(trayNames(traysOfSlice(3)), std::vector<std::string>{"Groceries"});
  EXPECT_EQ(dataQuery("addTray", bytesOf(test::unitRecord(0, 3, 0, 0, "More"))), STORAGE_FULL);
  groceries.name = "Food";
  EXPECT_EQ(dataQuery("requestUpdateUnit", bytesOf(groceries)), STORAGE_FULL);
  EXPECT_EQ(dataQuery("requestDeleteUnit", bytesOf(groceries)), STORAGE_FULL);
  EXPECT_EQ(trayNames(traysOfSlice(3)), std::vector<std::string>{"Groceries"});

  // Room again: the same connection writes, and a failure is a plain one once more.
  storage.setFull(false);
  EXPECT_TRUE(dataQuery("requestUpdateUnit", bytesOf(groceries))[0].is_binary());
  EXPECT_EQ(trayNames(traysOfSlice(3)), std::vector<std::string>{"Food"});
  vODataObject gone = groceries;
  gone.id = 999999;
  EXPECT_EQ(dataQuery("requestUpdateUnit", bytesOf(gone)), Value::array({nullptr}));

  // What was written once there was room is kept: the next start reads it.
  host.reset();
  ASSERT_EQ(start(), Value::array({OsselWorker::START_UP_DATABASE, "HEAVY TASK DONE"}));
  EXPECT_EQ(trayNames(traysOfSlice(3)), std::vector<std::string>{"Food"});
}

TEST_F(FullStorageTest, AFirstStartOnAFullStorageSaysTheStorageIsFull) {
  storage.setFull(true);
  EXPECT_EQ(start(), Value::array({OsselWorker::START_UP_DATABASE, nullptr, StoreFailure::STORAGE_FULL}));
}

}  // namespace
}  // namespace ossel::startuptest
