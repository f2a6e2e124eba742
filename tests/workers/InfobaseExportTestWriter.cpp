/*
 * Feeds rows built in memory to InfobaseExportWriter::build and reads back the two texts it
 * returns, the XML and the JSON companion. The build tests start from sampleTree, and some replace
 * single fields to bring in control characters or an empty photo group. The XML goes through
 * pugixml or the strict test parser, so the checks see values as a reader gets them, while a few
 * searches look at the raw text for layout and left-out rows. The remaining tests call the helpers
 * for escaping, numbers and export ids directly.
 */
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include "StrictXml.h"
#include "support/UnitRecords.h"
#include "workers/InfobaseExportWriter.h"

namespace ossel {
namespace {

// The id is set by hand because companion keys join name and id, so "Car" with id 11 is expected
// as "Car11".
vODataObject unit(int id, int typeId, int domainId, int parentId, int region, const std::string& name) {
  vODataObject row = test::unitRecord(typeId, domainId, parentId, region, name);
  row.id = id;
  return row;
}

// Two slices; in slice 2 a tray (id 11) with a sub-tray (12) holding a snippet (13),
// a jot of its own (14), a photo group (15), and a tray under the sub-tray (16, a
// third level) with an item (17) that the export leaves out.
std::vector<vODataObject> sampleTree() {
  // The tests address these rows by position: index 2 is tray 11, 4 the snippet, 5 the jot and 6
  // the photo group. A new row belongs at the end, or those indexes shift.
  std::vector<vODataObject> rows = {unit(1, 4, 1, 0, 0, "Calendar"), unit(2, 4, 2, 0, 0, "Home")};
  auto tray = unit(11, 0, 2, 0, 0, "Car");
  *tray.childTypes = Value::array({0, 1, 3});
  rows.push_back(tray);
  // Its child types stay as unitRecord makes them. The tests expect no childTypes attribute for it
  // in the XML but an empty array in the companion.
  rows.push_back(unit(12, 0, 2, 11, 11, "Service"));
  auto snippet = unit(13, 2, 2, 12, 11, "Oil & \"filter\"");
  snippet.price = 12.5;
  rows.push_back(snippet);
  auto jot = unit(14, 1, 2, 11, 11, "Note");
  // Line breaks, a tab and both kinds of quote only survive a round trip when they are escaped
  // properly, which the XML test checks by comparing the whole content.
  jot.content = "line one\nline two\r\n\ttab <b> & 'quote' \"dq\" " + std::string(460, 'x');
  rows.push_back(jot);
  auto photos = unit(15, 3, 2, 11, 11, "Pix");
  photos.price = 7;
  photos.pixieObject = std::make_shared<PixieObject>();
  photos.pixieObject->smallThumbnailURL = {"file:///i/a_smallThumb.png", "file:///i/b_smallThumb.png"};
  photos.pixieObject->largeThumbnailURL = {"file:///i/a_largeThumb.png", "file:///i/b_largeThumb.png"};
  photos.pixieObject->maxPictureURL = {"file:///g/a.jpg", "file:///g/b.jpg"};
  rows.push_back(photos);
  rows.push_back(unit(16, 0, 2, 12, 11, "Third level"));
  rows.push_back(unit(17, 2, 2, 16, 11, "Under third level"));
  return rows;
}

TEST(InfobaseExportWriter, XmlReadsBackWithEveryFieldAndTheTreeOrder) {
  const auto rows = sampleTree();
  const auto exported = InfobaseExportWriter::build(rows, "ossel_abcWed", "ossel_abc");
  // A result of 0 from rfind with start position 0 means the text begins with this prefix.
  EXPECT_EQ(exported.xml.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ossel>\n  <properties ", 0), 0u);
  EXPECT_NE(exported.xml.back(), '\n');

  pugi::xml_document document;
  ASSERT_TRUE(document.load_string(exported.xml.c_str()));
  const auto root = document.child("ossel");
  EXPECT_STREQ(root.first_child().name(), "properties");
  EXPECT_STREQ(root.child("properties").attribute("serial").value(), "ossel_abc");
  EXPECT_STREQ(root.child("properties").attribute("id").value(), "ossel_abcWed");

  const auto home = root.find_child_by_attribute("domain", "id", "2");
  const auto tabs = home.child("tabs");
  EXPECT_STREQ(tabs.attribute("childTypes").value(), "[0,1,3]");
  EXPECT_STREQ(tabs.attribute("isSelected").value(), "false");
  // Sub-trays with their items first, then the tray's own items, in id order.
  std::vector<std::string> order;
  // Each entry is element name plus id. Snippet 13 is missing here because it sits inside the
  // sub-tray, not directly under the tray.
  for (const auto& child : tabs.children()) order.push_back(child.name() + std::string(child.attribute("id").value()));
  EXPECT_EQ(order, (std::vector<std::string>{"subtabs12", "tabchildren14", "tabchildren15"}));
  const auto subtabs = tabs.child("subtabs");
  // pugixml returns an empty handle for a missing attribute, and that converts to false.
  EXPECT_FALSE(subtabs.attribute("childTypes"));
  // Rows 13 and 16 both have parent 12, but only the snippet is written, as 16 would be a third
  // level.
  EXPECT_EQ(std::distance(subtabs.children().begin(), subtabs.children().end()), 1);

  const auto snippet = subtabs.child("subtabschildren");
  EXPECT_EQ(snippet.attribute("name").value(), rows[4].name);
  EXPECT_STREQ(snippet.attribute("price").value(), "12.5");
  EXPECT_STREQ(snippet.attribute("typeId").value(), "2");
  EXPECT_STREQ(snippet.attribute("parentId").value(), "12");
  // The region is the top-level tray 11, although the parent is sub-tray 12.
  EXPECT_STREQ(snippet.attribute("region").value(), "11");
  const auto jot = tabs.find_child_by_attribute("tabchildren", "id", "14");
  // A parser turns a raw line break or tab in an attribute into a space, so equality holds only if
  // they were written as character references.
  EXPECT_EQ(jot.attribute("content").value(), rows[5].content);
  EXPECT_STREQ(tabs.find_child_by_attribute("tabchildren", "id", "15").attribute("price").value(), "7");
  EXPECT_STREQ(jot.attribute("price").value(), "0");
  EXPECT_STREQ(jot.attribute("isEnabled").value(), "true");

  // The third level and everything below it stay out.
  EXPECT_EQ(exported.xml.find("Third level"), std::string::npos);
  // Needs its own search: this name has a small "t", so the search for "Third level" would not
  // find it.
  EXPECT_EQ(exported.xml.find("Under third level"), std::string::npos);
  // Picture lists live only in the companion.
  EXPECT_EQ(exported.xml.find("smallThumb"), std::string::npos);
  // The empty slice is a self-closing element.
  EXPECT_NE(exported.xml.find("\n  <domain name=\"Calendar\" id=\"1\" typeId=\"4\" domainId=\"1\" content=\"Calendar\" "
                              "parentId=\"0\" isEnabled=\"true\" path=\"\" region=\"0\" price=\"0\"/>\n"),
            std::string::npos);
}

TEST(InfobaseExportWriter, EscapesMarkupAndLineBreaksInAttributes) {
  std::string out;
  // The apostrophe and ">" stay as they are, which is enough for attribute values in double
  // quotes.
  InfobaseExportWriter::appendEscaped(out, "a&b<c>\"d'\n\r\t");
  EXPECT_EQ(out, "a&amp;b&lt;c>&quot;d'&#xA;&#xD;&#x9;");
}

// Characters that XML 1.0 forbids (control characters other than tab, line feed and
// carriage return; U+FFFE, U+FFFF; malformed UTF-8) are written as U+FFFD; allowed
// ones stay as they are.
TEST(InfobaseExportWriter, WritesForbiddenCharactersAsTheReplacementCharacter) {
  struct Case {
    std::string text;
    std::string written;
  };
  const std::string replacement = "\uFFFD";
  // A well-formed but forbidden character gives one replacement, so the three bytes of U+FFFE
  // become one. Malformed input gives one per bad byte here: the encoded surrogate becomes three,
  // and the "(" after a cut-off sequence is kept. The NUL case passes its length, since the
  // literal would otherwise end at the NUL.
  const std::vector<Case> cases = {
      {"bell\u0001tray", "bell" + replacement + "tray"},
      {"v\vtab\f\x1F", "v" + replacement + "tab" + replacement + replacement},
      {std::string("nul\0", 4), "nul" + replacement},
      {"\xEF\xBF\xBE\xEF\xBF\xBF", replacement + replacement},              // U+FFFE, U+FFFF
      {"bad \xFF\xC3(", "bad " + replacement + replacement + "("},            // not UTF-8
      {"\xED\xA0\x80", replacement + replacement + replacement},             // an encoded surrogate
      {"caf\u00e9 \u20ac \U0001F600 \x7F \u0085", "caf\u00e9 \u20ac \U0001F600 \x7F \u0085"},  // allowed
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    std::string out;
    InfobaseExportWriter::appendEscaped(out, c.text);
    EXPECT_EQ(out, c.written);
    // No case holds a character that is written as a reference, so both functions must give the
    // same text.
    EXPECT_EQ(InfobaseExportWriter::xmlText(c.text), c.written);
  }
}

// A strict XML 1.0 parser reads the whole export, and the companion is keyed by the
// names as the XML carries them.
TEST(InfobaseExportWriter, ExportsWithControlCharactersReadInAStrictParser) {
  auto rows = sampleTree();
  rows[2].name = "bell\u0001tray";
  rows[5].content = "first\vsecond\nthird";
  rows[6].pixieObject->maxPictureURL.push_back("file:///g/\xFF.jpg");
  // The export id gets a control character too, besides a name, a content and a picture address.
  const auto exported = InfobaseExportWriter::build(rows, "ossel_abc\u0002Wed", "ossel_abc");

  const auto document = test::StrictXml::read(exported.xml);
  ASSERT_EQ(document.error, "");
  const auto* tray = document.find("tabs", "id", "11");
  ASSERT_NE(tray, nullptr);
  EXPECT_EQ(tray->attributes.at("name"), "bell\uFFFDtray");
  const auto* jot = document.find("tabchildren", "id", "14");
  ASSERT_NE(jot, nullptr);
  EXPECT_EQ(jot->attributes.at("content"), "first\uFFFDsecond\nthird");
  const auto* properties = document.find("properties", "name", "ossel");
  ASSERT_NE(properties, nullptr);

  const Value companion = Value::parse(exported.companion);
  // The import pairs a companion with its XML by this id, so both must carry the same replaced
  // form.
  EXPECT_EQ(companion["id"], properties->attributes.at("id"));
  EXPECT_TRUE(companion["childTypes"].contains("bell\uFFFDtray11"));
  EXPECT_EQ(companion["pixieObject"]["Pix15"]["maxPictureURL"].back(), "file:///g/\uFFFD.jpg");
}

TEST(InfobaseExportWriter, CompanionCarriesIdChildTypesAndPictureLists) {
  const auto rows = sampleTree();
  const auto exported = InfobaseExportWriter::build(rows, "ossel_abcWed", "ossel_abc");
  // The first blank must be the one after "Oil". This relies on no earlier text in the companion,
  // such as the id or a tray name, containing a blank.
  EXPECT_EQ(exported.companion.find_first_of(" \n"), exported.companion.find("Oil &") + 3);  // blanks only in texts
  const Value companion = Value::parse(exported.companion);
  EXPECT_EQ(companion["id"], "ossel_abcWed");
  const Value& childTypes = companion["childTypes"];
  EXPECT_EQ(childTypes.size(), 5u);  // tray, sub-tray and three items; no slice
  EXPECT_EQ(childTypes["Car11"], Value::array({0, 1, 3}));
  EXPECT_EQ(childTypes["Service12"], Value::array());
  const Value& pictures = companion["pixieObject"];
  EXPECT_EQ(pictures.size(), 3u);  // items only
  // An item without pictures still has an entry, an empty object.
  EXPECT_EQ(pictures["Note14"], Value::object());
  const Value& group = pictures["Pix15"];
  EXPECT_EQ(group["maxPictureURL"], Value::array({"file:///g/a.jpg", "file:///g/b.jpg"}));
  EXPECT_EQ(group["smallThumbnailURL"].size(), 2u);
  EXPECT_EQ(group["details"]["id"], 15);
  EXPECT_EQ(group["details"]["parentName"], "");
  EXPECT_EQ(group["details"]["price"], 7.0);
  EXPECT_EQ(group["details"]["isSelected"], false);

  // A photo group whose lists are all empty keeps its lists but has no details.
  auto emptyGroup = rows;
  // Index 6 is photo group 15. It now has a picture object with empty lists, which differs from
  // having none.
  emptyGroup[6].pixieObject = std::make_shared<PixieObject>();
  const Value again = Value::parse(InfobaseExportWriter::build(emptyGroup, "x", "y").companion);
  EXPECT_TRUE(again["pixieObject"]["Pix15"].contains("maxPictureURL"));
  EXPECT_FALSE(again["pixieObject"]["Pix15"].contains("details"));
}

TEST(InfobaseExportWriter, NumbersInShortestRoundTripForm) {
  // The pairs around the limits matter most: 1e-6 is still written as a plain decimal and 1e-7
  // with an exponent, 1e20 in full digits and 1e21 with an exponent. JavaScript switches notation
  // at the same points.
  const std::vector<std::pair<double, std::string>> cases = {
      {0, "0"},         {7, "7"},       {12, "12"},       {12.5, "12.5"},         {-3.25, "-3.25"},
      {0.1, "0.1"},     {1e-6, "0.000001"}, {1e-7, "1e-7"}, {1e20, "100000000000000000000"},
      {1e21, "1e+21"}, {123456.789, "123456.789"}, {1.5e300, "1.5e+300"}};
  for (const auto& [value, text] : cases) EXPECT_EQ(InfobaseExportWriter::formatNumber(value), text) << value;
}

TEST(InfobaseExportWriter, ExportIdIsSerialFollowedByLocalDate) {
  const std::string id = InfobaseExportWriter::exportId("ossel_abc", 0);
  EXPECT_EQ(id.rfind("ossel_abc", 0), 0u);
  EXPECT_NE(id.find(" GMT"), std::string::npos);
  // Time 0 is still in 1969 in time zones west of Greenwich, so both years are accepted.
  EXPECT_TRUE(id.ends_with("1970") || id.ends_with("1969"));
  EXPECT_NE(InfobaseExportWriter::exportId("s", 0), InfobaseExportWriter::exportId("s", 1));
}

}  // namespace
}  // namespace ossel
