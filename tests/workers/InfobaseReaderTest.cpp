/*
 * Feeds small XML exports, some with a JSON companion, to OsselUtils::parseXMLWithUser and checks
 * the flat lists that come back. The lists are addressed by position: 0 domains, 1 tabs, 2
 * subtabs, 3 children. A child record points to its tray or sub-tray through tabParentUID, which
 * equals the parent's tempUID. Most tests build their text with infobase(), parse it with read()
 * and compare records; pictures come in through the companion, whose id has to equal the one in
 * the document's properties element. Nothing is stored between tests.
 */
#include <gtest/gtest.h>

#include <set>

#include "configurations/InfobaseCompanion.h"
#include "configurations/OsselUtils.h"

namespace ossel {
namespace {

using Lists = std::vector<ImportList>;

// A document of the export's shape; body goes inside the root after properties.
std::string infobase(const std::string& body, const std::string& exportId = "E1") {
  // The id written here is what the companion's "id" is compared with. The default E1 pairs with
  // the companions below, and passing E2 makes the same items belong to another export.
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ossel><properties name=\"ossel\" id=\"" + exportId +
         "\" serial=\"S\"/>" + body + "</ossel>";
}

// Parses the text and hands back its lists. A refused document is recorded as a failure with the
// refusal text and yields an empty Lists instead of throwing.
Lists read(const std::string& text, const nlohmann::json* companion = nullptr) {
  std::optional<InfobaseCompanion> read;
  if (companion != nullptr) {
    // The companion goes through its text form, so readText is exercised with the lookup. The
    // local optional hides the function's name from here on, and it must outlive the parse below,
    // which gets a pointer into it.
    read = InfobaseCompanion::readText(companion->dump());
    EXPECT_TRUE(read.has_value());
  }
  std::string refusal;
  const auto lists = OsselUtils::parseXMLWithUser(text, read ? &*read : nullptr, &refusal);
  EXPECT_TRUE(lists.has_value()) << refusal;
  return lists.value_or(Lists{});
}

std::vector<std::string> namesOf(const ImportList& list) {
  std::vector<std::string> names;
  for (const auto& record : list.list) names.push_back(record.name);
  return names;
}

// Each oddity here is checked below: Car's domainId 9 disagrees with its slice's 2, Service has no
// childTypes of its own, Stray hangs directly under the slice, and Travel has no trays.
const char* const TREE = R"(
  <domain name="Errands" id="2" typeId="4" domainId="2" content="c" region="7">
    <tabs name="Car" id="20" domainId="9" isEnabled="true" region="0" childTypes="[0,2]">
      <subtabs name="Service" id="21" isEnabled="false">
        <subtabschildren name="Oil" id="22" typeId="2" price="12.5" isEnabled="true"/>
        <subtabschildren name="Filter" id="23" typeId="2" isEnabled="false"/>
      </subtabs>
      <subtabs name="Tyres" id="24" isEnabled="true"/>
      <tabchildren name="Note" id="25" typeId="1" content="line&#xA;two &amp; &quot;three&quot;" isEnabled="true"/>
    </tabs>
    <tabs name="Shop" id="30" childTypes="[]">
      <tabchildren name="Milk" id="31" typeId="2" price="7"/>
    </tabs>
    <tabchildren name="Stray" id="40" typeId="2"/>
  </domain>
  <domain name="Travel" id="7" domainId="7"/>)";

TEST(InfobaseReaderTest, ReadsTheTreeInOrderAndLinksChildrenByTemporaryIds) {
  const Lists lists = read(infobase(TREE));
  ASSERT_EQ(lists.size(), 4u);
  EXPECT_EQ(lists[0].name, "domains");
  EXPECT_EQ(lists[1].name, "tabs");
  EXPECT_EQ(lists[2].name, "subtabs");
  EXPECT_EQ(lists[3].name, "children");
  EXPECT_EQ(namesOf(lists[0]), (std::vector<std::string>{"Errands", "Travel"}));
  EXPECT_EQ(namesOf(lists[1]), (std::vector<std::string>{"Car", "Shop"}));
  EXPECT_EQ(namesOf(lists[2]), (std::vector<std::string>{"Service", "Tyres"}));
  // Sub-trays' items first, then the tray's own, tray by tray; "Stray" sits in no tray.
  EXPECT_EQ(namesOf(lists[3]), (std::vector<std::string>{"Oil", "Filter", "Note", "Milk"}));

  const auto& domain = lists[0].list[0];
  EXPECT_EQ(domain.domainId, 2);
  EXPECT_EQ(domain.id, 2);
  EXPECT_EQ(domain.region, 7);
  // Errands has no isEnabled attribute and still reads as enabled. An item without the attribute
  // reads as disabled, as the last case of the attribute test shows.
  EXPECT_TRUE(domain.isEnabled);
  EXPECT_EQ(domain.content, "c");

  const auto& car = lists[1].list[0];
  const auto& service = lists[2].list[0];
  EXPECT_EQ(car.domainId, 2);  // the enclosing domain's, not its own attribute
  EXPECT_EQ(car.typeId, 0);
  EXPECT_EQ(car.childTypes, (std::vector<std::int32_t>{0, 2}));
  // Service carries no childTypes attribute, so [0,2] can only have come from Car, the tray around
  // it.
  EXPECT_EQ(service.childTypes, car.childTypes);
  EXPECT_EQ(service.tabParentUID, car.tempUID);
  EXPECT_FALSE(service.isEnabled);
  // By position in the children list, 0 is Oil in Service, 2 is Note directly in Car, and 3 is
  // Milk in Shop.
  EXPECT_EQ(lists[3].list[0].tabParentUID, service.tempUID);
  EXPECT_EQ(lists[3].list[2].tabParentUID, car.tempUID);
  EXPECT_EQ(lists[3].list[3].tabParentUID, lists[1].list[1].tempUID);
  // The line break is written as a character reference because XML turns a raw line break inside
  // an attribute into a space.
  EXPECT_EQ(lists[3].list[2].content, "line\ntwo & \"three\"");
  EXPECT_EQ(lists[3].list[0].price, 12.5);
  EXPECT_TRUE(lists[3].list[2].childTypes.empty());

  // Links rest on these ids, so two trays sharing one would mix up their children. Two tabs and
  // two subtabs must leave four different entries in the set.
  std::set<std::string> uids;
  for (const auto* list : {&lists[1], &lists[2]}) {
    for (const auto& record : list->list) {
      EXPECT_EQ(record.tempUID.size(), 10u);
      uids.insert(record.tempUID);
    }
  }
  EXPECT_EQ(uids.size(), 4u);
}

// The slice's domainId decides whether its whole subtree is read. The id of 2 stays on the refused
// slices to show that it does not stand in for a domainId, while 10 is accepted without any id.
TEST(InfobaseReaderTest, OnlyTheUserSlicesAreReadWithEverythingInThem) {
  const std::string tray = R"(<tabs name="T" id="9"><tabchildren name="I" id="10" typeId="2"/></tabs>)";
  for (const char* domainId : {"5", "11", "0", "-1", "x", ""}) {
    SCOPED_TRACE(domainId);
    // A case without characters leaves the attribute out altogether, which covers a slice that has
    // no domainId.
    const std::string attribute = *domainId ? std::string(" domainId=\"") + domainId + "\"" : "";
    const Lists lists = read(infobase("<domain name=\"D\" id=\"2\"" + attribute + ">" + tray + "</domain>"));
    for (const auto& list : lists) EXPECT_TRUE(list.list.empty()) << list.name;
  }
  EXPECT_EQ(read(infobase(std::string("<domain name=\"D\" domainId=\"10\">") + tray + "</domain>"))[3].list.size(), 1u);
}

// Numbers are read from the front of the text: "7 apples" gives 7, "12abc" gives 12 and " -3"
// gives -3. Text without a leading number, a price that is not finite and an id too large for 32
// bits give 0. Only the exact lower-case "true" enables an item.
TEST(InfobaseReaderTest, AttributesReadAsTheirKindOrAsZero) {
  struct Case {
    std::string attributes;
    double price;
    bool enabled;
    std::int32_t id;
  };
  const std::vector<Case> cases = {
      {R"(price="2.5" isEnabled="true" id="12")", 2.5, true, 12},
      {R"(price="NaN" isEnabled="false" id="12abc")", 0, false, 12},
      {R"(price="" isEnabled="TRUE" id="x")", 0, false, 0},
      {R"(price="1e400" id="99999999999")", 0, false, 0},
      {R"(price="7 apples" id=" -3")", 7, false, -3},
      {R"(price="Infinity")", 0, false, 0},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.attributes);
    const Lists lists = read(infobase(R"(<domain domainId="3"><tabs name="T"><tabchildren name="I" typeId="2" )" +
                                      test.attributes + "/></tabs></domain>"));
    ASSERT_EQ(lists[3].list.size(), 1u);
    const auto& item = lists[3].list[0];
    EXPECT_EQ(item.price, test.price);
    EXPECT_EQ(item.isEnabled, test.enabled);
    EXPECT_EQ(item.id, test.id);
    // No case writes a content attribute, so a missing text has to read as an empty string.
    EXPECT_EQ(item.content, "");
  }
}

