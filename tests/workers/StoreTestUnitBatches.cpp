#include <string>
#include <vector>

#include "StoreTestFixture.h"

namespace ossel::storetest {
namespace {

using StoreUnitBatchesTest = StoreFixture;

std::vector<WorkerDataManager::NewUnit> unitsNamed(int count, const std::string& prefix) {
  std::vector<WorkerDataManager::NewUnit> units;
  for (int i = 0; i < count; ++i) {
    units.push_back({.domainId = 2, .name = prefix + std::to_string(i), .content = "it's \"quoted\"", .type = 2,
                     .parentId = 7, .isEnabled = i % 2 == 0, .region = 7, .price = i * 0.5,
                     .pixieList = "null", .childTypes = ""});
  }
  return units;
}

TEST_F(StoreUnitBatchesTest, UnitsGoInInListOrderOverSeveralStatements) {
  EXPECT_TRUE(await<bool>([&](auto done) { store->addUnits(unitsNamed(250, "u"), done); }));
  const auto rows = allRows();
  ASSERT_TRUE(rows.has_value());
  std::vector<vODataObject> added;
  for (const auto& row : *rows) {
    if (row.name.rfind('u', 0) == 0) added.push_back(row);
  }
  ASSERT_EQ(added.size(), 250u);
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
  EXPECT_EQ(uids.rows.at(0)["n"], 250);
  EXPECT_TRUE(await<bool>([&](auto done) { store->addUnits({}, done); }));
}

TEST_F(StoreUnitBatchesTest, AFailingBatchAnswersFalseAndStopsThere) {
  ASSERT_TRUE(execute("CREATE TRIGGER refuse BEFORE INSERT ON mainApp WHEN NEW.sName='v150' "
                      "BEGIN SELECT RAISE(ABORT, 'refused'); END;")
                  .ok);
  EXPECT_FALSE(await<bool>([&](auto done) { store->addUnits(unitsNamed(250, "v"), done); }));
  // The first batch stands (no transaction here); the failing one and the rest do not.
  const auto count = execute("select count(*) as n from mainApp where sName like 'v%'");
  EXPECT_EQ(count.rows.at(0)["n"], 100);
}

}  // namespace
}  // namespace ossel::storetest
