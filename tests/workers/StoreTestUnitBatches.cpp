/*
 * Adds lists of units too long for one insert statement and checks that splitting them changes
 * neither the order, the ids nor the contents. List lengths are derived from UNITS_PER_STATEMENT,
 * so the tests still cross a batch border when that constant changes. A trigger makes one batch
 * fail, to show what remains of the others.
 */
#include <string>
#include <vector>

#include "StoreTestFixture.h"

namespace ossel::storetest {
namespace {

using StoreUnitBatchesTest = StoreFixture;

std::vector<WorkerDataManager::NewUnit> unitsNamed(int count, const std::string& prefix) {
  std::vector<WorkerDataManager::NewUnit> units;
  for (int i = 0; i < count; ++i) {
    // Flag and price follow from the index, so a row paired with another unit's values would show.
    // Multiples of 0.5 are exact in binary, which lets the test compare prices with EXPECT_EQ.
    units.push_back({.domainId = 2, .name = prefix + std::to_string(i), .content = "it's \"quoted\"", .type = 2,
                     .parentId = 7, .isEnabled = i % 2 == 0, .region = 7, .price = i * 0.5,
                     .pixieList = "null", .childTypes = ""});
  }
  return units;
}

TEST_F(StoreUnitBatchesTest, UnitsGoInInListOrderOverSeveralStatements) {
  // Two full statements and a third with the remaining 50 units.
  EXPECT_TRUE(await<bool>([&](auto done) { store->addUnits(unitsNamed(2 * WorkerDataManager::UNITS_PER_STATEMENT + 50, "u"), done); }));
  const auto rows = allRows();
  ASSERT_TRUE(rows.has_value());
  std::vector<vODataObject> added;
  for (const auto& row : *rows) {
    if (row.name.rfind('u', 0) == 0) added.push_back(row);
  }
  ASSERT_EQ(added.size(), 2 * WorkerDataManager::UNITS_PER_STATEMENT + 50);
  for (std::size_t i = 0; i < added.size(); ++i) {
    EXPECT_EQ(added[i].name, "u" + std::to_string(i));
    if (i > 0) {
      EXPECT_GT(added[i].id, added[i - 1].id);
    }
    EXPECT_EQ(added[i].content, "it's \"quoted\"");
    EXPECT_EQ(added[i].isEnabled, i % 2 == 0);
    EXPECT_EQ(added[i].price, static_cast<double>(i) * 0.5);
    EXPECT_EQ(added[i].region, 7);
  }
  const auto uids = execute("select count(distinct sUid) as n from mainApp where sName like 'u%'");
  EXPECT_EQ(uids.rows.at(0)["n"], 2 * WorkerDataManager::UNITS_PER_STATEMENT + 50);
  // An empty list counts as success.
  EXPECT_TRUE(await<bool>([&](auto done) { store->addUnits({}, done); }));
}

// The ids answered are those the rows were stored under, in list order, also across
// batches and after rows were deleted.
TEST_F(StoreUnitBatchesTest, InsertedUnitsAnswerTheirIds) {
  // These ten rows use up ids before they are deleted, so an answer that simply counted from 1
  // would point to the wrong rows.
  EXPECT_TRUE(await<bool>([&](auto done) { store->addUnits(unitsNamed(10, "gone"), done); }));
  ASSERT_TRUE(execute("delete from mainApp where sName like 'gone%'").ok);
  const auto count = WorkerDataManager::UNITS_PER_STATEMENT + 7;
  const auto ids = await<std::optional<std::vector<std::int64_t>>>(
      [&](auto done) { store->insertUnits(unitsNamed(static_cast<int>(count), "w"), done); });
  ASSERT_TRUE(ids.has_value());
  ASSERT_EQ(ids->size(), count);
  for (std::size_t i = 0; i < count; ++i) {
    const auto row = execute("select sName from mainApp where nId=" + std::to_string((*ids)[i]));
    ASSERT_EQ(row.rows.size(), 1u);
    EXPECT_EQ(row.rows[0]["sName"], "w" + std::to_string(i));
  }
}

TEST_F(StoreUnitBatchesTest, AFailingBatchAnswersFalseAndStopsThere) {
  constexpr auto batch = WorkerDataManager::UNITS_PER_STATEMENT;
  // Names start at v0, so the refused one falls in the second batch when a batch holds more than
  // 50 units. ABORT undoes its whole statement, including the rows inserted before it.
  ASSERT_TRUE(execute("CREATE TRIGGER refuse BEFORE INSERT ON mainApp WHEN NEW.sName='v" + std::to_string(batch + 50) +
                      "' BEGIN SELECT RAISE(ABORT, 'refused'); END;")
                  .ok);
  EXPECT_FALSE(await<bool>([&](auto done) { store->addUnits(unitsNamed(3 * batch, "v"), done); }));
  // The first batch stands (no transaction here); the failing one and the rest do not.
  const auto count = execute("select count(*) as n from mainApp where sName like 'v%'");
  EXPECT_EQ(count.rows.at(0)["n"], static_cast<int>(batch));
}

}  // namespace
}  // namespace ossel::storetest
