/*
 * Runs LoaderSystem on a real AssetManager and real files and checks what it reports: rising
 * progress, then either one success of 100 or a fail per error. A test fills a temporary folder,
 * names it to the loader or straight to the store, and calls initialize(). The work goes on in the
 * run loop, so results can be read only after the loop has been run. Where a LoaderRecord is used,
 * it listens before initialize(), so that no event is missed.
 */
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "preloader/PreloaderTestSupport.h"
#include "lib/LoaderSystem.h"
#include "platform/RunLoop.h"
#include "platform/display/AssetManager.h"
#include "utils/DebugLog.h"

namespace ossel {
namespace {

// Everything the loader reported, in order.
struct LoaderRecord {
  std::vector<double> progress;
  std::vector<double> successes;
  int fails = 0;

  // The listeners hold a plain pointer to this record, so it must stay where it is, uncopied and
  // alive, while the loop can still deliver events.
  void listenTo(LoaderSystem& loader) {
    loader.addEventListener(LoaderSystem::PROGRESS, [this](Event& e) { progress.push_back(e.data().get<double>()); });
    loader.addEventListener(LoaderSystem::SUCCESS, [this](Event& e) { successes.push_back(e.data().get<double>()); });
    loader.addEventListener(LoaderSystem::FAIL, [this](Event& e) {
      // A fail carries no number or text, only null data.
      EXPECT_TRUE(e.data().is_null());
      ++fails;
    });
  }
  // A fail ends the wait as well, so a broken load shows up at once and not after the full
  // timeout.
  [[nodiscard]] bool finished() const { return !successes.empty() || fails > 0; }
};

// The wait stops at the first success or fail, or after ten seconds with the record still empty.
// The pending work is run after that so a second report lands in the record too, and comparing
// with the exact list {100} then catches it.
void runUntilSettled(const LoaderRecord& record) {
  RunLoop::current().runUntil([&] { return record.finished(); }, std::chrono::seconds(10));
  RunLoop::current().runPending();  // anything that would wrongly follow
}

TEST(LoaderSystem, NothingQueuedSucceedsWithOneHundredOnALaterTurn) {
  auto store = std::make_shared<AssetManager>(1);
  auto loader = std::make_shared<LoaderSystem>(store);
  LoaderRecord record;
  record.listenTo(*loader);

  loader->initialize();
  EXPECT_TRUE(record.successes.empty()) << "reported inside initialize()";
  runUntilSettled(record);
  EXPECT_EQ(record.successes, std::vector<double>{100});
  EXPECT_EQ(record.fails, 0);
}

TEST(LoaderSystem, LoadsQueuedFoldersInOrderWithRisingProgress) {
  test::PreloaderTempFolder folder;
  folder.write("textures/one.svg", test::squareSvg(10));
  // A texture is stored under its path below the queued folder, without the ending:
  // textures/Help/two.svg becomes "Help/two".
  folder.write("textures/Help/two.svg", test::squareSvg(20));
  folder.write("data/layout.json", R"({"a": 1})");
  // Four bytes are no playable sound, yet this file must not cause a fail; only its path is asked
  // for below.
  folder.write("audio/audio_click.wav", "RIFF");
  auto store = std::make_shared<AssetManager>(1);
  auto loader = std::make_shared<LoaderSystem>(store);
  // One name ends in a slash and the others do not; both forms must work.
  for (const char* name : {"textures/", "data", "audio"}) loader->addQue((folder.path() / name).string());
  EXPECT_EQ(loader->queuedFolders().size(), 3u);
  LoaderRecord record;
  record.listenTo(*loader);

  loader->initialize();
  runUntilSettled(record);

  ASSERT_EQ(record.successes, std::vector<double>{100});
  EXPECT_EQ(record.fails, 0);
  ASSERT_FALSE(record.progress.empty());
  // Equal neighbours pass: 25, 50, 50, 100 is accepted, 50, 25 is not.
  EXPECT_TRUE(std::is_sorted(record.progress.begin(), record.progress.end()));
  EXPECT_GT(record.progress.front(), 0);
  EXPECT_DOUBLE_EQ(record.progress.back(), 100);
  EXPECT_NE(store->getTexture("one"), nullptr);
  EXPECT_NE(store->getTexture("Help/two"), nullptr);
  // ASSERT, because the next line dereferences the pointer.
  ASSERT_NE(store->getObject("layout"), nullptr);
  EXPECT_EQ((*store->getObject("layout"))["a"], 1);
  EXPECT_FALSE(store->getSoundPath("audio_click").empty());
}

// The jot-texture folder does not exist at the first start and is empty for a while after.
TEST(LoaderSystem, MissingAndEmptyFoldersAddNothingAndDoNotFail) {
  test::PreloaderTempFolder folder;
  std::filesystem::create_directories(folder.path() / "ossel/jot_textures");
  auto store = std::make_shared<AssetManager>(1);
  // The empty and the missing folder are each tried on both ways in: directly in the store and
  // through the loader's queue.
  store->enqueue((folder.path() / "ossel/jot_textures/").string());
  store->enqueue((folder.path() / "missing/jot_textures/").string());
  auto loader = std::make_shared<LoaderSystem>(store);
  loader->addQue((folder.path() / "ossel/jot_textures/").string());
  loader->addQue((folder.path() / "not_there").string());
  LoaderRecord record;
  record.listenTo(*loader);

  loader->initialize();
  runUntilSettled(record);

  EXPECT_EQ(record.successes, std::vector<double>{100});
  EXPECT_EQ(record.fails, 0);
  EXPECT_TRUE(store->getTextureNames().empty());
}

TEST(LoaderSystem, FilesPutStraightIntoTheStoreLoadInTheSameRun) {
  test::PreloaderTempFolder folder;
  folder.write("jot_textures/jot_a.svg", test::squareSvg(8));
  auto store = std::make_shared<AssetManager>(1);
  // The loader's own queue stays empty here, so success must still wait for what the store already
  // holds.
  store->enqueue((folder.path() / "jot_textures").string());
  auto loader = std::make_shared<LoaderSystem>(store);
  LoaderRecord record;
  record.listenTo(*loader);

  loader->initialize();
  runUntilSettled(record);

  EXPECT_EQ(record.successes, std::vector<double>{100});
  EXPECT_NE(store->getTexture("jot_a"), nullptr);
}

// The stored jot textures are the user's files: one that does not load is skipped
// with a line in the debug log, and the load still succeeds with the others.
TEST(LoaderSystem, AStoredFileThatDoesNotLoadIsSkippedAndLogged) {
  test::PreloaderTempFolder folder;
  folder.write("jot_textures/jot_1.png", "not a picture");
  folder.write("jot_textures/jot_2.svg", test::squareSvg(8));
  std::vector<std::string> lines;
  // The debug switch and the sink outlive this test, so the old switch is kept and put back below.
  const bool couldDebug = DebugLog::canDebug();
  DebugLog::setCanDebug(true);
  DebugLog::setSink([&lines](const std::string& line) { lines.push_back(line); });
  auto store = std::make_shared<AssetManager>(1);
  // The Stored origin makes the difference: the same kind of bad picture in a folder queued with
  // addQue() counts as a fail in a later test.
  store->enqueue((folder.path() / "jot_textures").string(), AssetManager::Origin::Stored);
  auto loader = std::make_shared<LoaderSystem>(store);
  LoaderRecord record;
  record.listenTo(*loader);

  loader->initialize();
  runUntilSettled(record);
  // The sink refers to the local list of lines and must be gone before that list is.
  DebugLog::setSink({});
  DebugLog::setCanDebug(couldDebug);

  EXPECT_EQ(record.successes, std::vector<double>{100});
  EXPECT_EQ(record.fails, 0);
  EXPECT_EQ(store->getTexture("jot_1"), nullptr);
  EXPECT_NE(store->getTexture("jot_2"), nullptr);
  // Both words must stand in the same line, so a skip message about another file does not count.
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
    return line.find("skipped") != std::string::npos && line.find("jot_1.png") != std::string::npos;
  }));
}

