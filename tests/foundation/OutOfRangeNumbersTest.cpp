// Numbers in the settings file and in records that do not fit the integers they become.
#include <gtest/gtest.h>

#include <fstream>

#include "TempFolder.h"
#include "configurations/OsselConfig.h"
#include "manager/SettingsManager.h"
#include "mvc/model/vODataObject.h"
#include "mvc/view/components/PixieLoadedData.h"
#include "platform/LocalNotification.h"

namespace ossel {
namespace {

// Checks that numbers too large for their integer fields are replaced or refused instead of being
// cut to their low bits. Settings counters read as 0 when the stored number is out of range, and
// adding to one stops at 2147483647. Record fields fall back to their defaults, while pictures and
// notifications are rejected whole.
TEST(OutOfRangeNumbers, StoredCountersPastTheirRangeCountZeroAndSumsStopAtTheEnd) {
  test::TempFolder folder;
  const auto file = folder.path() / OsselConfig::DEFAULT_SO;
  std::ofstream(file) << R"({"snippetCount": 1e20, "nuggetCount": -1e20, "conceptCount": 2147483647,
                              "subConceptCount": 9223372036854775807})";
  SettingsManager settings(file);
  EXPECT_EQ(settings.getSnippetCount(), 0);
  EXPECT_EQ(settings.getNuggetCount(), 0);
  EXPECT_EQ(settings.getConceptCount(), 2147483647);
  EXPECT_EQ(settings.getSubConceptCount(), 0);
  settings.addSnippetCount(5);
  EXPECT_EQ(settings.getSnippetCount(), 5);
  settings.saveProperty(SettingsManager::KEY_SNIPPET_COUNT, 2147483647);
  settings.addSnippetCount(1);
  EXPECT_EQ(settings.getSnippetCount(), 2147483647);
}

TEST(OutOfRangeNumbers, RecordFieldsPastThirtyTwoBitsTakeTheirDefaults) {
  // 4294967297 is 2^32 + 1, so cutting it to 32 bits would give a believable 1; the default is
  // expected instead. 7.9 is in range and only loses its fraction.
  const vODataObject record = vODataObject::fromValue(
      Value{{"id", 1e20}, {"domainId", -1e20}, {"typeId", 4294967297LL}, {"parentId", 7.9}, {"region", 3}});
  const vODataObject fresh;
  EXPECT_EQ(record.id, fresh.id);
  EXPECT_EQ(record.domainId, fresh.domainId);
  EXPECT_EQ(record.typeId, fresh.typeId);
  EXPECT_EQ(record.parentId, 7);
  EXPECT_EQ(record.region, 3);
}

TEST(OutOfRangeNumbers, PicturePixelsWhoseSizeDoesNotFitAreRefused) {
  // Four bytes make one 32-bit pixel, which fits a 1 by 1 picture. A width of 4294967297 cut to 32
  // bits would also be 1 and match the bytes.
  const Value pixels = Value::binary(Bytes(4, 0xff));
  EXPECT_TRUE(PixieLoadedData::fromReply(Value::array({pixels, 1, 1, "tag"})).bmd);
  EXPECT_FALSE(PixieLoadedData::fromReply(Value::array({pixels, 4294967297LL, 1, "tag"})).bmd);
}

TEST(OutOfRangeNumbers, APendingNotificationWhoseNumbersDoNotFitIsDropped) {
  EXPECT_TRUE(LocalNotification::fromValue(Value{{"id", 3}, {"fireDate", 1700000000000LL}}).has_value());
  EXPECT_FALSE(LocalNotification::fromValue(Value{{"id", 4294967296LL}, {"fireDate", 1700000000000LL}}));
  // The id is fine here; it is the date, the largest signed 64-bit integer, that causes the
  // refusal.
  EXPECT_FALSE(LocalNotification::fromValue(Value{{"id", 3}, {"fireDate", 9223372036854775807LL}}));
}

}  // namespace
}  // namespace ossel
