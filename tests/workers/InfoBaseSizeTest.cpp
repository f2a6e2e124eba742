/*
 * Checks how the size of the database is turned into text and that getInfoBase measures the files
 * afresh at each call.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "StoreTestFixture.h"
#include "configurations/OsselConfig.h"
#include "manager/DataManager.h"

namespace ossel {
namespace {

TEST(InfoBaseSize, SizeTable) {
  // Sizes are cut, not rounded: 102399 bytes are 99.99 KB and give 99 KB. From 100 KB on the unit
  // is MB, so 102400 bytes, 0.0977 MB, give 0.09 MB.
  const std::vector<std::pair<std::uintmax_t, std::string>> cases = {
      {0, "0 KB"},           {1023, "0 KB"},          {1024, "1 KB"},           {102399, "99 KB"},
      {102400, "0.09 MB"},   {1048575, "0.99 MB"},    {1048576, "1 MB"},        {1572864, "1.5 MB"},
      {3145727, "2.99 MB"},  {3145728, "3 MB"},       {1048576ull * 2048, "2048 MB"}};
  for (const auto& [bytes, text] : cases) EXPECT_EQ(DataManager::sizeText(bytes), text) << bytes;
}

TEST(InfoBaseSize, MeasuresTheDatabaseFileAtEachCall) {
  const storetest::TemporaryFolder folder;
  const auto file = folder.path() / "Ossel.db";
  OsselConfig::URL_DATABASE = file.string();
  auto& report = DataManager::getInstance();

  // A missing file reads 0 bytes, not 0 KB.
  EXPECT_EQ(report.getInfoBase(), "0 bytes");
  std::ofstream(file, std::ios::binary) << std::string(1024, 'x');
  EXPECT_EQ(report.getInfoBase(), "1 KB");
  std::ofstream(file, std::ios::binary | std::ios::app) << std::string(102400 - 1024, 'x');
  EXPECT_EQ(report.getInfoBase(), "0.09 MB");

  // What the database has written ahead but not yet folded back counts too.
  std::ofstream(file.string() + "-wal", std::ios::binary) << std::string(1048576 - 102400, 'x');
  EXPECT_EQ(report.getInfoBase(), "1 MB");

  // The path is shared static state, so it is cleared before the temporary folder goes away.
  OsselConfig::URL_DATABASE.clear();
}

}  // namespace
}  // namespace ossel
