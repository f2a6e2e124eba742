/*
 * Tests a store that keeps JSON values under string keys in one file which several instances may
 * have open at once. Each test gets a file path of its own from the fixture, and results are
 * mostly read through a freshly opened instance, so they come from the disk and not from the
 * writer's memory. Damage is simulated by writing bad text straight to the file.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "TemporaryFolder.h"
#include "platform/FileSystem.h"
#include "platform/KeyValueStore.h"

namespace ossel {
namespace {

class KeyValueStoreTest : public ::testing::Test {
 protected:
  TemporaryFolder folder;
  // Built from folder, so it must be declared after it. The file itself does not exist until a
  // test writes it.
  std::filesystem::path file = folder / "osselV1.0.0";
};

TEST_F(KeyValueStoreTest, TwoInstancesWritingDifferentKeysAlternatelyKeepBoth) {
  KeyValueStore main(file);
  // Both are open before either writes, so neither has loaded the other's keys. A set that wrote
  // out only its own memory would drop them.
  KeyValueStore worker(file);
  ASSERT_TRUE(main.set("defaultXML", "Ossel_Master"));
  ASSERT_TRUE(worker.set("DEVICE_ACCOUNT", Value{{"id", 1}}));
  ASSERT_TRUE(main.set("starts", 2));
  ASSERT_TRUE(worker.set("DEVICE_ACCOUNT", Value{{"id", 2}}));
  // main has never read the second account value, and its removal must not bring back an older
  // one.
  ASSERT_TRUE(main.remove("starts"));

  const KeyValueStore reopened(file);
  EXPECT_EQ(reopened.get("defaultXML"), Value("Ossel_Master"));
  EXPECT_EQ(reopened.get("DEVICE_ACCOUNT"), (Value{{"id", 2}}));
  EXPECT_EQ(reopened.get("starts"), std::nullopt);
  EXPECT_EQ(main.get("defaultXML"), Value("Ossel_Master"));  // its own writes are seen
}

TEST_F(KeyValueStoreTest, InstancesOnTwoThreadsNeverLoseEachOthersKeys) {
  constexpr int KEYS_PER_THREAD = 15;
  auto writer = [this](const std::string& prefix) {
    // Each thread has its own instance, so the only thing shared is the file. Lost keys show up in
    // the reads after both joins.
    KeyValueStore store(file);
    for (int i = 0; i < KEYS_PER_THREAD; ++i) store.set(prefix + std::to_string(i), i);
  };
  std::thread first(writer, "a");
  std::thread second(writer, "b");
  first.join();
  second.join();
  const KeyValueStore reopened(file);
  for (int i = 0; i < KEYS_PER_THREAD; ++i) {
    EXPECT_EQ(reopened.get("a" + std::to_string(i)), Value(i));
    EXPECT_EQ(reopened.get("b" + std::to_string(i)), Value(i));
  }
}

TEST_F(KeyValueStoreTest, CorruptOrMissingFileReadsAsEmptyIsKeptAsideAndIsRebuiltOnWrite) {
  const std::filesystem::path kept = file.string() + ".corrupt";
  EXPECT_EQ(KeyValueStore(file).get("anything"), std::nullopt);  // missing
  // A missing file is an ordinary first start and not damage.
  EXPECT_FALSE(KeyValueStore(file).foundDamaged());
  ASSERT_TRUE(FileSystem::writeTextAtomically(file, "{\"half\": [1, 2"));
  KeyValueStore store(file);
  // The damage is found on opening, and the file has already been moved aside before anything is
  // written.
  EXPECT_TRUE(store.foundDamaged());
  EXPECT_EQ(FileSystem::readText(kept), "{\"half\": [1, 2");
  EXPECT_FALSE(FileSystem::exists(file));
  EXPECT_EQ(store.get("half"), std::nullopt);
  ASSERT_TRUE(store.set("volume", 0.5));
  EXPECT_EQ(KeyValueStore(file).get("volume"), Value(0.5));
  ASSERT_TRUE(FileSystem::writeTextAtomically(file, "[1, 2]"));  // valid JSON, not a store
  // Opening moves this file aside as well and replaces the earlier copy, so only the latest
  // damaged text is kept.
  EXPECT_EQ(KeyValueStore(file).get("volume"), std::nullopt);
  EXPECT_EQ(FileSystem::readText(kept), "[1, 2]");
  // Damaged while open: the write keeps the damaged file aside and rebuilds from memory.
  ASSERT_TRUE(store.set("other", 1));
  // An empty file counts as damaged too. The volume read back below can only come from the memory
  // of the open store.
  ASSERT_TRUE(FileSystem::writeTextAtomically(file, ""));
  ASSERT_TRUE(store.set("third", 3));
  EXPECT_EQ(FileSystem::readText(kept), "");
  EXPECT_EQ(KeyValueStore(file).get("volume"), Value(0.5));
}

std::filesystem::perms permissionsOf(const std::filesystem::path& path) {
  return std::filesystem::status(path).permissions() & std::filesystem::perms::all;
}

TEST_F(KeyValueStoreTest, TheStoreIsCreatedPrivateAndAReplaceKeepsTheFilesMode) {
  using std::filesystem::perms;
  ASSERT_TRUE(KeyValueStore(file).set("key", 1));
  EXPECT_EQ(permissionsOf(file), perms::owner_read | perms::owner_write);
  EXPECT_EQ(permissionsOf(file.string() + ".lock"), perms::owner_read | perms::owner_write);
  // An atomic replace puts a new file in place of the old one, so the added group read would be
  // lost if the mode were not carried over.
  std::filesystem::permissions(file, perms::owner_read | perms::owner_write | perms::group_read);
  ASSERT_TRUE(KeyValueStore(file).set("key", 2));
  EXPECT_EQ(permissionsOf(file), perms::owner_read | perms::owner_write | perms::group_read);

  const auto other = folder / "plain.txt";
  ASSERT_TRUE(FileSystem::writeTextAtomically(other, "a", 0640));
  // The process umask may take group read away from the requested 0640, so that bit is left out of
  // the comparison.
  EXPECT_EQ(permissionsOf(other) & ~perms::group_read, perms::owner_read | perms::owner_write);
  std::filesystem::permissions(other, perms::owner_read | perms::owner_write | perms::others_read);
  ASSERT_TRUE(FileSystem::writeTextAtomically(other, "b"));
  EXPECT_EQ(permissionsOf(other), perms::owner_read | perms::owner_write | perms::others_read);
}

TEST_F(KeyValueStoreTest, ValuesKeepTheirTypesAndAFailedWriteSaysSo) {
  KeyValueStore store(file);
  const Value nested{{"list", Value::array({1, "two", nullptr})}, {"flag", true}};
  ASSERT_TRUE(store.set("nested", nested));
  ASSERT_TRUE(store.set("null", nullptr));
  const KeyValueStore reopened(file);
  EXPECT_EQ(reopened.get("nested"), nested);
  // A stored null is a value, unlike a key that is absent.
  EXPECT_EQ(reopened.get("null"), Value(nullptr));

  KeyValueStore nowhere(folder / "no/such/folder/store");
  EXPECT_FALSE(nowhere.set("key", 1));
  // A value that could not be written is not kept in memory either.
  EXPECT_EQ(nowhere.get("key"), std::nullopt);
}

}  // namespace
}  // namespace ossel
