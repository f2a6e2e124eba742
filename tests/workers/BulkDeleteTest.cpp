/*
 * Drives the bulk delete actions, the factory restore and the delete of one tray through the
 * worker, then checks what is left in the table and on disk. SetUp fills two slices with rows and
 * creates their picture files; a test sends its action with dataQuery, takes the final answer with
 * answerOf and reads the state back with userRows, row and imageFiles. The failure tests plant a
 * trigger with refuse, so that one statement is rejected, and compare the state with a snapshot
 * taken before. The triggers share one name, so each has to be dropped before the next.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>

#include "StartUpTestHarness.h"
#include "utils/DebugLog.h"
#include "workers/FactoryTable.h"

namespace ossel::startuptest {
namespace {

// After the factory table: in slice 2 a tray "Car" with a sub-tray "Service" (a
// snippet and a one-picture photo group in it), a jot and a two-picture photo group
// of its own; in slice 3 a tray "Bike" with a snippet. The thumbnails lie in the
// images folder, the pictures themselves in a gallery folder.
class BulkDeleteTest : public InThreadWorker {
 protected:
  // The base set-up comes first, as the inserts need its table and folders. Parents go in before
  // their children because insert gives back the id that the children name: the third argument is
  // the direct parent, the fourth the top-level tray, so Oil gets service and car.
  void SetUp() override {
    InThreadWorker::SetUp();
    std::filesystem::create_directories(gallery());
    car = insert(0, 2, 0, 0, "Car");
    service = insert(0, 2, car, car, "Service");
    oil = insert(2, 2, service, car, "Oil");
    note = insert(1, 2, car, car, "Note");
    carPhotos = insert(3, 2, car, car, "Car photos", picturesOf({"p1", "p2"}));
    servicePhotos = insert(3, 2, service, car, "Service photos", picturesOf({"p3"}));
    bike = insert(0, 3, 0, 0, "Bike");
    chain = insert(2, 3, bike, bike, "Chain");
    // Child types list the types directly inside a tray, so they have to match the inserts above:
    // Car holds a tray (0), a jot (1) and a photo group (3), while the snippet one level down
    // counts for Service alone.
    execute("update mainApp set sChildTypes='[0,1,3]' where nId=" + std::to_string(car));
    execute("update mainApp set sChildTypes='[2,3]' where nId=" + std::to_string(service));
    execute("update mainApp set sChildTypes='[2]' where nId=" + std::to_string(bike));
    // No row names this file, so it shows whether an action deletes by the rows' lists or clears
    // the folder.
    touch(folders.images / "stray.png");
  }

  std::filesystem::path gallery() const { return folder.path() / "gallery"; }

  static void touch(const std::filesystem::path& file) { std::ofstream(file) << "png"; }

  // Builds the three parallel lists of a photo group and creates each file they name: for p1 these
  // are p1_smallThumb.png and p1_largeThumb.png in the images folder and p1.jpg in the gallery.
  // The size word forms both the file name and the list's key, so small leads to
  // smallThumbnailURL.
  std::string picturesOf(const std::vector<std::string>& names) {
    Value lists = {{"smallThumbnailURL", Value::array()}, {"largeThumbnailURL", Value::array()},
                   {"maxPictureURL", Value::array()}};
    for (const auto& name : names) {
      for (const char* size : {"small", "large"}) {
        const auto file = folders.images / (name + "_" + size + "Thumb.png");
        touch(file);
        lists[std::string(size) + "ThumbnailURL"].push_back(FileSystem::pathToUrl(file));
      }
      touch(gallery() / (name + ".jpg"));
      lists["maxPictureURL"].push_back(FileSystem::pathToUrl(gallery() / (name + ".jpg")));
    }
    return lists.dump();
  }

  std::set<std::string> imageFiles() const {
    std::set<std::string> names;
    for (const auto& file : std::filesystem::directory_iterator(folders.images)) names.insert(file.path().filename());
    return names;
  }

  // Leaves out slice 5 and the slice rows themselves (type 4), so right after SetUp it holds eight
  // names. Rows with equal names count once, so each row here needs a name of its own.
  std::set<std::string> userRows() {
    std::set<std::string> names;
    for (const auto& row : rows()) {
      if (row.domainId != 5 && row.typeId != 4) names.insert(row.name);
    }
    return names;
  }

  vODataObject row(std::int32_t id) {
    for (const auto& row : rows()) {
      if (row.id == id) return row;
    }
    return {};
  }

  // The messages of one action: progress texts and exactly one answer, the last.
  Value answerOf(const std::vector<Value>& messages) {
    // A message that carries only the command's name counts as a null answer. The list must not be
    // empty, because back() is read even when the count check has failed.
    std::size_t answers = 0;
    for (const auto& message : messages) answers += message[0] == OsselWorker::DATA_QUERY ? 1 : 0;
    EXPECT_EQ(answers, 1u);
    EXPECT_EQ(messages.back()[0], OsselWorker::DATA_QUERY);
    return messages.back().size() > 1 ? messages.back()[1] : Value();
  }

  void expectGalleryIntact() const {
    for (const char* name : {"p1.jpg", "p2.jpg", "p3.jpg"}) EXPECT_TRUE(std::filesystem::exists(gallery() / name));
  }

  // RAISE(ABORT) undoes just the statement that fired the trigger; earlier statements of the same
  // transaction stay until the action rolls them back, and that is what the failure tests look at.
  // ASSERT_TRUE returns from this helper only, so the calling test goes on.
  void refuse(const std::string& when) {
    ASSERT_TRUE(execute("CREATE TRIGGER refuse " + when + " BEGIN SELECT RAISE(ABORT, 'refused'); END;").ok);
  }

  std::int32_t car = 0, service = 0, oil = 0, note = 0, carPhotos = 0, servicePhotos = 0, bike = 0, chain = 0;
};

const std::set<std::string> ALL_THUMBNAILS = {"p1_largeThumb.png", "p1_smallThumb.png", "p2_largeThumb.png",
                                              "p2_smallThumb.png", "p3_largeThumb.png", "p3_smallThumb.png"};

std::set<std::string> with(std::set<std::string> names, const std::set<std::string>& more) {
  names.insert(more.begin(), more.end());
  return names;
}

TEST_F(BulkDeleteTest, TabsDeletesEveryTrayAndItemAndTheirThumbnails) {
  const auto messages = dataQuery("globalDeleteAllTabs");
  EXPECT_EQ(progressTexts(messages), (std::vector<std::string>{"Deleting Tabs..."}));
  EXPECT_EQ(answerOf(messages), "success");
  EXPECT_TRUE(userRows().empty());
  EXPECT_EQ(rows().size(), 33u);
  EXPECT_EQ(imageFiles(), (std::set<std::string>{"stray.png"})) << "a file no row names stays";
  expectGalleryIntact();
}

TEST_F(BulkDeleteTest, SubTabsDeletesSubTraysWithTheirItemsAndThumbnails) {
  const auto messages = dataQuery("globalDeleteAllSubTabs");
  EXPECT_EQ(progressTexts(messages),
            (std::vector<std::string>{"\nDeleting Sub Tabs...", "Evaluating Sub Tabs...", "\nDeleting parent list...",
                                      "Deleting image...", "Deleted image...", "\nDeleting child types..."}));
  EXPECT_EQ(answerOf(messages), "success");
  // Service goes with Oil and Service photos, so only p3 loses its thumbnails. Car's child types
  // shrink from [0,1,3] to [1,3], and Bike, which had no sub-tray, keeps [2].
  EXPECT_EQ(userRows(), (std::set<std::string>{"Car", "Note", "Car photos", "Bike", "Chain"}));
  EXPECT_EQ(*row(car).childTypes, Value::array({1, 3}));
  EXPECT_EQ(*row(bike).childTypes, Value::array({2}));
  EXPECT_EQ(imageFiles(), (std::set<std::string>{"p1_largeThumb.png", "p1_smallThumb.png", "p2_largeThumb.png",
                                                  "p2_smallThumb.png", "stray.png"}));
  expectGalleryIntact();

  // Without sub-trays the action ends after its first text.
  const auto again = dataQuery("globalDeleteAllSubTabs");
  EXPECT_EQ(progressTexts(again), (std::vector<std::string>{"\nDeleting Sub Tabs..."}));
  EXPECT_EQ(answerOf(again), "success");
}

TEST_F(BulkDeleteTest, SnippetsAndJotsGoAndTheChildTypesAreRecomputed) {
  const auto snippets = dataQuery("globalDeleteAllSnippets");
  EXPECT_EQ(progressTexts(snippets),
            (std::vector<std::string>{"Deleting Snippets...", "Snippets deleted.\nNormalizing types..."}));
  EXPECT_EQ(answerOf(snippets), "success");
  // Chain was all that Bike held, so its list becomes empty rather than null; Service goes from
  // [2,3] to [3].
  EXPECT_EQ(*row(bike).childTypes, Value::array());
  EXPECT_EQ(*row(service).childTypes, Value::array({3}));
  EXPECT_EQ(*row(12).childTypes, Value::array({0}));  // the Settings rows are untouched

  // Runs on what the snippet delete left: two snippets and now one jot are gone from the eight
  // rows, which gives the five below. Car goes from [0,1,3] to [0,3].
  const auto jots = dataQuery("globalDeleteAllJots");
  EXPECT_EQ(progressTexts(jots), (std::vector<std::string>{"Deleting Jots...", "Jots deleted.\nNormalizing types..."}));
  EXPECT_EQ(answerOf(jots), "success");
  EXPECT_EQ(userRows(), (std::set<std::string>{"Car", "Service", "Car photos", "Service photos", "Bike"}));
  EXPECT_EQ(*row(car).childTypes, Value::array({0, 3}));
  EXPECT_EQ(rows().size(), 33u + 5u);
}

TEST_F(BulkDeleteTest, PixDeletesPhotoGroupsAndTheirThumbnailsWithProgressPerFile) {
  const auto messages = dataQuery("globalDeleteAllPixies");
  std::vector<std::string> expected = {"Deleting Pixies..."};
  // All six files are announced before the first is reported as deleted, so the texts number 1 + 6
  // + 6 + 1 = 14.
  for (const auto& file : ALL_THUMBNAILS) expected.push_back("Deleting " + file);
  for (const auto& file : ALL_THUMBNAILS) expected.push_back("Deleted " + file);
  expected.push_back("Normalizing types...");
  EXPECT_EQ(progressTexts(messages), expected);
  EXPECT_EQ(answerOf(messages), "success");
  EXPECT_EQ(userRows(), (std::set<std::string>{"Car", "Service", "Oil", "Note", "Bike", "Chain"}));
  EXPECT_EQ(*row(car).childTypes, Value::array({0, 1}));
  EXPECT_EQ(imageFiles(), (std::set<std::string>{"stray.png"})) << "a file no row names stays";
  expectGalleryIntact();
}

TEST_F(BulkDeleteTest, SliceBlanksEverySliceButTheSettingsSliceWhateverItsName) {
  // With another name on row 5, the Settings slice can be spared only if the action knows it by
  // its id.
  execute("update mainApp set sName='My own settings' where nId=5");
  const auto messages = dataQuery("globalDeleteAllDomains");
  EXPECT_EQ(progressTexts(messages), (std::vector<std::string>{"Deleting Slices..."}));
  const auto answer = MessageCodec::fromByteArray(answerOf(messages));
  ASSERT_TRUE(answer.has_value());
  const Value& list = (*answer)["list"];
  ASSERT_EQ(list.size(), 10u);
  for (const auto& slice : list) {
    EXPECT_EQ(slice["name"], slice["id"] == 5 ? "My own settings" : "") << slice["id"];
    EXPECT_EQ(slice["$alias"], "voDataObject");
  }
  EXPECT_EQ(userRows().size(), 8u);
}

TEST_F(BulkDeleteTest, EverythingLeavesTheSlicesAndSettingsRowsAndDropsTheGroupsThumbnails) {
  const auto messages = dataQuery("globalDeleteAllEverything");
  EXPECT_EQ(progressTexts(messages), (std::vector<std::string>{"Updating Slices..."}));
  EXPECT_EQ(answerOf(messages), "success");
  const auto all = rows();
  ASSERT_EQ(all.size(), 33u);
  for (const auto& row : all) {
    if (row.typeId == 4) {
      EXPECT_EQ(row.name, row.id == 5 ? "Settings" : "");
    }
  }
  EXPECT_EQ(std::count_if(all.begin(), all.end(), [](const auto& row) { return row.domainId == 5; }), 24);
  EXPECT_EQ(imageFiles(), (std::set<std::string>{"stray.png"}));
  expectGalleryIntact();
}

TEST_F(BulkDeleteTest, RestoreBringsTheFactoryTableBackAndSkipsUnknownIds) {
  execute("update mainApp set sName='Work', bEnable=0 where nId=1");
  execute("update mainApp set sName='' where nId=2");
  execute("update mainApp set sName='Renamed', nPrice=3 where nId=29");
  Value factoryRows = FactoryTable::factoryFile();
  // No row has id 999, so restoring it must neither add a row nor fail the action: the count stays
  // 33 and the answer is success.
  factoryRows.push_back(FactoryTable::factoryFileRow({999, 2, 0, "Not there", 0, 0, ""}));
  const auto messages = dataQuery("restoreData", MessageCodec::toByteArray(Value{{"jsonObj", factoryRows}}));
  EXPECT_TRUE(progressTexts(messages).empty());
  EXPECT_EQ(answerOf(messages), "success");
  const auto all = rows();
  ASSERT_EQ(all.size(), 33u);
  for (std::size_t i = 0; i < all.size(); ++i) {
    EXPECT_EQ(all[i].id, FactoryTable::rows()[i].id);
    EXPECT_EQ(all[i].name, FactoryTable::rows()[i].name);
    EXPECT_TRUE(all[i].isEnabled);
    EXPECT_EQ(all[i].price, 0);
  }
  EXPECT_EQ(imageFiles(), (std::set<std::string>{"stray.png"}));
  expectGalleryIntact();
}

// A statement refused half-way through an action leaves every row and file as it
// was, and the action answers null.
TEST_F(BulkDeleteTest, AFailedStepLeavesTheDataAsItWasAndAnswersNull) {
  struct Case {
    const char* action;
    std::string trigger;
  };
  // Each trigger picks one row by name or id, so statements on other rows may have gone through
  // before it fires. The sub-tray case relies on Bike being rewritten though its child types stay
  // [2]; without that update the trigger would not fire and the action would answer success.
  const std::vector<Case> cases = {
      {"globalDeleteAllTabs", "BEFORE DELETE ON mainApp WHEN OLD.sName='Chain'"},
      {"globalDeleteAllSubTabs", "BEFORE UPDATE ON mainApp WHEN NEW.sName='Bike'"},
      {"globalDeleteAllSnippets", "BEFORE UPDATE ON mainApp WHEN NEW.sName='Bike'"},
      // Only trays whose child types change are rewritten: "Car" loses its photo group.
      {"globalDeleteAllPixies", "BEFORE UPDATE ON mainApp WHEN NEW.sName='Car'"},
      {"globalDeleteAllDomains", "BEFORE UPDATE ON mainApp WHEN NEW.nId=7"},
      {"globalDeleteAllEverything", "BEFORE UPDATE ON mainApp WHEN NEW.nId=7"},
      {"restoreData", "BEFORE UPDATE ON mainApp WHEN NEW.nId=7"},
  };
  // Blanking would change this name, so a slice update that is not rolled back shows up in the row
  // comparison.
  execute("update mainApp set sName='Work' where nId=1");
  const auto rowsBefore = rows();
  const auto filesBefore = imageFiles();
  for (const auto& [action, trigger] : cases) {
    SCOPED_TRACE(action);
    refuse(trigger);
    const Value payload = std::string(action) == "restoreData"
                              ? MessageCodec::toByteArray(Value{{"jsonObj", FactoryTable::factoryFile()}})
                              : Value();
    EXPECT_TRUE(answerOf(dataQuery(action, payload)).is_null());
    EXPECT_EQ(rows(), rowsBefore);
    EXPECT_EQ(imageFiles(), filesBefore);
    // Left in place, the trigger would make the next CREATE TRIGGER of the same name fail and
    // would go on refusing statements.
    execute("DROP TRIGGER refuse;");
  }
}

// Only id, type and parent are set. A parent of 0 marks a top-level tray, as in SetUp.
Value deleteRequest(std::int32_t id, std::int32_t parentId) {
  vODataObject record;
  record.id = id;
  record.typeId = 0;
  record.parentId = parentId;
  return MessageCodec::toByteArray(record.toValue());
}

TEST_F(BulkDeleteTest, DeletingATopLevelTrayRemovesItsSubtreeAndItsThumbnails) {
  EXPECT_EQ(answerOf(dataQuery("requestDeleteUnit", deleteRequest(car, 0))), "success");
  EXPECT_EQ(userRows(), (std::set<std::string>{"Bike", "Chain"}));
  EXPECT_EQ(imageFiles(), (std::set<std::string>{"stray.png"}));
  expectGalleryIntact();
}

TEST_F(BulkDeleteTest, DeletingASubTrayRemovesItsItemsOnly) {
  EXPECT_EQ(answerOf(dataQuery("requestDeleteUnit", deleteRequest(service, car))), "success");
  EXPECT_EQ(userRows(), (std::set<std::string>{"Car", "Note", "Car photos", "Bike", "Chain"}));
  EXPECT_EQ(imageFiles(), (std::set<std::string>{"p1_largeThumb.png", "p1_smallThumb.png", "p2_largeThumb.png",
                                                  "p2_smallThumb.png", "stray.png"}));
}

// A tray and what lies under it go in one transaction, answered once it is over: a
// statement refused anywhere in it (here at one item of the subtree) leaves the tray,
// its sub-trays, its items and their thumbnails as they were, and the answer is null.
TEST_F(BulkDeleteTest, ATrayDeleteThatFailsHalfWayLeavesEverythingAndAnswersNull) {
  struct Case {
    const char* tray;
    std::int32_t id;
    std::int32_t parentId;
  };
  const auto rowsBefore = rows();
  // Oil lies in Service and so also under Car, which lets one trigger stop both deletes.
  for (const auto& [tray, id, parentId] : {Case{"top-level", car, 0}, Case{"sub-tray", service, car}}) {
    SCOPED_TRACE(tray);
    refuse("BEFORE DELETE ON mainApp WHEN OLD.sName='Oil'");
    EXPECT_TRUE(answerOf(dataQuery("requestDeleteUnit", deleteRequest(id, parentId))).is_null());
    EXPECT_EQ(rows(), rowsBefore);
    // The thumbnails are checked as well because a rollback does not bring deleted files back:
    // they may go only once the rows are certain to go.
    EXPECT_EQ(imageFiles(), with(ALL_THUMBNAILS, {"stray.png"}));
    execute("DROP TRIGGER refuse;");
  }
}

}  // namespace
}  // namespace ossel::startuptest
