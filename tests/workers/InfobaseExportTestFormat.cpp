#include <gtest/gtest.h>

#include "BuildPaths.h"
#include "StartUpTestHarness.h"
#include "workers/WorkerInfobaseExport.h"

namespace ossel::startuptest {
namespace {

// Rows of every kind the export meets, with awkward text, written with fixed ids over
// an emptied table: slices (one empty, one without a name, the Settings slice), trays
// with sub-trays and items of each type, photo groups with pictures, with empty lists
// and without lists, and rows the export leaves out (a third level, an item of
// another slice, an item under a slice, a tray of a missing slice).
class InfobaseExportFormatTest : public InThreadWorker {
 protected:
  void SetUp() override {
    InThreadWorker::SetUp();
    ASSERT_TRUE(execute("delete from mainApp").ok);
    const std::string pictures =
        R"({"smallThumbnailURL":["file:///i/a%20b_smallThumb.png","file:///i/caf%C3%A9_smallThumb.png"],)"
        R"("largeThumbnailURL":["file:///i/a%20b_largeThumb.png","file:///i/caf%C3%A9_largeThumb.png"],)"
        R"("maxPictureURL":["file:///g/a b.jpg","file:///g/caf\u00e9 \"q\".jpg"]})";
    const std::string emptyLists = R"({"smallThumbnailURL":[],"largeThumbnailURL":[],"maxPictureURL":[]})";
    const std::string jot = "line one\nline two\r\n\ttab <b> & 'single' \"double\" > caf\u00e9 \U0001F600 " +
                            std::string("bell\x01 vt\x0B bad\xFF end\xEF\xBF\xBE ") + std::string(420, 'x');
    add(1, 1, 4, "Calendar", "Calendar", 0);
    add(2, 2, 4, "Home & \"garden\" <b>", "line\nbreak\ttab\rcr", 0);
    add(3, 3, 4, "Shopping", "", 0);
    add(5, 5, 4, "Settings", "Settings", 0);
    add(9, 9, 4, "", "", 0, "", "", 0, false);
    add(20, 2, 0, "Car", "c&r", 0, "[0,1,2,3]", "null", 3.75, true, "p/ath");
    add(21, 2, 0, "Service 2024", "s", 20, "[2,3]", "", 0, true, "", 20);
    add(22, 2, 2, "Oil & \"filter\"", "5W-30", 21, "", "null", 12.5, false, "", 20);
    add(23, 2, 3, "Pix", "", 21, "", pictures, 7, true, "", 20);
    add(24, 2, 1, "Note", jot, 20, "", "null", 0, true, "", 20);
    add(25, 2, 3, "Empty group", "", 20, "", emptyLists, 0, true, "", 20);
    add(26, 2, 3, "No lists", "", 20, "", "null", 0, true, "", 20);
    add(27, 3, 2, "Other slice", "", 20, "", "null", 0, true, "", 20);
    add(28, 2, 0, "Empty tray", "", 0, "", "", 0, true);
    add(29, 2, 0, "Empty sub", "", 28, "[]", "", 0, true, "", 28);
    add(30, 2, 0, "Third level", "", 21, "[2]", "", 0, true, "", 20);
    add(31, 2, 2, "Under third level", "", 30, "", "null", 0, true, "", 20);
    add(32, 2, 2, "Under a slice", "", 2, "", "null", 0, true, "", 0);
    add(33, 8, 0, "No slice", "", 0, "[]", "", 0, true);
    add(34, 3, 0, "bell\x01tray", "-", 0, "[2, 1 ,7]", "", -0.5, true, "", -1);
    add(35, 3, 2, "Big", "", 34, "", "null", 1e21, true, "", 34);
    add(36, 3, 2, "Tenth", "", 34, "", "null", 0.1, true, "", 34);
    add(37, 3, 2, "Snippet 12", "", 34, "", "null", 123456.789, true, "", 34);
    add(38, 3, 1, "", "", 34, "", "", 0, true, "", 34);
    add(39, 3, 7, "Odd type", "", 34, "", "null", 0, true, "", 34);
    add(40, 5, 0, "Tutorial", "", 0, "[2]", "", 0, true);
    add(41, 5, 2, "Accept Notifications", "", 40, "", "", 0, true, "", 40);
  }

  void add(int id, int domain, int type, const std::string& name, const std::string& content, int parent,
           const std::string& childTypes = "", const std::string& pixies = "", double price = 0,
           bool enabled = true, const std::string& path = "", int region = 0) {
    const auto result = storetest::await<SqlResult>([&](auto done) {
      store().sqlConnection()->execute(
          "insert into mainApp(nId,nDomainId,nTypeId,sName,sContent,nParentId,sTarget,sThumbPath,bEnable,nRegionId,"
          "nPrice,sPixieList,sChildTypes,sUid) values(:id,:domain,:type,:name,:content,:parent,:path,'',:enabled,"
          ":region,:price,:pixies,:childTypes,'uid')",
          {{":id", id}, {":domain", domain}, {":type", type}, {":name", name}, {":content", content},
           {":parent", parent}, {":path", path}, {":enabled", enabled ? 1 : 0}, {":region", region},
           {":price", price}, {":pixies", pixies}, {":childTypes", childTypes}},
          done);
    });
    ASSERT_TRUE(result.ok) << result.error;
  }

  // The file's text with the export's own id (serial and date) as "EXPORT-ID".
  std::string exported(const std::string& name, const std::string& exportId) const {
    std::string text = FileSystem::readText(folders.infobase / name).value_or("<missing>");
    for (auto at = text.find(exportId); at != std::string::npos; at = text.find(exportId, at)) {
      text.replace(at, exportId.size(), "EXPORT-ID");
    }
    return text;
  }

  static std::filesystem::path golden(const char* name) {
    return std::filesystem::path(OSSEL_SOURCE_DIR) / "tests" / "workers" / "golden" / name;
  }
};

// The files are read by other installations and older builds: for the same rows they
// stay what the export has always written, byte for byte.
TEST_F(InfobaseExportFormatTest, TheExportFilesKeepTheirFormatByteForByte) {
  SettingsManager::getInstance().saveProperty(SettingsManager::KEY_XML_SERIAL, "ossel_golden-serial");
  const auto messages = run(Value::array({OsselWorker::EXPORT_FILES, false, true}));
  ASSERT_TRUE(messages.back()[1].is_string());
  const std::string xml = messages.back()[1].get<std::string>();
  const std::string marker = "<properties name=\"ossel\" id=\"";
  const auto start = xml.find(marker);
  ASSERT_NE(start, std::string::npos);
  const auto idStart = start + marker.size();
  const std::string exportId = xml.substr(idStart, xml.find('"', idStart) - idStart);
  RunLoop::current().runUntil([&] {
    return std::filesystem::exists(folders.infobase / "Ossel_Current.json") &&
           std::filesystem::exists(folders.infobase / "Ossel_Backup.xml");
  });
  const std::string expectedXml = FileSystem::readText(golden("export_format.xml")).value_or("<no golden file>");
  EXPECT_EQ(exported("Ossel_Current.xml", exportId), expectedXml);
  EXPECT_EQ(exported("Ossel_Backup.xml", exportId), expectedXml);
  EXPECT_EQ(exported("Ossel_Current.json", exportId),
            FileSystem::readText(golden("export_format.json")).value_or("<no golden file>"));
}

}  // namespace
}  // namespace ossel::startuptest
