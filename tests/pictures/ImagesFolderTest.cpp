// What the images folder holds over time: only the app's own thumbnails, private to
// the user; bulk deletes take only the thumbnails of the rows they delete, and what
// an add that a kill interrupted wrote goes at the next start.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "PictureFixtures.h"
#include "support/UnitRecords.h"
#include "trays/TrayFixture.h"
#include "workers/StartUpTestHarness.h"

namespace ossel::picturetest {
namespace {

namespace fs = std::filesystem;
using startuptest::InThreadWorker;

// The id of a process that has ended.
std::string endedProcess() {
  // The child leaves through _exit, which skips the exit handlers and buffered output it inherited
  // from the test runner. waitpid then reaps it, because a zombie still holds its id; after that
  // the number belongs to no process, until the system hands it out again.
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return std::to_string(child);
}

// What an add under way keeps beside its thumbnails until its row is stored.
std::string addMarker(const std::string& name, const std::string& pid) { return "." + name + "." + pid + ".adding"; }

// Fills one entry in each of the three lists. For "rose" they name rose_smallThumb.png and
// rose_largeThumb.png in the images folder and a picture outside it. No file is written here:
// writeThumbnails makes the two thumbnails under the same names, and the tests rely on that match.
PixieObject listsOf(const fs::path& images, const std::string& name) {
  PixieObject lists;
  lists.smallThumbnailURL = {FileSystem::pathToUrl(images / (name + "_smallThumb.png"))};
  lists.largeThumbnailURL = {FileSystem::pathToUrl(images / (name + "_largeThumb.png"))};
  lists.maxPictureURL = {"file:///home/user/Pictures/" + name + ".jpg"};
  return lists;
}

void writeThumbnails(const fs::path& images, const std::string& name) {
  writeHalves(images / (name + "_smallThumb.png"), 8, 8);
  writeHalves(images / (name + "_largeThumb.png"), 16, 16);
}

// Starts each test with two trays that hold one picture group each: "rose" under 2 and "guide"
// under 5. Only the rows under 2 are expected to go in a bulk delete, so "guide" shows that
// thumbnails of surviving rows survive too.
class BulkDeletePicturesTest : public InThreadWorker {
 protected:
  void SetUp() override {
    InThreadWorker::SetUp();
    const std::int32_t tray = insert(0, 2, 0, 0, "Garden");
    insert(3, 2, tray, tray, "Garden", listsOf(folders.images, "rose").toValue().dump());
    const std::int32_t settingsTray = insert(0, 5, 0, 0, "Help");
    insert(3, 5, settingsTray, settingsTray, "Help", listsOf(folders.images, "guide").toValue().dump());
  }
  fs::path outside() const { return elsewhere.path(); }
  storetest::TemporaryFolder elsewhere;  // outside the storage folder
};

// mine_smallThumb.png is named like a thumbnail but no row lists it, so a delete that went by the
// file name alone would fail here, as would one that emptied the folder.
TEST_F(BulkDeletePicturesTest, DeletingAllTraysOrPicturesTakesOnlyTheThumbnailsOfTheDeletedRows) {
  for (const char* action : {"globalDeleteAllTabs", "globalDeleteAllPixies"}) {
    SCOPED_TRACE(action);
    writeThumbnails(folders.images, "rose");
    writeThumbnails(folders.images, "guide");
    writeHalves(folders.images / "holiday.jpg", 10, 10);
    writeHalves(folders.images / "mine_smallThumb.png", 10, 10);
    const auto messages = dataQuery(action);
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back(), Value::array({OsselWorker::DATA_QUERY, "success"}));
    EXPECT_FALSE(fs::exists(folders.images / "rose_smallThumb.png"));
    EXPECT_FALSE(fs::exists(folders.images / "rose_largeThumb.png"));
    for (const char* kept : {"guide_smallThumb.png", "guide_largeThumb.png", "holiday.jpg", "mine_smallThumb.png"}) {
      EXPECT_TRUE(fs::exists(folders.images / kept)) << kept;
    }
    // The action just run deleted the "rose" rows, so they go back in for the second action. The
    // "guide" rows were never taken and need no second insert.
    const std::int32_t tray = insert(0, 2, 0, 0, "Garden");
    insert(3, 2, tray, tray, "Garden", listsOf(folders.images, "rose").toValue().dump());
  }
}

// The "rose" row still lists paths under the images folder, and through the link they resolve to
// real files outside. The action has to report success and still leave those files alone.
TEST_F(BulkDeletePicturesTest, AnImagesFolderThatLinksOutOfTheStorageFolderIsNotEmptied) {
  for (const char* name : {"rose_smallThumb.png", "rose_largeThumb.png", "beach.jpg"}) {
    writeHalves(outside() / name, 10, 10);
  }
  // The real folder has to go first, since a link cannot be created under a name that exists.
  fs::remove_all(folders.images);
  fs::create_directory_symlink(outside(), folders.images);
  for (const char* action : {"globalDeleteAllTabs", "globalDeleteAllPixies"}) {
    SCOPED_TRACE(action);
    const auto messages = dataQuery(action);
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back(), Value::array({OsselWorker::DATA_QUERY, "success"}));
    for (const char* kept : {"rose_smallThumb.png", "rose_largeThumb.png", "beach.jpg"}) {
      EXPECT_TRUE(fs::exists(outside() / kept)) << kept;
    }
  }
}