TEST(LoaderSystem, RelativeFoldersAreReadFromTheInstallDirectory) {
  auto store = std::make_shared<AssetManager>(1);
  auto loader = std::make_shared<LoaderSystem>(store);
  loader->addQue("assets/preloader/atlas2");
  LoaderRecord record;
  record.listenTo(*loader);

  loader->initialize();
  runUntilSettled(record);

  EXPECT_EQ(record.successes, std::vector<double>{100});
  EXPECT_NE(store->getTexture("slice_0_preloader"), nullptr);
}

// Every error is a "fail"; a load that had errors is not then reported as a success.
TEST(LoaderSystem, EveryErrorIsAFailAndNoSuccessFollows) {
  test::PreloaderTempFolder folder;
  folder.write("data/good.json", "[1, 2]");
  folder.write("data/broken.json", "{ not json");
  folder.write("data/bad.svg", "this is not a picture");
  auto store = std::make_shared<AssetManager>(1);
  auto loader = std::make_shared<LoaderSystem>(store);
  loader->addQue((folder.path() / "data").string());
  LoaderRecord record;
  record.listenTo(*loader);
  bool completed = false;
  // runUntilSettled() would stop at the first fail, while the second could still be on its way.
  // Progress reaches 100 in spite of errors, so it marks the real end.
  loader->addEventListener(LoaderSystem::PROGRESS, [&](Event& e) { completed = e.data().get<double>() >= 100; });

  loader->initialize();
  RunLoop::current().runUntil([&] { return completed; }, std::chrono::seconds(10));
  RunLoop::current().runPending();

  // broken.json and bad.svg give one fail each; good.json gives none and is kept.
  EXPECT_EQ(record.fails, 2);
  EXPECT_TRUE(record.successes.empty());
  EXPECT_NE(store->getObject("good"), nullptr);
}

TEST(LoaderSystem, ALoaderGoneBeforeTheLoadEndsReportsNothing) {
  test::PreloaderTempFolder folder;
  folder.write("data/a.json", "{}");
  auto store = std::make_shared<AssetManager>(1);
  auto loader = std::make_shared<LoaderSystem>(store);
  loader->addQue((folder.path() / "data").string());
  loader->initialize();
  // The test drops its loader while the load is under way. The store is still held here and must
  // finish alone, so the wait asks the store and not a LoaderRecord.
  loader.reset();
  RunLoop::current().runUntil([&] { return !store->isLoading(); }, std::chrono::seconds(10));
  EXPECT_NE(store->getObject("a"), nullptr);
}

}  // namespace
}  // namespace ossel