// The list needs an opening bracket before a closing one, so "0,2" and "]0[" give nothing. An
// entry that is no number is dropped without losing its neighbours: "[1, x ,3]" gives 1 and 3.
// Text behind the first closing bracket adds nothing.
TEST(InfobaseReaderTest, ChildTypesComeFromTheBracketedList) {
  const std::vector<std::pair<std::string, std::vector<std::int32_t>>> cases = {
      {"[0,2]", {0, 2}}, {"[]", {}}, {"0,2", {}}, {"[1, x ,3]", {1, 3}}, {"]0[", {}}, {"[3]tail]", {3}},
  };
  for (const auto& [text, types] : cases) {
    SCOPED_TRACE(text);
    const Lists lists = read(infobase("<domain domainId=\"3\"><tabs childTypes=\"" + text + "\"/></domain>"));
    ASSERT_EQ(lists[1].list.size(), 1u);
    EXPECT_EQ(lists[1].list[0].childTypes, types);
  }
}

// Types 0, 4 and 9 are left out of the children, while 1 and 3 are kept in document order.
// Sub-trays do not nest either: of the two subtabs elements, one inside the other, a single record
// remains.
TEST(InfobaseReaderTest, ItemsThatCannotBeItemsAreNotRead) {
  const Lists lists = read(infobase(R"(<domain domainId="3"><tabs name="T">)"
                                    R"(<tabchildren name="Tray" typeId="0"/><tabchildren name="Slice" typeId="4"/>)"
                                    R"(<tabchildren name="Odd" typeId="9"/><tabchildren name="Jot" typeId="1"/>)"
                                    R"(<tabchildren name="Photos" typeId="3"/><subtabs><subtabs name="Deeper"/>)"
                                    R"(</subtabs></tabs></domain>)"));
  EXPECT_EQ(namesOf(lists[3]), (std::vector<std::string>{"Jot", "Photos"}));
  EXPECT_EQ(lists[2].list.size(), 1u);
}

