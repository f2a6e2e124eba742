/*
 * Gives store tests a temporary folder, an opened WorkerDataManager and a way to call its callback
 * interface as if it were synchronous. The helpers hand a callback to the store through await(),
 * which turns the current RunLoop until the value arrives, so they must be called on the thread
 * that owns that loop. StoreFixture opens a new store before each test, and openStore() can also
 * be called by a test for a further one.
 */
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/FileSystem.h"
#include "platform/RunLoop.h"
#include "platform/SqlConnection.h"
#include "support/ProjectAssets.h"
#include "workers/WorkerDataManager.h"

namespace ossel::storetest {

// A fresh storage folder under the system's temporary folder, removed afterwards.
class TemporaryFolder {
 public:
  TemporaryFolder() {
    static std::atomic<int> counter{0};
    // The process id keeps test programs running side by side apart, and the counter separates
    // folders within one process: process 4711 gets "ossel-store-4711-0", then
    // "ossel-store-4711-1".
    _path = std::filesystem::temp_directory_path() /
            ("ossel-store-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(_path);
  }
  ~TemporaryFolder() {
    std::error_code ignored;
    // The overload with an error code is used so that a failed removal doesn't throw out of the
    // destructor.
    std::filesystem::remove_all(_path, ignored);
  }
  // A copy would own the same path, and the first of the two to be destroyed would delete the
  // folder under the other.
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;

  [[nodiscard]] const std::filesystem::path& path() const { return _path; }

 private:
  std::filesystem::path _path;
};

using test::schemaStatements;

// Runs the loop until the callback handed to start has been called; gives its value.
template <typename Result, typename Start>
Result await(Start&& start) {
  // The outer optional only says whether the callback came. When Result is itself an optional, an
  // empty answer still counts as an answer and is returned as such.
  std::optional<Result> result;
  start([&result](Result value) { result = std::move(value); });
  const bool done = RunLoop::current().runUntil([&result] { return result.has_value(); });
  if (!done) {
    ADD_FAILURE() << "no answer in time";
    // The failure is recorded but doesn't stop the test; the caller goes on with a default value,
    // so Result must be default constructible.
    return Result{};
  }
  return std::move(*result);
}

using UnitList = WorkerDataManager::UnitList;
using MaybeList = std::optional<UnitList>;
using MaybeUnit = std::optional<vODataObject>;

// A store over a new database file in a temporary folder, ready to use.
class StoreFixture : public ::testing::Test {
 public:
  void SetUp() override { store = openStore(folder.path() / "Ossel.db"); }

  std::unique_ptr<WorkerDataManager> openStore(const std::filesystem::path& database) {
    auto opened = std::make_unique<WorkerDataManager>(
        schemaStatements(), database.string(), (folder.path() / "ossel_data").string(),
        "Ossel_Master_Test", (folder.path() / "images").string(),
        std::make_shared<SqlConnection>());
    std::optional<std::string> outcome;
    opened->signal().add([&outcome](const std::string& text) { outcome = text; });
    // Waits for whichever text the store signals first; only the success text passes the check
    // below. That check isn't fatal, so the store is returned in either case.
    EXPECT_TRUE(RunLoop::current().runUntil([&outcome] { return outcome.has_value(); }));
    EXPECT_EQ(outcome.value_or(""), WorkerDataManager::SYSTEM_SUCCESS);
    return opened;
  }

  // Inserts one row as the store writes it and answers its id.
  std::int32_t insert(std::int32_t type, std::int32_t domain, std::int32_t parent,
                      std::int32_t region, const std::string& name) {
    const auto id = await<std::optional<std::int64_t>>([&](auto done) {
      store->addUnit({.domainId = domain, .name = name, .content = name, .type = type,
                      .parentId = parent, .isEnabled = true, .region = region,
                      .pixieList = "null", .childTypes = ""},
                     done);
    });
    // An empty id means the store reported no new row; the test then fails but continues with -1.
    EXPECT_TRUE(id.has_value());
    return static_cast<std::int32_t>(id.value_or(-1));
  }

  // A raw statement on the store's own connection, outside the queue.
  SqlResult execute(const std::string& sql, const Value& parameters = Value::object()) {
    return await<SqlResult>(
        [&](auto done) { store->sqlConnection()->execute(sql, parameters, done); });
  }

  // Keeps a failed read, an empty optional, apart from an empty table, an empty list.
  MaybeList allRows() {
    return await<MaybeList>([&](auto done) { store->getAllData(done); });
  }

  MaybeUnit unit(std::int32_t id) {
    return await<MaybeUnit>([&](auto done) { store->getIndividualUnit(id, done); });
  }

  // Declared before store so that it is destroyed after it: the store is gone before its folder is
  // deleted.
  TemporaryFolder folder;
  std::unique_ptr<WorkerDataManager> store;
};

// A missing list gives no names, just like an empty one, so a test that must tell them apart has
// to check the optional itself.
inline std::vector<std::string> namesOf(const MaybeList& list) {
  std::vector<std::string> names;
  if (list) {
    for (const auto& record : *list) names.push_back(record.name);
  }
  return names;
}

}  // namespace ossel::storetest
