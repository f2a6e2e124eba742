/*
 * Provides what the start-up tests share: the storage folders, the arguments of the database
 * command, and a fixture that drives an OsselWorker directly on the test's thread. The fixture
 * passes messages to onMessage() and reads the replies from a RecordingChannel while the current
 * RunLoop turns. SetUp() performs both start-up commands and then empties the message list, so a
 * test begins with a seeded store and no messages. Commands go through run() or dataQuery(), while
 * insert(), rows() and execute() go past the message layer straight to the store.
 */
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "RecordingChannel.h"
#include "StoreTestFixture.h"
#include "manager/SettingsManager.h"
#include "platform/MessageCodec.h"
#include "platform/StorageDirectory.h"
#include "platform/WorkerThread.h"
#include "workers/OsselWorker.h"
#include "workers/WorkerManager.h"

namespace ossel::startuptest {

using namespace std::chrono_literals;
using storetest::RecordingChannel;
using storetest::TemporaryFolder;

// The storage folders the application makes at start.
struct StorageFolders {
  // Creating infobase also creates its parent "ossel", in which the database file is to lie; the
  // file itself is left for the worker to make.
  explicit StorageFolders(const std::filesystem::path& root)
      : database(root / "ossel" / "Ossel.db"), infobase(root / "ossel" / "ossel_data"), images(root / "ossel" / "images") {
    std::filesystem::create_directories(infobase);
    std::filesystem::create_directories(images);
  }
  std::filesystem::path database;
  std::filesystem::path infobase;
  std::filesystem::path images;
};

// The order counts, as the worker gets these by position: schema, database file, infobase folder,
// name, images folder. The WorkerDataManager constructor takes them in the same order.
inline Value startUpArguments(const StorageFolders& folders) {
  return Value::array({storetest::schemaStatements(), folders.database.string(), folders.infobase.string(),
                       "Ossel_Master_01012025000000", folders.images.string()});
}

// The command host on the test's own thread over a new storage folder, started up
// (store open, account made, factory table seeded).
class InThreadWorker : public ::testing::Test {
 protected:
  void SetUp() override {
    StorageDirectory::setRoot(folder.path());
    // Drops the instance a previous test may have left, so that settings are taken from the root
    // set just above.
    SettingsManager::resetInstance();
    worker.onMessage(Value::array({OsselWorker::START_UP_USER_DATABASE}));
    Value startUp = Value::array({OsselWorker::START_UP_DATABASE});
    // The arguments are appended one by one, not as a nested array, giving a flat message of six
    // elements with the command name first.
    for (const auto& argument : startUpArguments(folders)) startUp.push_back(argument);
    worker.onMessage(startUp);
    // The account's answer comes first and the database's second, so index 1 below is the
    // database's. A fatal failure in SetUp() keeps the test body from running.
    ASSERT_TRUE(RunLoop::current().runUntil([&] { return channel.messages.size() >= 2; }));
    ASSERT_EQ(channel.messages[1], Value::array({OsselWorker::START_UP_DATABASE, "HEAVY TASK DONE"}));
    channel.messages.clear();
  }
  void TearDown() override { SettingsManager::resetInstance(); }

  WorkerDataManager& store() { return *worker.dataManager(); }

  // Sends one command and waits for its answer; gives every message it caused
  // (progress first, the answer last), waiting a little longer so that a message
  // sent after the answer would show.
  std::vector<Value> run(const Value& message) {
    // Remembers where this command's messages begin; with three already recorded, the search and
    // the result both start at index 3.
    const std::size_t from = channel.messages.size();
    const std::string name = message[0].get<std::string>();
    worker.onMessage(message);
    // An answer carries the command's name as its first element. Progress messages start with a
    // marker instead, so they don't end the wait.
    const auto answered = [&] {
      for (std::size_t i = from; i < channel.messages.size(); ++i) {
        if (channel.messages[i][0] == name) return true;
      }
      return false;
    };
    EXPECT_TRUE(RunLoop::current().runUntil(answered));
    // The condition is never true, so the loop runs for the full 60 ms; the result is of no
    // interest.
    RunLoop::current().runUntil([] { return false; }, 60ms);
    return {channel.messages.begin() + static_cast<std::ptrdiff_t>(from), channel.messages.end()};
  }

  std::vector<Value> dataQuery(const std::string& action, const Value& payload = Value()) {
    Value message = Value::array({OsselWorker::DATA_QUERY, action});
    // A null payload is left out entirely, giving a message of two elements instead of three.
    if (!payload.is_null()) message.push_back(payload);
    return run(message);
  }

  std::int32_t insert(std::int32_t type, std::int32_t domain, std::int32_t parent, std::int32_t region,
                      const std::string& name, const std::string& pixieList = "null") {
    const auto id = storetest::await<std::optional<std::int64_t>>([&](auto done) {
      store().addUnit({.domainId = domain, .name = name, .content = name, .type = type, .parentId = parent,
                       .isEnabled = true, .region = region, .pixieList = pixieList, .childTypes = ""},
                      done);
    });
    EXPECT_TRUE(id.has_value());
    return static_cast<std::int32_t>(id.value_or(-1));
  }

  // A failed read gives an empty list here, the same as an empty table.
  storetest::UnitList rows() {
    return storetest::await<storetest::MaybeList>([&](auto done) { store().getAllData(done); })
        .value_or(storetest::UnitList{});
  }

  SqlResult execute(const std::string& sql) {
    return storetest::await<SqlResult>(
        [&](auto done) { store().sqlConnection()->execute(sql, Value::object(), done); });
  }

  // The order of these members matters: folders needs folder, and worker needs channel.
  // Destruction runs backwards, so the worker goes before its channel and the temporary folder is
  // removed last.
  TemporaryFolder folder;
  StorageFolders folders{folder.path()};
  RecordingChannel channel;
  OsselWorker worker{channel};
};

// The progress texts among a command's messages, in order.
inline std::vector<std::string> progressTexts(const std::vector<Value>& messages) {
  std::vector<std::string> texts;
  for (const auto& message : messages) {
    // The text is the third element of a progress message; answers and other messages are passed
    // over.
    if (message[0] == ReplySequencer::PROGRESS_MARKER) texts.push_back(message[2].get<std::string>());
  }
  return texts;
}

}  // namespace ossel::startuptest
