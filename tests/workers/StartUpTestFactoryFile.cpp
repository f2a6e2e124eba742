#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/ProjectAssets.h"
#include "workers/FactoryTable.h"

namespace ossel {
namespace {

// The factory file is generated from the factory table. Run this test with
// OSSEL_WRITE_FACTORY_FILE=1 to rewrite assets/data/mainApp.json after changing the table.
const std::filesystem::path FACTORY_FILE = test::projectAsset("data/mainApp.json");

std::string readText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(StartUpFactoryFile, CommittedFileIsTheFactoryTable) {
  if (const char* write = std::getenv("OSSEL_WRITE_FACTORY_FILE"); write && std::string(write) == "1") {
    std::ofstream(FACTORY_FILE, std::ios::binary | std::ios::trunc) << FactoryTable::factoryFileText();
  }
  EXPECT_EQ(readText(FACTORY_FILE), FactoryTable::factoryFileText())
      << "assets/data/mainApp.json is out of date: rerun with OSSEL_WRITE_FACTORY_FILE=1";
}

TEST(StartUpFactoryFile, RowsAreTextsInIdOrderWithConsistentTree) {
  const Value file = Value::parse(readText(FACTORY_FILE));
  ASSERT_EQ(file.size(), 33u);
  for (std::size_t i = 0; i < file.size(); ++i) {
    const Value& row = file[i];
    EXPECT_EQ(row.size(), 14u);
    for (const auto& [key, value] : row.items()) EXPECT_TRUE(value.is_string()) << key;
    EXPECT_EQ(row["nId"], std::to_string(i + 1));
    EXPECT_EQ(row["bEnable"], "1");
    EXPECT_EQ(row["nPrice"], "0.0");
    EXPECT_EQ(row["sContent"], row["sName"]);
  }
  // Slices carry their own id as domain; every other row sits in the Settings domain
  // under a parent that comes before it.
  for (const auto& row : FactoryTable::rows()) {
    if (row.id <= FactoryTable::SLICE_COUNT) {
      EXPECT_EQ(row.domainId, row.id);
      EXPECT_EQ(row.typeId, 4);
    } else {
      EXPECT_EQ(row.domainId, 5);
      EXPECT_LT(row.parentId, row.id);
      EXPECT_TRUE(row.parentId == 0 || row.parentId > FactoryTable::SLICE_COUNT);
    }
  }
  EXPECT_EQ(file[21]["sName"], "Slice");
  EXPECT_EQ(file[21]["nParentId"], "20");
  EXPECT_EQ(file[21]["nRegionId"], "12");
  EXPECT_EQ(file[11]["sChildTypes"], "[0]");
}

}  // namespace
}  // namespace ossel