// An entry is found by name and id glued together, so "Photos12" belongs to the item Photos with
// id 12. The entries for Snip and Null hold no lists and must leave their items without pictures.
TEST(InfobaseReaderTest, PicturesComeOnlyFromACompanionOfTheSameExport) {
  const nlohmann::json lists = {{"smallThumbnailURL", {"file:///i/a_s.png", "file:///i/b_s.png", "file:///i/c_s.png"}},
                                {"largeThumbnailURL", {"file:///i/a_l.png", "file:///i/b_l.png", "file:///i/c_l.png"}},
                                {"maxPictureURL", {"file:///g/a.jpg", "file:///g/b.jpg", "file:///g/c.jpg"}},
                                {"details", {{"id", 12}}}};
  const nlohmann::json companion = {
      {"id", "E1"}, {"pixieObject", {{"Photos12", lists}, {"Snip13", nlohmann::json::object()}, {"Null14", nullptr}}}};
  const std::string items = R"(<domain domainId="3"><tabs name="T">)"
                            R"(<tabchildren name="Photos" id="12" typeId="3"/>)"
                            R"(<tabchildren name="Snip" id="13" typeId="2"/><tabchildren name="Null" id="14" typeId="3"/>)"
                            R"(</tabs></domain>)";
  const Lists same = read(infobase(items), &companion);
  ASSERT_EQ(same[3].list.size(), 3u);
  // The record gets the three lists alone; the entry's details serve to match the item and are not
  // passed on.
  const Value expected = {{"smallThumbnailURL", lists["smallThumbnailURL"]},
                          {"largeThumbnailURL", lists["largeThumbnailURL"]},
                          {"maxPictureURL", lists["maxPictureURL"]}};
  EXPECT_EQ(same[3].list[0].pixieList, std::optional<Value>(expected));
  EXPECT_FALSE(same[3].list[1].pixieList.has_value());
  EXPECT_FALSE(same[3].list[2].pixieList.has_value());

  // Another export's companion, or none: the photo groups stay, without pictures.
  for (const Lists& other : {read(infobase(items, "E2"), &companion), read(infobase(items), nullptr)}) {
    ASSERT_EQ(other[3].list.size(), 3u);
    for (const auto& item : other[3].list) EXPECT_FALSE(item.pixieList.has_value()) << item.name;
  }
}

