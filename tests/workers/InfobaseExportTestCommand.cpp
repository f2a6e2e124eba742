/*
 * Exports the user's data through the worker and checks the answer and the files written for it.
 * exportFiles sends one request and returns its answer: the first flag picks the master pair
 * instead of the current files, the second asks for the XML text as the answer. The tests then
 * parse the XML and JSON to see that names, contents and ids survive. As some files may land after
 * the answer, readWhenWritten pumps the run loop before reading, while readText takes what is
 * there.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <set>
#include <pugixml.hpp>

#include "StartUpTestHarness.h"
#include "StrictXml.h"
#include "platform/KeyValueStore.h"
#include "workers/WorkerInfobaseExport.h"

namespace ossel::startuptest {
namespace {

class InfobaseExportTest : public InThreadWorker {
 protected:
  // A request gives exactly one message. Its second value is the XML text when needData is set,
  // the text "NULL" for a master export without it, and a real null when writing fails.
  Value exportFiles(bool asDefault, bool needData) {
    const auto messages = run(Value::array({OsselWorker::EXPORT_FILES, asDefault, needData}));
    EXPECT_EQ(messages.size(), 1u);
    return messages.back()[1];
  }
  // An absent file reads as a fixed marker, so a comparison fails with a readable text.
  std::string readText(const std::string& name) const {
    return FileSystem::readText(folders.infobase / name).value_or("<missing>");
  }
  // The answer follows the file that carries it; the companion and the backup may
  // still be on their way, so a check of those waits for them to land.
  std::string readWhenWritten(const std::string& name) const {
    // The result of the wait is ignored: a file that never lands shows up as the marker from
    // readText.
    RunLoop::current().runUntil([&] { return std::filesystem::exists(folders.infobase / name); });
    return readText(name);
  }
};

TEST_F(InfobaseExportTest, PopupExportAnswersTheXmlOfTheCurrentFileWithItsBackupAndCompanion) {
  // A text of 492 characters with markup, quotes, line breaks and a tab. XML parsers turn raw line
  // breaks and tabs in an attribute into spaces, so the equality further down holds only if they
  // are written as character references.
  const std::string jot = "Milk & \"eggs\"\nbread\r\n\t" + std::string(470, 'x');
  const auto tray = insert(0, 2, 0, 0, "Groceries");
  insert(1, 2, tray, tray, jot);
  const std::string pictures =
      R"({"smallThumbnailURL":["file:///i/a_smallThumb.png","file:///i/b_smallThumb.png"],)"
      R"("largeThumbnailURL":["file:///i/a_largeThumb.png","file:///i/b_largeThumb.png"],)"
      R"("maxPictureURL":["file:///g/a.jpg","file:///g/b.jpg"]})";
  const auto photos = insert(3, 2, tray, tray, "Photos", pictures);

  const Value answer = exportFiles(false, true);
  ASSERT_TRUE(answer.is_string());
  EXPECT_EQ(answer, readText("Ossel_Current.xml"));
  EXPECT_EQ(answer, readWhenWritten("Ossel_Backup.xml"));
  EXPECT_FALSE(std::filesystem::exists(folders.infobase / "Ossel_Backup.json"));

  pugi::xml_document document;
  ASSERT_TRUE(document.load_string(answer.get<std::string>().c_str()));
  const auto root = document.child("ossel");
  EXPECT_EQ(std::distance(root.children("domain").begin(), root.children("domain").end()), 10);
  const auto settings = root.find_child_by_attribute("domain", "id", "5");
  EXPECT_EQ(std::distance(settings.children("tabs").begin(), settings.children("tabs").end()), 6);
  const auto groceries = root.find_child_by_attribute("domain", "id", "2").child("tabs");
  EXPECT_STREQ(groceries.attribute("name").value(), "Groceries");
  EXPECT_EQ(groceries.child("tabchildren").attribute("content").value(), jot);
  EXPECT_EQ(groceries.child("tabchildren").attribute("name").value(), jot);

  // The XML and its JSON companion are paired by one export id. Photo groups are keyed by name
  // plus row id, so two groups called Photos stay apart.
  const Value companion = Value::parse(readWhenWritten("Ossel_Current.json"));
  const std::string exportId = root.child("properties").attribute("id").value();
  EXPECT_EQ(companion["id"], exportId);
  const Value& group = companion["pixieObject"]["Photos" + std::to_string(photos)];
  EXPECT_EQ(group["maxPictureURL"], Value::array({"file:///g/a.jpg", "file:///g/b.jpg"}));
  EXPECT_EQ(group["details"]["id"], photos);

  // The serial is kept in the key-value store, and the export id starts with it; rfind from
  // position 0 is a prefix test.
  const auto serial = KeyValueStore(folder.path() / "osselV1.0.0").get("xmlserial");
  ASSERT_TRUE(serial.has_value());
  EXPECT_EQ(serial->get<std::string>().size(), 41u);
  EXPECT_STREQ(root.child("properties").attribute("serial").value(), serial->get<std::string>().c_str());
  EXPECT_EQ(exportId.rfind(serial->get<std::string>(), 0), 0u);
}

TEST_F(InfobaseExportTest, MasterExportAnswersNullTextAndReplacesTheMasterPairWhole) {
  const auto first = exportFiles(false, true);
  // Text already under the master name must be gone afterwards: if the export were appended, the
  // file would not start with the XML declaration.
  std::ofstream(folders.infobase / "Ossel_Master_01012025000000.xml") << "an older, longer export...";
  EXPECT_EQ(exportFiles(true, false), "NULL");
  const std::string master = readText("Ossel_Master_01012025000000.xml");
  EXPECT_EQ(master.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ossel>", 0), 0u);
  pugi::xml_document document;
  EXPECT_TRUE(document.load_string(master.c_str()));
  EXPECT_TRUE(std::filesystem::exists(folders.infobase / "Ossel_Master_01012025000000.json"));
  // The serial stays the one the first export made.
  pugi::xml_document current;
  current.load_string(first.get<std::string>().c_str());
  EXPECT_STREQ(document.child("ossel").child("properties").attribute("serial").value(),
               current.child("ossel").child("properties").attribute("serial").value());
  // Nothing but the export files is left behind.
  std::set<std::string> names;
  // The exact set also rules out temporary files and a JSON companion for the backup.
  for (const auto& file : std::filesystem::directory_iterator(folders.infobase)) names.insert(file.path().filename());
  EXPECT_EQ(names, (std::set<std::string>{"Ossel_Backup.xml", "Ossel_Current.json", "Ossel_Current.xml",
                                          "Ossel_Master_01012025000000.json", "Ossel_Master_01012025000000.xml"}));
}

// Names and texts pasted from other apps may hold control characters: the files are
// still well-formed XML 1.0 that a strict parser reads whole.
TEST_F(InfobaseExportTest, ControlCharactersStillGiveFilesThatAStrictParserReads) {
  // XML 1.0 cannot hold U+0001 or U+000B even as a character reference, so each becomes one
  // U+FFFD.
  const auto tray = insert(0, 2, 0, 0, "bell\u0001tray");
  const auto jot = insert(1, 2, tray, tray, "up\vdown");
  exportFiles(false, false);
  exportFiles(true, false);
  for (const char* file : {"Ossel_Current.xml", "Ossel_Backup.xml", "Ossel_Master_01012025000000.xml"}) {
    SCOPED_TRACE(file);
    const auto document = test::StrictXml::read(readText(file));
    ASSERT_EQ(document.error, "");
    const auto* written = document.find("tabs", "id", std::to_string(tray));
    ASSERT_NE(written, nullptr);
    EXPECT_EQ(written->attributes.at("name"), "bell\uFFFDtray");
    const auto* note = document.find("tabchildren", "id", std::to_string(jot));
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->attributes.at("content"), "up\uFFFDdown");
  }
  // The companion's keys use the cleaned name too, so both files agree.
  const Value companion = Value::parse(readText("Ossel_Current.json"));
  EXPECT_TRUE(companion["childTypes"].contains("up\uFFFDdown" + std::to_string(jot)));
}

// An export is a full copy of the user's data: only the user may read it, also
// where an older build left a file readable by everyone.
TEST_F(InfobaseExportTest, ExportFilesAreReadableByTheUserAlone) {
  std::ofstream(folders.infobase / "Ossel_Current.xml") << "old";
  std::filesystem::permissions(folders.infobase / "Ossel_Current.xml", std::filesystem::perms(0644));
  // With this mask a new file would normally get 0644, so 0600 can only come from the export
  // itself. The mask belongs to the whole process and is put back afterwards.
  const auto oldMask = ::umask(022);
  exportFiles(false, false);
  exportFiles(true, false);
  ::umask(oldMask);
  readWhenWritten("Ossel_Backup.xml");
  readWhenWritten("Ossel_Master_01012025000000.json");
  for (const char* name : {"Ossel_Current.xml", "Ossel_Current.json", "Ossel_Backup.xml",
                           "Ossel_Master_01012025000000.xml", "Ossel_Master_01012025000000.json"}) {
    SCOPED_TRACE(name);
    const auto mode = std::filesystem::status(folders.infobase / name).permissions();
    EXPECT_EQ(static_cast<unsigned>(mode) & 0777u, 0600u);
  }
}

// A NUL inside a text is written as U+FFFD, as the other characters XML cannot hold
// are, and the text after it stays.
TEST_F(InfobaseExportTest, ANulInANameKeepsTheTextAfterIt) {
  // The length is given because the constructor would otherwise stop at the NUL and yield just
  // "nul": 3 + 1 + 6 = 10 characters.
  const std::string nul("nul\0inside", 10);
  const auto tray = insert(0, 2, 0, 0, nul);
  const auto jot = insert(1, 2, tray, tray, std::string("before\0after", 12));
  const std::string xml = exportFiles(false, true).get<std::string>();
  const auto document = test::StrictXml::read(xml);
  ASSERT_EQ(document.error, "");
  const auto* written = document.find("tabs", "id", std::to_string(tray));
  ASSERT_NE(written, nullptr);
  EXPECT_EQ(written->attributes.at("name"), "nul\uFFFDinside");
  const auto* note = document.find("tabchildren", "id", std::to_string(jot));
  ASSERT_NE(note, nullptr);
  EXPECT_EQ(note->attributes.at("name"), "before\uFFFDafter");
  EXPECT_EQ(note->attributes.at("content"), "before\uFFFDafter");
  const Value companion = Value::parse(readWhenWritten("Ossel_Current.json"));
  EXPECT_TRUE(companion["childTypes"].contains("nul\uFFFDinside" + std::to_string(tray)));
}

// The export holds the rows as they are at its turn in the queue: a save sent before
// it is in the files, one sent after it is not, whenever each is written.
TEST_F(InfobaseExportTest, TheExportHoldsTheRowsOfItsTurnInTheQueue) {
  const auto tray = insert(0, 2, 0, 0, "First name");
  // The new tray is the last row, so the record read back here is the one that both renames send.
  vODataObject record = rows().back();
  ASSERT_EQ(record.id, tray);
  const auto rename = [&](const std::string& name) {
    record.name = name;
    worker.onMessage(Value::array({OsselWorker::DATA_QUERY, "requestUpdateUnit", MessageCodec::toByteArray(record.toValue())}));
  };
  const std::size_t from = channel.messages.size();
  // The three requests are sent without waiting in between, so their order of sending is all that
  // separates them.
  rename("Saved before");
  worker.onMessage(Value::array({OsselWorker::EXPORT_FILES, false, true}));
  rename("Saved after");
  std::optional<Value> exported;
  std::size_t saves = 0;
  // Looks only at messages from index from on and counts anew at each call, since a running count
  // would take the same answer twice. All three answers are awaited, whatever order they come in.
  ASSERT_TRUE(RunLoop::current().runUntil([&] {
    saves = 0;
    for (std::size_t i = from; i < channel.messages.size(); ++i) {
      if (channel.messages[i][0] == OsselWorker::EXPORT_FILES) exported = channel.messages[i][1];
      if (channel.messages[i][0] == OsselWorker::DATA_QUERY) ++saves;
    }
    return exported && saves == 2;
  }));
  const std::string xml = exported->get<std::string>();
  EXPECT_NE(xml.find("name=\"Saved before\""), std::string::npos);
  EXPECT_EQ(xml.find("Saved after"), std::string::npos);
  EXPECT_EQ(rows().back().name, "Saved after");
}

TEST_F(InfobaseExportTest, AnExportThatCannotBeWrittenAnswersNull) {
  // A regular file stands where a folder is needed, so the export folder cannot be created below
  // it.
  std::ofstream(folder.path() / "not-a-folder") << "x";
  store().setXmlSourcePath((folder.path() / "not-a-folder" / "ossel_data").string());
  EXPECT_TRUE(exportFiles(false, true).is_null());
}

}  // namespace
}  // namespace ossel::startuptest
