#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>

#include "StartUpTestHarness.h"
#include "configurations/EventConfig.h"
#include "configurations/ImportOutcome.h"
#include "utils/Utils.h"
#include "utils/XmlPullReader.h"
#include "workers/WorkerInfobaseExport.h"
#include "workers/ImportHelper.h"

namespace ossel::startuptest {
namespace {

// After the factory table: slice 2 renamed "Errands" with a tray "Car" that holds a
// sub-tray "Service" (a disabled priced snippet and a one-picture photo group) and
// a jot and a two-picture photo group of its own; in slice 3 a tray "Bike" with a
// priced snippet. Thumbnails lie in the images folder, pictures in a gallery folder.
class InfobaseImportTest : public InThreadWorker {
 protected:
  void SetUp() override {
    InThreadWorker::SetUp();
    std::filesystem::create_directories(gallery());
    execute("update mainApp set sName='Errands' where nId=2");
    const auto car = insert(0, 2, 0, 0, "Car");
    const auto service = insert(0, 2, car, car, "Service");
    insertItem(2, 2, service, car, "Oil", 12.5, false);
    insertItem(3, 2, service, car, "Service photos", 0, true, picturesOf({"p3"}));
    insertItem(1, 2, car, car, "Note\nwith \"quotes\" & <more>", 0, true);
    insertItem(3, 2, car, car, "Car photos", 0, true, picturesOf({"p1", "p2"}));
    const auto bike = insert(0, 3, 0, 0, "Bike");
    insertItem(2, 3, bike, bike, "Chain", 7, true);
    execute("update mainApp set sChildTypes='[0,1,3]' where nId=" + std::to_string(car));
  }

  std::filesystem::path gallery() const { return folder.path() / "gallery"; }

  void insertItem(int type, int domain, int parent, int region, const std::string& name, double price, bool enabled,
                  const std::string& pictures = "null") {
    const auto id = storetest::await<std::optional<std::int64_t>>([&](auto done) {
      store().addUnit({.domainId = domain, .name = name, .content = name + " (content)", .type = type,
                       .parentId = parent, .isEnabled = enabled, .region = region, .price = price,
                       .pixieList = pictures, .childTypes = ""},
                      done);
    });
    ASSERT_TRUE(id.has_value());
  }

  std::string picturesOf(const std::vector<std::string>& names) const {
    Value lists = {{"smallThumbnailURL", Value::array()}, {"largeThumbnailURL", Value::array()},
                   {"maxPictureURL", Value::array()}};
    for (const auto& name : names) {
      // The thumbnails are there, as the pictures' own are.
      for (const char* kind : {"_smallThumb.png", "_largeThumb.png"}) std::ofstream(folders.images / (name + kind)) << "png";
      lists["smallThumbnailURL"].push_back(FileSystem::pathToUrl(folders.images / (name + "_smallThumb.png")));
      lists["largeThumbnailURL"].push_back(FileSystem::pathToUrl(folders.images / (name + "_largeThumb.png")));
      lists["maxPictureURL"].push_back(FileSystem::pathToUrl(gallery() / (name + ".jpg")));
    }
    return lists.dump();
  }

  void exportFiles(bool asDefault) {
    const auto messages = run(Value::array({OsselWorker::EXPORT_FILES, asDefault, false}));
    ASSERT_EQ(messages.back()[1], "NULL");
  }

  std::filesystem::path infobaseFile(const std::string& name) const { return folders.infobase / name; }
  std::filesystem::path masterFile(const char* extension) const {
    return infobaseFile(std::string("Ossel_Master_01012025000000") + extension);
  }

  std::vector<Value> importFile(const std::filesystem::path& file) {
    return importUrl(FileSystem::pathToUrl(file));
  }
  std::vector<Value> importUrl(const std::string& url) {
    return dataQuery(EventConfig::DATA_IMPORT, MessageCodec::toUtfByteArray(url));
  }

  // The final reply: [dataQuery, slices or null, outcome code, message].
  static const Value& replyOf(const std::vector<Value>& messages) { return messages.back(); }
  static std::optional<storetest::UnitList> slicesOf(const Value& reply) {
    const auto list = MessageCodec::fromByteArray(reply[1]);
    if (!list || !list->is_array()) return std::nullopt;
    storetest::UnitList slices;
    for (const auto& record : *list) slices.push_back(vODataObject::fromValue(record));
    return slices;
  }