// Name and id glued together can give one key for two items ("Milk1" with id 2 and
// "Milk" with id 12 give "Milk12"): such items are keyed apart ("Milk1#2#"), and an
// entry that lists pictures goes only to the item its details name, so an export
// written before the separated keys keeps its pictures where its keys tell them apart.
TEST(InfobaseReaderTest, PicturesGoOnlyToTheItemTheirEntryNames) {
  const auto entry = [](const char* picture, std::optional<int> id) {
    nlohmann::json value = {{"smallThumbnailURL", {std::string(picture) + "_s.png"}},
                            {"largeThumbnailURL", {std::string(picture) + "_l.png"}},
                            {"maxPictureURL", {std::string(picture) + ".jpg"}}};
    // The name in the details matches none of the items, so a match that succeeds has to rest on
    // the id.
    if (id) value["details"] = {{"id", *id}, {"name", "ignored"}};
    return value;
  };
  const nlohmann::json companion = {
      {"id", "E1"},
      {"pixieObject",
       {{"Milk12", entry("milk", 12)},           // written before the separated keys: Milk's
        {"Pic1#111#", entry("pic1", 111)},       // keyed apart
        {"Pic1111", entry("pic", 1111)},         // the other of the same glued key
        {"Loose5", entry("loose", std::nullopt)},  // lists without naming their item
        {"Empty6", {{"maxPictureURL", nlohmann::json::array()}}}}}};
  const std::string items = R"(<domain domainId="3"><tabs name="T">)"
                            R"(<tabchildren name="Milk1" id="2" typeId="3"/><tabchildren name="Milk" id="12" typeId="3"/>)"
                            R"(<tabchildren name="Milk12" id="1" typeId="2"/>)"
                            R"(<tabchildren name="Pic1" id="111" typeId="3"/><tabchildren name="Pic" id="1111" typeId="3"/>)"
                            R"(<tabchildren name="Loose" id="5" typeId="3"/><tabchildren name="Empty" id="6" typeId="3"/>)"
                            R"(</tabs></domain>)";
  const Lists lists = read(infobase(items), &companion);
  ASSERT_EQ(lists[3].list.size(), 7u);
  // Tells an item without lists ("none") from one whose list holds nothing ("empty"), as the two
  // outcomes are expected for different items below.
  const auto pictureOf = [&](std::size_t item) -> std::string {
    const auto& pictures = lists[3].list[item].pixieList;
    if (!pictures) return "none";
    const Value& full = (*pictures)["maxPictureURL"];
    return full.empty() ? "empty" : full[0].get<std::string>();
  };
  // Milk1 with id 2 also glues to "Milk12", but that entry's details say 12, so the pictures go to
  // Milk. Pic1 with id 111 and Pic with id 1111 both glue to "Pic1111"; Pic1 is found under its
  // separated key and Pic under the glued one.
  EXPECT_EQ(pictureOf(0), "none");
  EXPECT_EQ(pictureOf(1), "milk.jpg");
  EXPECT_EQ(pictureOf(2), "none");
  EXPECT_EQ(pictureOf(3), "pic1.jpg");
  EXPECT_EQ(pictureOf(4), "pic.jpg");
  // Loose5 lists a picture without saying whose it is and is refused. Empty6 has no details
  // either, but with no pictures to misplace its empty list is accepted.
  EXPECT_EQ(pictureOf(5), "none");
  EXPECT_EQ(pictureOf(6), "empty");
}

