/*
 * Checks that settings persist in a file and that several managers can work on it at once. Each
 * call to the fixture's open method builds a separate manager over the same path, standing for a
 * later run or a second thread. Tests often write through one manager and read through another, so
 * a value held only in memory would be noticed.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "TempFolder.h"
#include "configurations/OsselConfig.h"
#include "manager/SettingsManager.h"
#include "platform/StorageDirectory.h"

namespace ossel {
namespace {

// The kind of a value as the store keeps it: an integer may come back signed or
// unsigned, but never as a boolean, a real or a text.
std::string kindOf(const Value& value) {
  // type_name gives "number" for integers and reals alike, so integers are picked out first;
  // otherwise 1 and 1.0 would look the same.
  if (value.is_number_integer()) return "integer";
  return value.type_name();
}

class SettingsManagerTest : public ::testing::Test {
 protected:
  SettingsManager open() const { return SettingsManager(_folder.path() / OsselConfig::DEFAULT_SO); }

  test::TempFolder _folder;
};

TEST_F(SettingsManagerTest, FirstReadersDefaultStaysStored) {
  SettingsManager settings = open();
  EXPECT_EQ(settings.getProperty("initialTouch", false), false);
  EXPECT_EQ(settings.getProperty("initialTouch", true), false);
  EXPECT_EQ(open().getProperty("initialTouch", true), false);  // persisted, next run sees it
}

TEST_F(SettingsManagerTest, NullCountsAsUnset) {
  SettingsManager settings = open();
  settings.saveProperty("searchToggle", nullptr);
  // The stored null is treated as missing, so the default 7 is returned and also written; the
  // manager opened next reads 7, not its own 9.
  EXPECT_EQ(settings.getProperty("searchToggle", 7), 7);
  EXPECT_EQ(open().getProperty("searchToggle", 9), 7);
}

TEST_F(SettingsManagerTest, StoredValuesComeBackUnchanged) {
  struct Case {
    const char* key;
    Value stored;
    Value fallback;
  };
  const Case cases[] = {
      {"zero", 0, 5},            {"false", false, true},     {"empty", "", "text"},
      {"intAsBool", 1, true},    {"textAsNumber", "x", 3},   {"real", 0.5, 1.0},
  };
  SettingsManager writer = open();
  for (const Case& c : cases) writer.saveProperty(c.key, c.stored);
  SettingsManager reader = open();
  for (const Case& c : cases) {
    const Value read = reader.getProperty(c.key, c.fallback);
    EXPECT_EQ(read, c.stored) << c.key;
    // Equality compares numbers across kinds, so 0 and 0.0 would pass it; the kind is therefore
    // checked apart.
    EXPECT_EQ(kindOf(read), kindOf(c.stored)) << c.key;
  }
}

TEST_F(SettingsManagerTest, TwoInstancesWritingDifferentKeysKeepBoth) {
  SettingsManager mainSide = open();
  SettingsManager workerSide = open();
  for (int round = 1; round <= 3; ++round) {
    // tutorial is written false, true, false, so round 3 leaves false. A manager that wrote back
    // its whole old copy would lose the other's key: the last appLaunchCount save would drop
    // device-3.
    mainSide.saveProperty("tutorial", round % 2 == 0);
    workerSide.saveProperty("deviceid", "device-" + std::to_string(round));
    mainSide.saveProperty("appLaunchCount", round);
  }
  SettingsManager reopened = open();
  EXPECT_EQ(reopened.getProperty("tutorial", true), false);
  EXPECT_EQ(reopened.getProperty("deviceid", ""), "device-3");
  EXPECT_EQ(reopened.getProperty("appLaunchCount", 0), 3);
}

TEST_F(SettingsManagerTest, SnippetCounterStartsAtZeroAndAdds) {
  SettingsManager settings = open();
  EXPECT_EQ(settings.getSnippetCount(), 0);
  EXPECT_EQ(open().getProperty(SettingsManager::KEY_SNIPPET_COUNT, 99), 0);
  for (int row = 0; row < 5; ++row) settings.addSnippetCount(1);
  EXPECT_EQ(open().getSnippetCount(), 5);
  EXPECT_EQ(settings.getNuggetCount(), 0);
}

TEST_F(SettingsManagerTest, UnwritableStoreKeepsValuesInMemory) {
  {
    std::ofstream blocker(_folder.path() / "blocker");  // a file where a folder should be
  }
  SettingsManager settings(_folder.path() / "blocker" / OsselConfig::DEFAULT_SO);
  EXPECT_EQ(settings.getProperty("tutorial", true), true);
  // The failed write is reported with false, yet the new value is kept, so the next read gives
  // false rather than the earlier true.
  EXPECT_FALSE(settings.saveProperty("tutorial", false));
  EXPECT_EQ(settings.getProperty("tutorial", true), false);
}

TEST_F(SettingsManagerTest, EachThreadHasItsOwnInstanceOverTheStorageFolder) {
  StorageDirectory::setRoot(_folder.path());
  // The root is set before the reset, so that the instance built next opens its file in this
  // folder.
  SettingsManager::resetInstance();
  SettingsManager& mainInstance = SettingsManager::getInstance();
  EXPECT_EQ(&mainInstance, &SettingsManager::getInstance());
  mainInstance.saveProperty("tutorial", false);

  const SettingsManager* workerInstance = nullptr;
  std::thread worker([&workerInstance] {
    workerInstance = &SettingsManager::getInstance();
    SettingsManager::getInstance().saveProperty("deviceid", "from-worker");
  });
  worker.join();
  // The pointer is compared but not followed, because the worker thread has ended.
  EXPECT_NE(workerInstance, &mainInstance);

  EXPECT_TRUE(std::filesystem::exists(_folder.path() / "osselV1.0.0"));
  SettingsManager reopened = open();
  EXPECT_EQ(reopened.getProperty("tutorial", true), false);
  EXPECT_EQ(reopened.getProperty("deviceid", ""), "from-worker");
  // Drops this thread's instance before the fixture removes the folder it works on.
  SettingsManager::resetInstance();
}

}  // namespace
}  // namespace ossel