  void writeText(const std::filesystem::path& file, const std::string& text) const { std::ofstream(file) << text; }
  std::string readText(const std::filesystem::path& file) const { return FileSystem::readText(file).value_or(""); }

  // This installation's serial, made as the first export makes it.
  static std::string serial() { return WorkerInfobaseExport::infobaseSerial(); }

  // A small Infobase of this installation; body goes inside the root after properties.
  std::string infobase(const std::string& body, const std::string& doctype = "") {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + doctype +
           "<ossel><properties name=\"ossel\" id=\"x\" serial=\"" + serial() + "\"/>" + body + "</ossel>";
  }

  // The rows of the Settings domain and the slices: what no import may change but
  // the slices' names, contents and regions.
  storetest::UnitList settingsRows() {
    storetest::UnitList kept;
    for (const auto& row : rows()) {
      if (row.domainId == 5) kept.push_back(row);
    }
    return kept;
  }

  void refuse(const std::string& when) {
    ASSERT_TRUE(execute("CREATE TRIGGER refuse " + when + " BEGIN SELECT RAISE(ABORT, 'refused'); END;").ok);
  }
};

// Every row as its value text, so that a difference reads plainly.
std::vector<std::string> textsOf(const storetest::UnitList& rows) {
  std::vector<std::string> texts;
  for (const auto& row : rows) texts.push_back(row.toValue().dump());
  return texts;
}

// The user's tree without row ids: every tray, sub-tray and item as its domain, type,
// path of names, content, price, enabled flag and picture lists.
std::multiset<std::string> treeOf(const storetest::UnitList& rows) {
  std::map<std::int32_t, const vODataObject*> byId;
  for (const auto& row : rows) byId[row.id] = &row;
  std::multiset<std::string> tree;
  for (const auto& row : rows) {
    if (row.domainId == 5 || row.typeId == 4) continue;
    std::string path = row.name;
    for (auto parent = byId.find(row.parentId); parent != byId.end(); parent = byId.find(parent->second->parentId)) {
      path = parent->second->name + "/" + path;
    }
    tree.insert(std::to_string(row.domainId) + "|" + std::to_string(row.typeId) + "|" + path + "|" + row.content +
                "|" + std::to_string(row.price) + "|" + (row.isEnabled ? "on" : "off") + "|" +
                (row.pixieObject ? row.pixieObject->toValue().dump() : "none"));
  }
  return tree;
}

// Sub-trays and items carry the top-level tray's id as region; a sub-tray's items
// have the sub-tray as parent.
void expectRegionsOfTheirTrays(const storetest::UnitList& rows) {
  std::map<std::int32_t, vODataObject> byId;
  for (const auto& row : rows) byId[row.id] = row;
  for (const auto& row : rows) {
    if (row.domainId == 5 || row.typeId == 4 || row.parentId == 0) continue;
    const auto& parent = byId.at(row.parentId);
    const std::int32_t top = parent.parentId == 0 ? parent.id : parent.parentId;
    EXPECT_EQ(row.region, top) << row.name;
    EXPECT_EQ(row.domainId, parent.domainId) << row.name;
  }
}

std::vector<std::string> sliceNames(const storetest::UnitList& slices) {
  std::vector<std::string> names;
  for (const auto& slice : slices) names.push_back(slice.name);
  return names;
}

const std::vector<std::string> FULL_PROGRESS = {"Grabbing source...", "Normalizing now...", "Updating Domains...",
                                                "Updating Tabs...", "Updating Sub Tabs...",
                                                "Updating Snippets, Jots, and Pixies...", "Updating types..."};

TEST_F(InfobaseImportTest, TheCurrentExportComesBackUnderNewIdsAndTheSettingsStayAsTheyWere) {
  exportFiles(false);
  const auto exportedTree = treeOf(rows());
  const auto settings = settingsRows();
  std::vector<std::string> exportedSlices;
  for (const auto& row : rows()) {
    if (row.typeId == 4) exportedSlices.push_back(row.name);
  }
  // The user goes on: a rename, a deletion, a new tray, a renamed slice.
  execute("update mainApp set sName='Van' where sName='Car'");
  execute("delete from mainApp where sName='Chain'");
  insert(0, 7, 0, 0, "Trip");
  execute("update mainApp set sName='Elsewhere' where nId=3");
  const auto oldIds = rows();

  const auto messages = importFile(infobaseFile("Ossel_Current.xml"));
  EXPECT_EQ(progressTexts(messages), FULL_PROGRESS);
  const Value& reply = replyOf(messages);
  EXPECT_EQ(reply[2], ImportOutcome::IMPORTED);
  const auto slices = slicesOf(reply);
  ASSERT_TRUE(slices.has_value());
  ASSERT_EQ(slices->size(), 10u);
  for (std::size_t i = 0; i < slices->size(); ++i) EXPECT_EQ((*slices)[i].id, static_cast<std::int32_t>(i + 1));
  EXPECT_EQ(sliceNames(*slices), exportedSlices);

  const auto imported = rows();
  EXPECT_EQ(treeOf(imported), exportedTree);
  expectRegionsOfTheirTrays(imported);
  EXPECT_EQ(textsOf(settingsRows()), textsOf(settings));
  // Every user row is new: no old id of a tray or item survives.
  std::set<std::int32_t> before;
  for (const auto& row : oldIds) {
    if (row.domainId != 5 && row.typeId != 4) before.insert(row.id);
  }
  for (const auto& row : imported) {
    if (row.domainId != 5 && row.typeId != 4) {
      EXPECT_FALSE(before.count(row.id)) << row.name;
    }
  }
  // The child types are recomputed from the imported rows.
  for (const auto& row : imported) {
    if (row.name == "Car") {
      EXPECT_EQ(*row.childTypes, Value::array({0, 1, 3}));
    } else if (row.name == "Service") {
      EXPECT_EQ(*row.childTypes, Value::array({2, 3}));
    }
  }
}

TEST_F(InfobaseImportTest, EachExportFindsTheCompanionOfItsOwnExport) {
  exportFiles(true);  // the master pair
  const auto masterTree = treeOf(rows());
  // A later current export whose companion differs from the master's.
  execute("update mainApp set sPixieList='" + picturesOf({"p9"}) + "' where sName='Car photos'");
  exportFiles(false);
  const auto currentTree = treeOf(rows());
  ASSERT_NE(masterTree, currentTree);

  auto messages = importFile(masterFile(".xml"));
  EXPECT_EQ(replyOf(messages)[2], ImportOutcome::IMPORTED);
  EXPECT_EQ(treeOf(rows()), masterTree);

  // The backup has no companion of its own; the current one is of the same export.
  messages = importFile(infobaseFile("Ossel_Backup.xml"));
  EXPECT_EQ(replyOf(messages)[2], ImportOutcome::IMPORTED);
  EXPECT_EQ(treeOf(rows()), currentTree);

  // Without the master's companion the tree comes back without its pictures, and
  // the reply says so. (Two exports in one second share their id, so the current
  // companion is made another export's here.)
  std::filesystem::remove(masterFile(".json"));
  Value current = Value::parse(readText(infobaseFile("Ossel_Current.json")));
  current["id"] = "another export";
  writeText(infobaseFile("Ossel_Current.json"), current.dump());
  messages = importFile(masterFile(".xml"));
  const Value& reply = replyOf(messages);
  EXPECT_EQ(reply[2], ImportOutcome::IMPORTED_WITHOUT_PICTURES);
  EXPECT_FALSE(reply[3].get<std::string>().empty());
  EXPECT_TRUE(slicesOf(reply).has_value());
  std::size_t photoGroups = 0;
  for (const auto& row : rows()) {
    if (row.typeId != 3 || row.domainId == 5) continue;
    ++photoGroups;
    EXPECT_EQ(row.pixieObject, nullptr) << row.name;
  }
  EXPECT_EQ(photoGroups, 2u);
}

TEST_F(InfobaseImportTest, AFileOfAnotherInstallationChangesNothing) {
  exportFiles(false);
  std::string text = readText(infobaseFile("Ossel_Current.xml"));
  const std::string mine = "serial=\"" + serial() + "\"";
  ASSERT_NE(text.find(mine), std::string::npos);
  text.replace(text.find(mine), mine.size(), "serial=\"ossel_" + Utils::createUniqueId() + "\"");
  writeText(infobaseFile("Foreign.xml"), text);
  const auto before = rows();

  const auto messages = importFile(infobaseFile("Foreign.xml"));
  EXPECT_EQ(progressTexts(messages), (std::vector<std::string>{"Grabbing source...", "Normalizing now..."}));
  EXPECT_TRUE(replyOf(messages)[1].is_null());
  EXPECT_EQ(replyOf(messages)[2], ImportOutcome::OTHER_INSTALLATION);
  EXPECT_EQ(textsOf(rows()), textsOf(before));
}

// A statement that fails after the wipe (a slice update, an insert, the child-type
// recount) takes the whole import back: every row is as it was.
TEST_F(InfobaseImportTest, AFailureAfterTheWipeLeavesEveryRowAsItWas) {
  exportFiles(false);
  execute("update mainApp set sName='Van' where sName='Car'");
  const auto before = rows();
  const std::vector<std::string> failures = {
      "BEFORE UPDATE ON mainApp WHEN NEW.nId=3",
      "BEFORE INSERT ON mainApp WHEN NEW.sName='Service'",
      "BEFORE INSERT ON mainApp WHEN NEW.sName='Chain'",
      "BEFORE INSERT ON mainApp WHEN NEW.sName='Bike'",
  };
  for (const auto& when : failures) {
    SCOPED_TRACE(when);
    refuse(when);
    const auto messages = importFile(infobaseFile("Ossel_Current.xml"));
    EXPECT_TRUE(replyOf(messages)[1].is_null());
    EXPECT_EQ(replyOf(messages)[2], ImportOutcome::STORE_FAILED);
    EXPECT_EQ(textsOf(rows()), textsOf(before));
    ASSERT_TRUE(execute("DROP TRIGGER refuse").ok);
  }
  // And then the same file imports.
  EXPECT_EQ(replyOf(importFile(infobaseFile("Ossel_Current.xml")))[2], ImportOutcome::IMPORTED);
}

TEST_F(InfobaseImportTest, RequestsSentDuringAnImportWaitAndASecondImportIsRefused) {
  exportFiles(false);
  execute("update mainApp set sName='Van' where sName='Car'");
  const auto payload = MessageCodec::toUtfByteArray(FileSystem::pathToUrl(infobaseFile("Ossel_Current.xml")));
  const std::size_t from = channel.messages.size();
  worker.onMessage(Value::array({OsselWorker::DATA_QUERY, EventConfig::DATA_IMPORT, payload}));
  worker.onMessage(Value::array({OsselWorker::DATA_QUERY, EventConfig::DATA_IMPORT, payload}));
  // Once the wipe has run, a row read must wait for the whole import.
  ASSERT_TRUE(RunLoop::current().runUntil([&] {
    for (std::size_t i = from; i < channel.messages.size(); ++i) {
      if (channel.messages[i][0] == ReplySequencer::PROGRESS_MARKER && channel.messages[i][2] == "Updating Domains...") {
        return true;
      }
    }
    return false;
  }));
  worker.onMessage(Value::array({OsselWorker::DATA_QUERY, "allData"}));
  std::vector<Value> replies;
  ASSERT_TRUE(RunLoop::current().runUntil([&] {
    replies.clear();
    for (std::size_t i = from; i < channel.messages.size(); ++i) {
      if (channel.messages[i][0] == OsselWorker::DATA_QUERY) replies.push_back(channel.messages[i]);
    }
    return replies.size() == 3;
  }));
  EXPECT_EQ(replies[0][2], ImportOutcome::IMPORTED);
  EXPECT_TRUE(replies[1][1].is_null());
  EXPECT_EQ(replies[1][2], ImportOutcome::BUSY);
  // The row read queued behind the import and saw all of it.
  const auto all = MessageCodec::fromByteArray(replies[2][1]);
  ASSERT_TRUE(all.has_value());
  std::set<std::string> names;
  for (const auto& row : *all) names.insert(row["name"].get<std::string>());
  EXPECT_TRUE(names.count("Car"));
  EXPECT_FALSE(names.count("Van"));
  EXPECT_EQ(all->size(), rows().size());
}

TEST_F(InfobaseImportTest, ADomainElementWritesOnlyItsOwnSliceAndAsASlice) {
  const auto settings = settingsRows();
  writeText(infobaseFile("Rewritten.xml"),
            infobase(R"(<domain name="Hacked" id="5" typeId="0" domainId="5"><tabs name="In settings" id="9" )"
                     R"(typeId="0" domainId="5" isEnabled="true" region="0" childTypes="[]"/></domain>)"
                     R"(<domain name="Renamed" id="5" typeId="0" domainId="2" region="0"/>)"
                     R"(<domain name="Beyond" id="11" typeId="4" domainId="11"/>)"
                     R"(<domain name="Nothing" id="0" typeId="4" domainId="0"/>)"));
  const auto messages = importFile(infobaseFile("Rewritten.xml"));
  // Domains without trays go from the slices straight to the child types.
  EXPECT_EQ(progressTexts(messages), (std::vector<std::string>{"Grabbing source...", "Normalizing now...",
                                                                "Updating Domains...", "Updating types..."}));
  // Without photo groups no companion is missed.
  EXPECT_EQ(replyOf(messages)[2], ImportOutcome::IMPORTED);
  const auto slices = slicesOf(replyOf(messages));
  ASSERT_TRUE(slices.has_value());
  ASSERT_EQ(slices->size(), 10u);
  EXPECT_EQ((*slices)[1].name, "Renamed");
  EXPECT_EQ((*slices)[1].typeId, 4);
  EXPECT_EQ(textsOf(settingsRows()), textsOf(settings));
  // Every user tray and item is gone; the slices stay ten.
  for (const auto& row : rows()) EXPECT_TRUE(row.domainId == 5 || row.typeId == 4) << row.name;
}

// Names, texts and prices that read like SQL are stored as the text they are: no
// statement is built from the file, so nothing in it can change what a statement does.
TEST_F(InfobaseImportTest, SqlLikeTextInTheFileIsStoredLiterallyAndEveryTableStays) {
  const std::string drop = "x'); DROP TABLE mainApp; --";
  const std::string update = "'; UPDATE mainApp SET sName='pwned' WHERE 1=1; --";
  const std::string wildcards = "50% off_now \\ back\\slash \\' \\%";
  const std::string quotes = "He said \"it's\" '' \"\"";
  const auto attribute = [](std::string text) {
    for (std::size_t at = text.find('"'); at != std::string::npos; at = text.find('"', at + 6)) {
      text.replace(at, 1, "&quot;");
    }
    return text;
  };
  const auto unit = [&](const char* element, int type, const std::string& name, const std::string& content,
                        const std::string& price, const std::string& rest = "") {
    return std::string("<") + element + " name=\"" + attribute(name) + "\" id=\"1 OR 1=1\" typeId=\"" +
           std::to_string(type) + "\" domainId=\"2\" content=\"" + attribute(content) +
           "\" isEnabled=\"true\" region=\"0\" price=\"" + attribute(price) + "\"" + rest;
  };
  writeText(infobaseFile("Injected.xml"),
            infobase("<domain name=\"" + attribute(drop) + "\" id=\"2\" typeId=\"4\" domainId=\"2\" content=\"" +
                     attribute(update) + "\" region=\"0\">" +
                     unit("tabs", 0, wildcards, drop, "0", " childTypes=\"[1,2]\">") +
                     unit("subtabs", 0, "%", "_", "0", ">") + unit("subtabschildren", 2, "_", "%", drop, "/>") +
                     "</subtabs>" + unit("tabchildren", 2, drop, quotes, "12.5'); DROP TABLE mainApp; --", "/>") +
                     unit("tabchildren", 1, update, wildcards, "0", "/>") + "</tabs></domain>"));
  const auto settings = settingsRows();

  const auto messages = importFile(infobaseFile("Injected.xml"));
  ASSERT_EQ(replyOf(messages)[2], ImportOutcome::IMPORTED) << replyOf(messages)[3];

  const auto tables = execute("select name from sqlite_master where type='table' order by name");
  ASSERT_TRUE(tables.ok) << tables.error;
  std::set<std::string> names;
  for (const auto& table : tables.rows) names.insert(table["name"].get<std::string>());
  for (const char* table : {"mainApp", "userAccount", "userProfile"}) EXPECT_TRUE(names.count(table)) << table;

  const auto slices = slicesOf(replyOf(messages));
  ASSERT_TRUE(slices.has_value());
  ASSERT_EQ(slices->size(), 10u);
  EXPECT_EQ((*slices)[1].name, drop);
  EXPECT_EQ((*slices)[1].content, update);
  EXPECT_EQ((*slices)[0].name, "Calendar");
  EXPECT_EQ(textsOf(settingsRows()), textsOf(settings));
  // Each row exactly as the file holds it; a price keeps only its leading number.
  EXPECT_EQ(treeOf(rows()),
            (std::multiset<std::string>{
                "2|0|" + wildcards + "|" + drop + "|0.000000|on|none",
                "2|0|" + wildcards + "/%|_|0.000000|on|none",
                "2|2|" + wildcards + "/%/_|%|0.000000|on|none",
                "2|2|" + wildcards + "/" + drop + "|" + quotes + "|12.500000|on|none",
                "2|1|" + wildcards + "/" + update + "|" + wildcards + "|0.000000|on|none",
            }));
  for (const auto& row : rows()) EXPECT_NE(row.name, "pwned");
}

TEST_F(InfobaseImportTest, FilesThatAreNoInfobaseOfOursAreRefusedWithoutAChange) {
  const std::string secretText = "the secret of the file system";
  const auto secret = folder.path() / "secret.txt";
  writeText(secret, secretText);
  const std::string deep = std::string("<tabs><subtabs><subtabschildren><x><y/></x></subtabschildren></subtabs></tabs>");
  std::string laughs = "<!DOCTYPE ossel [<!ENTITY a \"haha\">";
  for (char level = 'b'; level <= 'j'; ++level) {
    std::string tenOfTheLast;
    for (int i = 0; i < 10; ++i) tenOfTheLast += std::string("&") + static_cast<char>(level - 1) + ";";
    laughs += std::string("<!ENTITY ") + level + " \"" + tenOfTheLast + "\">";
  }
  laughs += "]>";
  struct Case {
    const char* name;
    std::string file;   // written into the Infobase folder when not empty
    std::string url;    // imported instead of the file when not empty
    const char* code;
  };
  const std::vector<Case> cases = {
      {"external entity",
       infobase("<domain name=\"&x;\" id=\"2\" domainId=\"2\"/>",
                "<!DOCTYPE ossel [<!ENTITY x SYSTEM \"" + FileSystem::pathToUrl(secret) + "\">]>"),
       "", ImportOutcome::NOT_INFOBASE},
      {"entity expansion", infobase("<domain name=\"&j;\" id=\"2\" domainId=\"2\"/>", laughs), "",
       ImportOutcome::NOT_INFOBASE},
      {"nested too deep", infobase("<domain id=\"2\" domainId=\"2\">" + deep + "</domain>"), "",
       ImportOutcome::NOT_INFOBASE},
      {"not well formed", infobase("<domain id=\"2\" domainId=\"2\">"), "", ImportOutcome::NOT_INFOBASE},
      {"no slice to import", infobase("<domain id=\"5\" domainId=\"5\"/>"), "", ImportOutcome::NOTHING_TO_IMPORT},
      {"missing file", "", FileSystem::pathToUrl(infobaseFile("Missing.xml")), ImportOutcome::UNREADABLE},
      {"web address", "", "http://127.0.0.1:9/Ossel_Current.xml", ImportOutcome::UNREADABLE},
      {"a folder", "", FileSystem::pathToUrl(folders.infobase), ImportOutcome::UNREADABLE},
  };
  const auto before = rows();
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    if (!test.file.empty()) writeText(infobaseFile("Refused.xml"), test.file);
    const auto messages = test.url.empty() ? importFile(infobaseFile("Refused.xml")) : importUrl(test.url);
    const Value& reply = replyOf(messages);
    EXPECT_TRUE(reply[1].is_null());
    EXPECT_EQ(reply[2], test.code);
    EXPECT_FALSE(reply[3].get<std::string>().empty());
    EXPECT_EQ(reply.dump().find(secretText), std::string::npos);
    EXPECT_EQ(textsOf(rows()), textsOf(before));
  }
  // A file larger than any Infobase is refused before it is read.
  std::ofstream(infobaseFile("Huge.xml")) << infobase("");
  std::filesystem::resize_file(infobaseFile("Huge.xml"), XmlPullReader::MAX_BYTES + 1);
  const auto huge = importFile(infobaseFile("Huge.xml"));
  EXPECT_EQ(replyOf(huge)[2], ImportOutcome::TOO_LARGE);
  EXPECT_EQ(progressTexts(huge), (std::vector<std::string>{"Grabbing source..."}));
  EXPECT_EQ(textsOf(rows()), textsOf(before));
}

// Every export the app writes imports, however large: here one of over 100 MB (a
// thousand jots whose long texts the export writes as references).
TEST_F(InfobaseImportTest, AnExportOfOverAHundredMegabytesImports) {
  const auto tray = insert(0, 4, 0, 0, "Archive");
  std::string text;
  for (int i = 0; i < 4500; ++i) text += "&\"<\n&";
  std::vector<WorkerDataManager::NewUnit> jots(1000, {.domainId = 4, .name = "Long note", .content = text, .type = 1,
                                                       .parentId = tray, .isEnabled = true, .region = tray,
                                                       .pixieList = "null"});
  ASSERT_TRUE(storetest::await<bool>([&](auto done) { store().addUnits(jots, done); }));
  exportFiles(false);
  ASSERT_GT(FileSystem::size(infobaseFile("Ossel_Current.xml")).value_or(0), std::uintmax_t{100} << 20);

  const auto messages = importFile(infobaseFile("Ossel_Current.xml"));
  ASSERT_EQ(replyOf(messages)[2], ImportOutcome::IMPORTED) << replyOf(messages)[3];
  std::size_t notes = 0;
  for (const auto& row : rows()) {
    if (row.name != "Long note") continue;
    ++notes;
    EXPECT_EQ(row.content, text);
    EXPECT_EQ(row.domainId, 4);
  }
  EXPECT_EQ(notes, 1000u);
}

TEST_F(InfobaseImportTest, OnlyFilePicturesWithThumbnailsInTheImagesFolderAreKept) {
  const auto inImages = [&](const char* name) { return FileSystem::pathToUrl(folders.images / name); };
  const Value lists = {
      {"smallThumbnailURL",
       {inImages("a_s.png"), inImages("b_s.png"), FileSystem::pathToUrl(folder.path() / "c_s.png"),
        inImages("../d_s.png"), "dummy", inImages("f_s.png")}},
      {"largeThumbnailURL",
       {inImages("a_l.png"), inImages("b_l.png"), inImages("c_l.png"), inImages("d_l.png"), "dummy",
        "http://example.com/f_l.png"}},
      {"maxPictureURL",
       {"file:///g/a.jpg", "http://example.com/b.jpg", "file:///g/c.jpg", "file:///g/d.jpg", "dummy",
        "file:///g/f.jpg"}}};
  const Value kept = ImportHelper::keptPictures(lists, folders.images);
  EXPECT_EQ(kept, (Value{{"smallThumbnailURL", {inImages("a_s.png")}},
                         {"largeThumbnailURL", {inImages("a_l.png")}},
                         {"maxPictureURL", {"file:///g/a.jpg"}}}));
  // Lists of different lengths keep only whole pictures.
  const Value ragged = {{"smallThumbnailURL", {inImages("a_s.png"), inImages("b_s.png")}},
                        {"largeThumbnailURL", {inImages("a_l.png")}},
                        {"maxPictureURL", {"file:///g/a.jpg", "file:///g/b.jpg"}}};
  EXPECT_EQ(ImportHelper::keptPictures(ragged, folders.images)["maxPictureURL"], Value::array({"file:///g/a.jpg"}));
}

}  // namespace
}  // namespace ossel::startuptest