// Below the space, XML 1.0 permits tab, line feed and carriage return, which stay; the characters
// 1 and 11 are dropped from the names.
TEST(InfobaseReaderTest, TextsKeepOnlyWhatXmlCanHold) {
  const nlohmann::json companion = {
      {"id", "E1"},
      {"pixieObject", {{"bell\u0001tray5", {{"maxPictureURL", {"file:///g/a.jpg"}}, {"details", {{"id", 5}}}}}}}};
  const Lists lists = read(infobase("<domain domainId=\"3\" name=\"tab&#x9;line&#xA;cr&#xD;\">"
                                    "<tabs name=\"bell&#x1;tray&#xB;\" content=\"bad \xC3\x28 byte \xF0\x9F\x98\x80\">"
                                    "<tabchildren name=\"bell&#x1;tray\" id=\"5\" typeId=\"3\"/></tabs></domain>"),
                            &companion);
  EXPECT_EQ(lists[0].list[0].name, "tab\tline\ncr\r");
  EXPECT_EQ(lists[1].list[0].name, "belltray");
  // The byte C3 opens a two-byte UTF-8 sequence, but 28 cannot continue it. C3 therefore becomes
  // the replacement character EF BF BD, and 28 stays as the bracket it is. The valid four-byte
  // sequence passes unchanged.
  EXPECT_EQ(lists[1].list[0].content, "bad \xEF\xBF\xBD( byte \xF0\x9F\x98\x80");
  // An export that still wrote the character keys its companion entry with it.
  EXPECT_EQ(lists[3].list[0].name, "belltray");
  EXPECT_TRUE(lists[3].list[0].pixieList.has_value());
}

// Having no root element is a refusal, with no lists and a reason in the text. A root without any
// slice is different: it parses, and its lists are empty.
TEST(InfobaseReaderTest, ADocumentWithoutARootElementGivesNoResult) {
  for (const char* text : {"", "<?xml version=\"1.0\"?>\n", "<!-- no element -->", "   "}) {
    SCOPED_TRACE(text);
    std::string refusal;
    EXPECT_FALSE(OsselUtils::parseXMLWithUser(text, nullptr, &refusal).has_value());
    EXPECT_FALSE(refusal.empty());
  }
  const Lists none = read(infobase("<other/>"));
  for (const auto& list : none) EXPECT_TRUE(list.list.empty());
}

}  // namespace
}  // namespace ossel
