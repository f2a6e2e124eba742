/*
 * Checks how stored columns turn into record fields, which rows the lists, searches and deletes
 * take in, and how the child types of trays are recomputed. Where a column must hold text the
 * store would not write itself, the tests put it there with direct SQL and then read it through
 * the store. The batch tests share one tree of slices, trays and items that SetUp builds, and
 * refer to its rows by the ids kept in the fixture. Domain 5 runs through them as the special
 * case: tab lists and item lists leave it out and deletes spare it, while the recomputation
 * includes it.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "StoreTestFixture.h"
#include "workers/UnitRowReader.h"

namespace ossel::storetest {
namespace {

using StoreRowsTest = StoreFixture;

// A text nested far deeper than any stored value, as a damaged or hostile file may hold.
std::string deepText(bool closed) {
  // A parser that calls itself once per bracket would run out of stack at this depth. Closed, the
  // text is valid JSON of 800000 characters; open, it breaks off with all its brackets pending.
  constexpr std::size_t LEVELS = 400000;
  return std::string(LEVELS, '[') + (closed ? std::string(LEVELS, ']') : std::string());
}

// Writes the two JSON columns of a row directly, as an older or damaged file may hold them.
void storeColumns(StoreFixture& fixture, std::int32_t id, const Value& pixieList,
                  const Value& childTypes) {
  // The values are bound and not pasted into the SQL, so quotes and damaged text reach the columns
  // unchanged.
  const auto result = fixture.execute(
      "update mainApp set sPixieList=:pPixie, sChildTypes=:pTypes where nId=:pId",
      {{":pPixie", pixieList}, {":pTypes", childTypes}, {":pId", id}});
  // A failed ASSERT leaves only this helper; the calling test is marked as failed but goes on.
  ASSERT_TRUE(result.ok) << result.error;
}

TEST_F(StoreRowsTest, StoredPictureListsReadAsTheirObjectOrAsNoPictures) {
  struct Case {
    Value stored;
    // Kept apart from the count because an object without pictures is not the same as no object:
    // "{}" gives an object with 0 pictures, "[1,2]" gives a null pointer.
    bool hasPictures;
    std::size_t pictureCount;
  };
  const std::vector<Case> cases{
      {Value(nullptr), false, 0},
      {"", false, 0},
      {"null", false, 0},
      {"{not json", false, 0},  // damaged text: no pictures, never a failed read
      {"[1,2]", false, 0},
      {deepText(true), false, 0},
      {"{}", true, 0},
      {R"({"smallThumbnailURL":["s"],"largeThumbnailURL":["l"],"maxPictureURL":["m"]})", true, 1},
  };
  const auto id = insert(3, 1, 0, 0, "photos");
  for (const Case& testCase : cases) {
    // One row is rewritten for each case, with the child types left empty so that only the picture
    // column varies.
    storeColumns(*this, id, testCase.stored, "");
    const auto read = unit(id);
    ASSERT_TRUE(read.has_value()) << testCase.stored.dump();
    EXPECT_EQ(read->pixieObject != nullptr, testCase.hasPictures) << testCase.stored.dump();
    if (read->pixieObject) {
      EXPECT_EQ(read->pixieObject->maxPictureURL.size(), testCase.pictureCount);
    }
  }
}

TEST_F(StoreRowsTest, StoredChildTypesReadThroughTheParserAndForTheSearchAsJsonOnly) {
  struct Case {
    Value stored;
    Value read;
    // Differs from read in one case: "0,2" is not JSON, so the unit read splits it into the texts
    // "0" and "2", while the search read gives an empty array.
    Value searchRead;
  };
  const std::vector<Case> cases{
      {Value(nullptr), Value::array(), Value::array()},
      {"", Value::array(), Value::array()},
      {"[2,1]", Value::array({2, 1}), Value::array({2, 1})},
      {"5", Value::array(), Value::array()},
      {"0,2", Value::array({"0", "2"}), Value::array()},
      {deepText(true), Value::array(), Value::array()},
      {deepText(false), Value::array(), Value::array()},
  };
  const auto id = insert(0, 1, 0, 0, "tray");
  for (const Case& testCase : cases) {
    storeColumns(*this, id, "", testCase.stored);
    const auto read = unit(id);
    ASSERT_TRUE(read.has_value());
    // The pointer is followed without a check because even a NULL column reads as an empty array,
    // not as a null pointer.
    EXPECT_EQ(*read->childTypes, testCase.read) << testCase.stored.dump();
    const auto found = await<MaybeList>([&](auto done) { store->search("tray", done); });
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(*found->front().childTypes, testCase.searchRead) << testCase.stored.dump();
  }
}

TEST_F(StoreRowsTest, ARowReadsEveryStoredColumnAndNeverReadsSelected) {
  // Domain 3, type 2, parent 7 and region 6 all differ, so two swapped columns would show in the
  // comparisons below.
  const auto id = await<std::optional<std::int64_t>>([&](auto done) {
    store->addUnit({.domainId = 3, .name = "Milk", .content = "Milk 2l", .type = 2,
                    .parentId = 7, .target = "/some/path", .isEnabled = true, .region = 6,
                    .price = 2.5, .pixieList = "null", .childTypes = "[1]"},
                   done);
  });
  ASSERT_TRUE(id);
  const auto read = unit(static_cast<std::int32_t>(*id));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->id, *id);
  EXPECT_EQ(read->domainId, 3);
  EXPECT_EQ(read->typeId, 2);
  EXPECT_EQ(read->name, "Milk");
  EXPECT_EQ(read->content, "Milk 2l");
  EXPECT_EQ(read->parentId, 7);
  // Written as target and read back as path: two names for one stored value.
  EXPECT_EQ(read->path, "/some/path");
  EXPECT_TRUE(read->isEnabled);
  EXPECT_EQ(read->region, 6);
  EXPECT_DOUBLE_EQ(read->price, 2.5);
  EXPECT_EQ(read->pixieObject, nullptr);
  EXPECT_EQ(*read->childTypes, Value::array({1}));
  EXPECT_FALSE(read->isSelected);

  // The caller passed no uid, so this one was filled in while the row was stored; 5 to 9
  // characters are accepted.
  const auto uid = execute("select sUid from mainApp where nId=:pId", {{":pId", *id}});
  ASSERT_EQ(uid.rows.size(), 1u);
  const auto length = uid.rows[0]["sUid"].get<std::string>().size();
  EXPECT_GE(length, 5u);
  EXPECT_LE(length, 9u);
}

TEST_F(StoreRowsTest, SearchMatchesTheKeywordLiterally) {
  insert(4, 2, 0, 0, "Home");
  // The similar names are there to expose an unescaped wildcard: as a pattern, "0%" would also
  // find "1000 juice", and "snake_case" would also find "snakeXcase".
  insert(2, 2, 1, 1, "100% juice");
  insert(2, 2, 1, 1, "1000 juice");
  insert(2, 2, 1, 1, "snake_case");
  insert(2, 2, 1, 1, "snakeXcase");
  insert(2, 2, 1, 1, "back\\slash");
  insert(2, 2, 1, 1, "homework");

  const auto searchFor = [&](const std::string& keyword) {
    return namesOf(await<MaybeList>([&](auto done) { store->search(keyword, done); }));
  };
  EXPECT_EQ(searchFor("%"), std::vector<std::string>{"100% juice"});
  EXPECT_EQ(searchFor("_"), std::vector<std::string>{"snake_case"});
  // A backslash is the usual escape character in a LIKE pattern and then has to be escaped itself
  // to match literally.
  EXPECT_EQ(searchFor("\\"), std::vector<std::string>{"back\\slash"});
  EXPECT_EQ(searchFor("0%"), std::vector<std::string>{"100% juice"});
  // The quote must stay part of the keyword. If it ended the SQL text, the condition 1=1 would
  // return the whole table.
  EXPECT_EQ(searchFor("' or 1=1 --"), std::vector<std::string>{});
  // Letters match whatever their case; every match comes once, in id order.
  EXPECT_EQ(searchFor("HOME"), (std::vector<std::string>{"Home", "homework"}));
  // searchFor shows an absent list as no names, so the raw answer is tested here to see that no
  // match gives no list.
  EXPECT_FALSE(await<MaybeList>([&](auto done) { store->search("nothing", done); }).has_value());
  // The first hits alone, the lowest ids first.
  const auto firstOf = [&](const std::string& keyword, std::size_t hits) {
    return namesOf(await<MaybeList>([&](auto done) { store->search(keyword, done, hits); }));
  };
  // Six of the seven names contain an "e"; the limit of 1 leaves the one with the lowest id.
  EXPECT_EQ(firstOf("e", 1), std::vector<std::string>{"Home"});
  EXPECT_EQ(firstOf("juice", 2), (std::vector<std::string>{"100% juice", "1000 juice"}));
  // A limit above the number of matches changes nothing: 5 allowed, 2 found.
  EXPECT_EQ(firstOf("juice", 5), (std::vector<std::string>{"100% juice", "1000 juice"}));
}

TEST_F(StoreRowsTest, SearchRunsOutsideTheQueue) {
  insert(2, 2, 1, 1, "needle");
  std::vector<std::string> order;
  store->getAllData([&](MaybeList) { order.push_back("running read"); });
  store->getDomainList([&](MaybeList) { order.push_back("waiting read"); });
  store->search("needle", [&](MaybeList found) {
    EXPECT_EQ(namesOf(found), std::vector<std::string>{"needle"});
    order.push_back("search");
  });
  EXPECT_EQ(store->waitingRequests(), 1u);  // the search did not queue
  ASSERT_TRUE(RunLoop::current().runUntil([&] { return order.size() == 3; }));
  // The search overtakes the waiting read because that read is not started until the first
  // callback has returned, but it does not overtake the read that was already running.
  EXPECT_EQ(order, (std::vector<std::string>{"running read", "search", "waiting read"}));
}

// Slices 1..6 (5 is Settings), a tray tree in domain 1 and a Settings tray.
class StoreBatchTest : public StoreFixture {
 protected:
  void SetUp() override {
    StoreFixture::SetUp();
    // In a fresh table the slices take the ids 1 to 6, which the batch delete test below names as
    // plain numbers.
    for (int domain = 1; domain <= 6; ++domain) insert(4, domain, 0, 0, "slice");
    tray = insert(0, 1, 0, 0, "tray");
    subTray = insert(0, 1, tray, tray, "sub");
    // The third argument is the direct parent and the fourth the top tray of the branch, so the
    // jot lies in subTray but still carries tray.
    jot = insert(1, 1, subTray, tray, "jot");
    snippet = insert(2, 1, tray, tray, "snippet");
    photos = insert(3, 1, subTray, tray, "photos");
    settingsTray = insert(0, 5, 0, 0, "Help");
    settingsSubTray = insert(0, 5, settingsTray, settingsTray, "settings sub");
    settingsRow = insert(2, 5, settingsSubTray, settingsTray, "Tutorial");
  }

  // An empty table answers with no list at all, which becomes an empty vector here.
  std::vector<std::int32_t> remainingIds() {
    std::vector<std::int32_t> ids;
    if (const auto rows = allRows()) {
      for (const auto& row : *rows) ids.push_back(row.id);
    }
    return ids;
  }

  std::int32_t tray = 0, subTray = 0, jot = 0, snippet = 0, photos = 0;
  std::int32_t settingsTray = 0, settingsSubTray = 0, settingsRow = 0;
};

// Trays and sub-trays both have type 0 and differ by having a parent. "Help" and "settings sub"
// would fit these lists too and are missing only because of their domain.
TEST_F(StoreBatchTest, TabListsLeaveTheSettingsDomainOut) {
  const auto primary = await<MaybeList>(
      [&](auto done) { store->getTabList(WorkerDataManager::TAB_TYPE_PRIMARY, done); });
  const auto subTabs = await<MaybeList>(
      [&](auto done) { store->getTabList(WorkerDataManager::TAB_TYPE_SUBTAB, done); });
  EXPECT_EQ(namesOf(primary), std::vector<std::string>{"tray"});
  EXPECT_EQ(namesOf(subTabs), std::vector<std::string>{"sub"});
}

TEST_F(StoreBatchTest, ChildrenOfAParentListAreItemsOnly) {
  // Two children of these parents must not appear in the answer: "sub", which is itself a tray,
  // and "Tutorial", which lies in domain 5.
  const std::string parents = std::to_string(tray) + "," + std::to_string(subTray) + "," +
                              std::to_string(settingsSubTray);
  auto items = await<MaybeList>(
      [&](auto done) { store->getChildrenFromParentList(parents, done); });
  auto names = namesOf(items);
  // Sorted first, so the test does not depend on the order of the answer.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"jot", "photos", "snippet"}));
  EXPECT_FALSE(await<MaybeList>([&](auto done) {
                 // Placed unchecked inside an "in (...)" condition, this text would close the
                 // bracket and match every row.
                 store->getChildrenFromParentList("1) or (1=1", done);
               }).has_value());
}

TEST_F(StoreBatchTest, DeleteByIdListWaitsItsTurnAndSparesTheSettingsDomain) {
  bool firstDone = false;
  store->getAllData([&](MaybeList) { firstDone = true; });
  std::optional<bool> deleted;
  // Two rows of domain 1 and one of domain 5: the delete still answers true, although the last of
  // them stays.
  const std::string list = std::to_string(subTray) + "," + std::to_string(jot) + "," +
                           std::to_string(settingsRow);
  store->deleteByArrayList(list, [&](bool success) {
    EXPECT_TRUE(firstDone);
    deleted = success;
  });
  EXPECT_EQ(store->waitingRequests(), 1u);  // queued behind the read
  ASSERT_TRUE(RunLoop::current().runUntil([&] { return deleted.has_value(); }));
  EXPECT_TRUE(*deleted);
  const auto ids = remainingIds();
  EXPECT_EQ(std::count(ids.begin(), ids.end(), subTray), 0);
  EXPECT_EQ(std::count(ids.begin(), ids.end(), jot), 0);
  EXPECT_EQ(std::count(ids.begin(), ids.end(), settingsRow), 1);

  // A list that is not made of ids is refused and deletes nothing.
  EXPECT_FALSE(await<bool>([&](auto done) {
    store->deleteByArrayList(std::to_string(tray) + ") or (1=1", done);
  }));
  EXPECT_EQ(remainingIds(), ids);
}

TEST_F(StoreBatchTest, BatchDeletesKeepSlicesAndTheSettingsDomain) {
  // The first argument is the domain to spare and the second the type to delete. "Tutorial" has
  // type 2 like the snippet and survives through its domain alone.
  EXPECT_TRUE(await<bool>([&](auto done) { store->specialDeleteByBatch(5, 2, false, done); }));
  auto ids = remainingIds();
  EXPECT_EQ(std::count(ids.begin(), ids.end(), snippet), 0);
  EXPECT_EQ(std::count(ids.begin(), ids.end(), settingsRow), 1);
  EXPECT_EQ(std::count(ids.begin(), ids.end(), jot), 1);

  // With -1 every type except slices goes, which leaves the six slices and the three rows of
  // domain 5.
  EXPECT_TRUE(await<bool>([&](auto done) { store->specialDeleteByBatch(5, -1, false, done); }));
  EXPECT_EQ(remainingIds(),
            (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6, settingsTray, settingsSubTray, settingsRow}));
}

TEST_F(StoreBatchTest, NormalisationRecomputesTheChildTypesOfEveryTray) {
  const auto snippetsAndJot = insert(0, 2, 0, 0, "snippets and a jot");
  insert(2, 2, snippetsAndJot, snippetsAndJot, "s1");
  insert(1, 2, snippetsAndJot, snippetsAndJot, "j1");
  insert(2, 2, snippetsAndJot, snippetsAndJot, "s2");
  const auto onlySubTray = insert(0, 3, 0, 0, "only a sub-tray");
  const auto emptySub = insert(0, 3, onlySubTray, onlySubTray, "empty sub-tray");
  // Plants a wrong value, so that the recomputation has something to clear on a tray without
  // children.
  ASSERT_TRUE(await<bool>([&](auto done) { store->updateChildTypes(emptySub, "[3]", done); }));

  std::vector<std::string> progress;
  EXPECT_TRUE(await<bool>([&](auto done) {
    store->forceUpdateChildTypes(done, [&](const std::string& text) { progress.push_back(text); });
  }));
  EXPECT_EQ(progress, std::vector<std::string>{"Normalizing types..."});

  const auto typesOf = [&](std::int32_t id) { return *unit(id)->childTypes; };
  // The children come as types 2, 1, 2: each type counts once, at the place where it first
  // appears.
  EXPECT_EQ(typesOf(snippetsAndJot), Value::array({2, 1}));
  EXPECT_EQ(typesOf(onlySubTray), Value::array({0}));
  EXPECT_EQ(typesOf(emptySub), Value::array());
  // Only direct children count: the sub-tray gives 0 and the snippet 2, while the jot and the
  // photos one level down appear in subTray's list instead.
  EXPECT_EQ(typesOf(tray), Value::array({0, 2}));
  EXPECT_EQ(typesOf(subTray), Value::array({1, 3}));
  EXPECT_EQ(typesOf(settingsTray), Value::array({0}));
  // An empty column would read as an empty array too, so the raw text is fetched to see that "[]"
  // itself was written.
  const auto stored = execute("select sChildTypes from mainApp where nId=:pId", {{":pId", emptySub}});
  EXPECT_EQ(stored.rows.at(0)["sChildTypes"], "[]");
}

TEST(StoreChildTypes, DistinctTypesOfDirectChildrenInOrderOfFirstAppearanceWithoutSlices) {
  const auto row = [](std::int32_t id, std::int32_t type, std::int32_t parent) {
    vODataObject record;
    record.id = id;
    record.typeId = type;
    record.parentId = parent;
    return record;
  };
  // For parent 2 the rows 3 to 7 bring the types 2, 4, 1, 2, 0. The slice (4) is skipped and the
  // second 2 is a repeat, which leaves 2, 1, 0. Row 7 has no children.
  const WorkerDataManager::UnitList rows{row(1, 4, 0), row(2, 0, 0), row(3, 2, 2), row(4, 4, 2),
                                         row(5, 1, 2), row(6, 2, 2), row(7, 0, 2)};
  EXPECT_EQ(WorkerDataManager::collectChildTypes(rows, 2), Value::array({2, 1, 0}));
  EXPECT_EQ(WorkerDataManager::collectChildTypes(rows, 7), Value::array());
}

// Without a row of type 0 the answer is false and not an idle success, both for an empty table and
// for one that holds just a slice.
TEST_F(StoreRowsTest, NormalisationOfATableWithoutTraysAnswersNull) {
  EXPECT_FALSE(await<bool>([&](auto done) { store->forceUpdateChildTypes(done); }));
  insert(4, 1, 0, 0, "slice");
  EXPECT_FALSE(await<bool>([&](auto done) { store->forceUpdateChildTypes(done); }));
}

}  // namespace
}  // namespace ossel::storetest