class ImagesFolderAtStartTest : public traytest::TrayFixture {
 protected:
  fs::path images() { return harness->storage() / "ossel" / "images"; }
};

// Two facts decide what happens to a set of thumbnails: whether a row lists it, and whether the
// process named in its marker still runs. "kept" has a row and an ended process, "lost" has no row
// and an ended process, "busy" has no row and a running one. Only "lost" may lose its thumbnails.
TEST_F(ImagesFolderAtStartTest, AnInterruptedAddsThumbnailsGoAtTheNextStartAndTheFolderIsPrivate) {
  const auto tray = addTrayRow(2, "Kitchen");
  vODataObject group = test::unitRecord(3, 2, tray.id, tray.id, "Kitchen");
  group.pixieObject = std::make_shared<PixieObject>(listsOf(images(), "kept"));
  ASSERT_TRUE(recordIn(dataQuery("addUnit", bytesOf(group))).has_value());
  const fs::path folder = images();
  const fs::path storage = harness->storage();
  stop();

  const std::string killed = endedProcess();
  // The test's own process surely lives through the start below, so its id stands for an add that
  // has not ended.
  const std::string running = std::to_string(::getpid());
  // A kill after the row was stored: its thumbnails stay. One before: they go.
  writeThumbnails(folder, "kept");
  writeBytes(folder / addMarker("kept", killed), "");
  writeThumbnails(folder, "lost");
  writeBytes(folder / addMarker("lost", killed), "");
  // Another process's add still under way, and files the app did not make.
  writeThumbnails(folder, "busy");
  writeBytes(folder / addMarker("busy", running), "");
  writeHalves(folder / "holiday.jpg", 10, 10);
  writeHalves(folder / "mine_smallThumb.png", 10, 10);
  // Sets the modes outright, so that the result does not hang on the umask: the two thumbnails
  // must come down from 0644 to 0600, while holiday.jpg must stay as it is.
  for (const char* name : {"kept_smallThumb.png", "kept_largeThumb.png", "holiday.jpg"}) {
    fs::permissions(folder / name, fs::perms(0644));
  }
  for (const char* name : {"ossel", "ossel/images", "ossel/ossel_data", "ossel/jot_textures"}) {
    fs::permissions(storage / name, fs::perms(0755));
  }

  start();
  // The clean-up runs while the harness waits. The first missing file shows that it has begun, and
  // settle() comes before the checks on files that must still be there, which would pass too early
  // otherwise.
  EXPECT_TRUE(harness->waitUntil([&] { return !fs::exists(folder / "lost_smallThumb.png"); }));
  settle();
  for (const char* gone : {"lost_smallThumb.png", "lost_largeThumb.png"}) EXPECT_FALSE(fs::exists(folder / gone)) << gone;
  EXPECT_FALSE(fs::exists(folder / addMarker("lost", killed)));
  // This marker goes although its thumbnails stay: the row is stored, so nothing is left for it to
  // guard.
  EXPECT_FALSE(fs::exists(folder / addMarker("kept", killed)));
  for (const char* kept : {"kept_smallThumb.png", "kept_largeThumb.png", "busy_smallThumb.png", "busy_largeThumb.png",
                           "holiday.jpg", "mine_smallThumb.png"}) {
    EXPECT_TRUE(fs::exists(folder / kept)) << kept;
  }
  EXPECT_TRUE(fs::exists(folder / addMarker("busy", running)));
  for (const char* name : {"kept_smallThumb.png", "kept_largeThumb.png"}) {
    EXPECT_EQ(modeOf(folder / name), 0600u) << name;
  }
  EXPECT_EQ(modeOf(folder / "holiday.jpg"), 0644u) << "a file the app did not make keeps its mode";
  for (const char* name : {"ossel", "ossel/images", "ossel/ossel_data", "ossel/jot_textures"}) {
    EXPECT_EQ(modeOf(storage / name), 0700u) << name;
  }
}

}  // namespace
}  // namespace ossel::picturetest
