/*
 * Checks the general helpers for texts, amounts, ids, angles and XML, and with them a picture
 * loader, a cover-fit calculation and the debug log. Many cases sit in tables of input and
 * expected output, while random helpers are judged over many draws. Tests that change process-wide
 * state, such as the time zone, the application bounds or the log's switch and sink, put it back
 * or clear it before they end. The loader answers through the run loop, so its test must turn that
 * loop to see a result.
 */
#include <gtest/gtest.h>

#include <QImage>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <ctime>
#include <limits>
#include <numbers>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "mvc/model/User.h"
#include "mvc/model/vODataObject.h"
#include "configurations/Config.h"
#include "foundation/TempFolder.h"
#include "platform/FileSystem.h"
#include "platform/RunLoop.h"
#include "platform/display/Button.h"
#include "platform/display/Image.h"
#include "platform/display/Quad.h"
#include "platform/display/Texture.h"
#include "platform/ui/ScrollBar.h"
#include "utils/CustomLoader.h"
#include "utils/DebugLog.h"
#include "utils/DisplayUtils.h"
#include "utils/Utils.h"
#include "utils/XmlPullReader.h"

namespace ossel {
namespace {

TEST(UtilsTest, ShortTextOfAmounts) {
  // Whole amounts below 1,000 show no decimals and others show two; from 1,000 amounts are rounded
  // half up to whole numbers, and from 10,000 they are shortened to K, M, B or T. The form is
  // picked before rounding, so 999999 becomes 1,000K and not 1M, and 9999.5 becomes 10,000 and not
  // 10K. From 1e15 the infinity sign is shown.
  const std::pair<double, const char*> cases[] = {
      {0.5, "0.50"},         {0.125, "0.13"},         {0.0000001, "0.00"},
      {5, "5"},              {5.001, "5.00"},         {999.999, "1,000.00"},
      {1000, "1,000"},       {1234.5, "1,235"},       {9999.5, "10,000"},
      {12345, "12K"},        {12500, "13K"},          {999999, "1,000K"},
      {1500000, "2M"},       {1e9, "1B"},             {1e12, "1T"},
      {999999999999999, "1,000T"}, {1e15, "∞"},        {1e21, "∞"},
  };
  for (const auto& [amount, expected] : cases) {
    // Both values of the flag must give the same text for these amounts.
    EXPECT_EQ(Utils::convertShortAbbreviation(amount, true), expected) << amount;
    EXPECT_EQ(Utils::convertShortAbbreviation(amount, false), expected) << amount;
  }
}

TEST(UtilsTest, FormatNumberGroupsAndRoundsHalfUp) {
  EXPECT_EQ(Utils::formatNumber(1234567.8), "1,234,568");
  EXPECT_EQ(Utils::formatNumber(1234567.8, 2), "1,234,567.80");
  EXPECT_EQ(Utils::formatNumber(2.5), "3");
  // The double nearest to 1.005 lies just below it, so multiplying by 100 and rounding would give
  // 1.00; the helper must still round as the decimal text reads.
  EXPECT_EQ(Utils::formatNumber(1.005, 2), "1.01");
  EXPECT_EQ(Utils::formatNumber(999), "999");
  EXPECT_EQ(Utils::formatNumber(0), "0");
}

TEST(UtilsTest, PriceTextsAndTypedAmounts) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // Zero, negative and non-finite prices count as no price and show a bare dollar sign.
  const std::pair<double, const char*> shown[] = {{0, "$"},         {-1, "$"},       {nan, "$"},      {inf, "$"},
                                                  {12.5, "12.50"},  {12, "12"},      {1234, "1,234"}, {23000, "23K"},
                                                  {2300000, "2M"},  {0.25, "0.25"}};
  for (const auto& [price, text] : shown) EXPECT_EQ(Utils::priceDisplayText(price), text) << price;
  EXPECT_FALSE(Utils::hasPrice(nan));
  EXPECT_FALSE(Utils::hasPrice(0));
  EXPECT_TRUE(Utils::hasPrice(0.01));

  // The plain form has no grouping or unit. 0.1 + 0.2, stored as 0.30000000000000004, must come
  // out as 0.3, and a price of 0 as empty text.
  const std::pair<double, const char*> plain[] = {{1234.5, "1234.5"}, {12000, "12000"}, {2.5, "2.5"},
                                                  {7, "7"},           {0.1 + 0.2, "0.3"}, {0, ""}};
  for (const auto& [price, text] : plain) EXPECT_EQ(Utils::plainPriceText(price), text) << price;

  // A comma is read by the digits after it: three make a thousands group, so 1,235 is 1235, while
  // one or two at the end make decimals, so 2,50 is 2.5 and 1,234,50 is 1234.5. Empty text means
  // 0, which differs from the empty optional given for text that is no amount. Signs, exponents,
  // units and inner spaces are refused, and so are 400 nines, which exceed the range of a double.
  const std::pair<std::string, std::optional<double>> typed[] = {
      {"12", 12},           {"12.", 12},          {".5", 0.5},          {"3.20", 3.2},         {"0", 0},
      {"", 0},              {" 7 ", 7},           {"2,50", 2.5},        {"2,5", 2.5},          {",5", 0.5},
      {"1,235", 1235},      {"1,234,567", 1234567}, {"1,234.50", 1234.5}, {"1,234,50", 1234.5},
      {".", {}},            {",", {}},            {"1.2.3", {}},        {"How many?", {}},     {"12K", {}},
      {"$", {}},            {"-3", {}},           {"1e3", {}},          {"1,2345", {}},        {"12,34,56", {}},
      {"1,,234", {}},       {"1.234,50", {}},     {"2,50.", {}},        {"1 234", {}},         {std::string(400, '9'), {}}};
  for (const auto& [text, amount] : typed) EXPECT_EQ(Utils::readTypedAmount(text), amount) << '"' << text << '"';
}

TEST(UtilsTest, ANameOfSpacesOrThePlaceholderIsEmpty) {
  // The placeholder must match exactly; with spaces around it the text counts as a name. Unicode
  // spaces and the zero-width space are blank, while a lone 0xC2, the first byte of an unfinished
  // UTF-8 sequence, is not.
  const std::pair<std::string, bool> names[] = {
      {"", true},          {"   ", true},         {"\t\n ", true},      {"\u00A0\u3000\u2003", true},
      {"\u200B", true},    {"Type...", true},     {" Type... ", false},  {"a", false},
      {"  a  ", false},    {"\u00E9", false},     {"\xC2", false},       {"Type..", false}};
  for (const auto& [text, empty] : names) EXPECT_EQ(Utils::isEmptyName(text, "Type..."), empty) << '"' << text << '"';
  // isBlank looks for blank characters alone and does not know the placeholder.
  EXPECT_FALSE(Utils::isBlank("Type..."));
}

TEST(UtilsTest, MasterExportNameIsUtcWhateverTheTimeZone) {
  using namespace std::chrono;
  const char* previous = std::getenv("TZ");
  // The text is copied because setenv may invalidate the pointer that getenv returned.
  const std::string saved = previous ? previous : "";
  // Kiritimati is 14 hours ahead of UTC, so local time would turn 23:59:59 on 1 December into the
  // 2nd, and St Johns lies behind UTC. The name is day, month, year and then time, so 5 October at
  // 09:04:03 gives 05102026090403.
  for (const char* zone : {"UTC", "Pacific/Kiritimati", "America/St_Johns"}) {
    setenv("TZ", zone, 1);
    tzset();
    const auto autumn = sys_days{year{2026} / October / 5} + hours{9} + minutes{4} + seconds{3};
    const auto winter = sys_days{year{2026} / December / 1} + hours{23} + minutes{59} + seconds{59};
    EXPECT_EQ(Utils::getXMLDefaultName(true, autumn), "Ossel_Master_05102026090403") << zone;
    EXPECT_EQ(Utils::getXMLDefaultName(true, winter), "Ossel_Master_01122026235959") << zone;
    EXPECT_EQ(Utils::getXMLDefaultName(false, winter), "01122026235959") << zone;
  }
  // A TZ that was unset is removed again rather than set to empty text, because the C library can
  // treat the two differently.
  if (previous) {
    setenv("TZ", saved.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
  EXPECT_EQ(Utils::getXMLDefaultName(true).size(), std::string("Ossel_Master_").size() + 14);
}

TEST(UtilsTest, LongIdsHaveDashesInPlaceAndTheWholeAlphabet) {
  const std::string alphabet = Utils::LONG_ID_ALPHABET;
  ASSERT_EQ(alphabet.size(), 62U);
  std::set<char> seen;
  // Each id has 31 symbols besides its 4 dashes, so 400 ids give 12,400 draws, about 200 for each
  // of the 62 symbols if they are drawn evenly. A symbol missing at the end therefore points to a
  // faulty draw, not to bad luck.
  for (int draw = 0; draw < 400; ++draw) {
    const std::string id = Utils::createUniqueId();
    ASSERT_EQ(id.size(), 35U);
    for (std::size_t i = 0; i < id.size(); ++i) {
      const bool dashPosition = i == 8 || i == 13 || i == 18 || i == 23;
      if (dashPosition) {
        ASSERT_EQ(id[i], '-') << id;
      } else {
        ASSERT_NE(alphabet.find(id[i]), std::string::npos) << id;
        seen.insert(id[i]);
      }
    }
  }
  EXPECT_EQ(seen.size(), 62U);
}

TEST(UtilsTest, UidsUseTheSeventyTwoSymbols) {
  const std::string alphabet = Utils::UID_ALPHABET;
  ASSERT_EQ(alphabet.size(), 72U);
  EXPECT_EQ(Utils::getUniqueId(0), "");
  EXPECT_EQ(Utils::getUniqueId().size(), 10U);
  std::set<char> seen;
  std::set<std::size_t> lengths;
  // Lengths run from 5 to 9, so 2,000 uids give at least 10,000 symbols in which the 72 can turn
  // up.
  for (int draw = 0; draw < 2000; ++draw) {
    const std::string uid = Utils::getRowUid();
    lengths.insert(uid.size());
    for (char symbol : uid) {
      ASSERT_NE(alphabet.find(symbol), std::string::npos) << uid;
      seen.insert(symbol);
    }
  }
  EXPECT_EQ(lengths, (std::set<std::size_t>{5, 6, 7, 8, 9}));
  EXPECT_EQ(seen.size(), 72U);
}

TEST(UtilsTest, RandomItemReachesEveryElement) {
  EXPECT_FALSE(Utils::getRandomItemFromArrayString({}).has_value());
  EXPECT_EQ(Utils::getRandomItemFromArrayString({"only"}), "only");
  int firsts = 0;
  // With a fair choice the count lies near 500 with a standard deviation of about 16. The bounds
  // of 400 and 600 are some six deviations away, so a failure by chance is very unlikely.
  for (int draw = 0; draw < 1000; ++draw) {
    if (Utils::getRandomItemFromArrayString({"a", "b"}) == "a") ++firsts;
  }
  EXPECT_GT(firsts, 400);
  EXPECT_LT(firsts, 600);
}

TEST(UtilsTest, FileNameOfUrl) {
  // The name starts after the last separator of either kind, so mixed slashes work in both orders;
  // a text ending in a separator gives an empty name.
  const std::pair<const char*, const char*> cases[] = {
      {"file:///a/b/c.png", "c.png"}, {"a\\b/c.png", "c.png"}, {"a/b\\c.png", "c.png"},
      {"name", "name"},               {"dir/", ""},
  };
  for (const auto& [url, expected] : cases) EXPECT_EQ(Utils::getFilenameByURL(url), expected);
}

TEST(UtilsTest, Angles) {
  EXPECT_DOUBLE_EQ(Utils::degFromRot(-30), 330);
  EXPECT_DOUBLE_EQ(Utils::degFromRot(360), 0);
  EXPECT_DOUBLE_EQ(Utils::degFromRot(725), 5);
  // The direct difference is 2 pi - 0.2, but the short way across zero is 0.2.
  EXPECT_NEAR(Utils::getShortestDistanceBetAngles(0.1, 2 * std::numbers::pi - 0.1), 0.2, 1e-12);
  EXPECT_DOUBLE_EQ(Utils::degreesToRadians(180), 3.141592653589793);
  // The arguments are the two x values followed by the two y values: 0 to 3 and 0 to 4 give 5.
  // Read as the points (0, 3) and (0, 4), they would be 1 apart.
  EXPECT_DOUBLE_EQ(Utils::getDistanceBetweenTwoPoints(0, 3, 0, 4), 5);
  EXPECT_DOUBLE_EQ(Utils::getAngleBetweenTwoPoints({1, 2}, {1, 1}), std::numbers::pi / 2);
}

TEST(UtilsTest, PixieAddedHeightForAnOddLastRow) {
  EXPECT_EQ(Utils::getPixieAddedHeight(0, 10), 0);
  EXPECT_EQ(Utils::getPixieAddedHeight(1, 10), 10);
  EXPECT_EQ(Utils::getPixieAddedHeight(2, 10), 0);
  EXPECT_EQ(Utils::getPixieAddedHeight(3, 10), 10);
}

TEST(UtilsTest, ToggleRowsOfTheSettingsDomain) {
  const auto unit = [](int domainId, const char* name) {
    vODataObject record;
    record.domainId = domainId;
    record.name = name;
    return record;
  };
  // Sounds with Clicks passes in domain 5 and fails in domain 2, and Infobase with Clicks fails in
  // domain 5, so both the domain and the first record's name count. The case of that name does
  // not.
  EXPECT_TRUE(Utils::checkIsToggleSnippet(unit(5, "Sounds"), unit(5, "Clicks")));
  EXPECT_TRUE(Utils::checkIsToggleSnippet(unit(5, "SOUNDS"), unit(5, "Tutorial")));
  EXPECT_TRUE(Utils::checkIsToggleSnippet(unit(5, "Notifications"), unit(5, "Accept Notifications")));
  EXPECT_FALSE(Utils::checkIsToggleSnippet(unit(5, "Infobase"), unit(5, "Clicks")));
  EXPECT_FALSE(Utils::checkIsToggleSnippet(unit(2, "Sounds"), unit(2, "Clicks")));
  EXPECT_FALSE(Utils::checkIsToggleSnippet(unit(5, "Help"), unit(5, "Tabs")));
}

TEST(UtilsTest, ChildTypesOfStoredText) {
  // Text that parses as a JSON array keeps its numbers. Other text with commas is split into texts
  // with their spaces kept, and a lone number or an object gives an empty array.
  EXPECT_EQ(Utils::normalizeChildTypes("[0,2]"), Value::array({0, 2}));
  EXPECT_EQ(Utils::normalizeChildTypes("0,2"), Value::array({"0", "2"}));
  EXPECT_EQ(Utils::normalizeChildTypes("5"), Value::array());
  EXPECT_EQ(Utils::normalizeChildTypes("{\"a\":1}"), Value::array());
  EXPECT_EQ(Utils::normalizeChildTypes("1, 2"), Value::array({"1", " 2"}));
}

TEST(UtilsTest, ValidXml) {
  EXPECT_TRUE(Utils::isValidXML("<a/>"));
  EXPECT_TRUE(Utils::isValidXML("<?xml version=\"1.0\"?><root><x>1</x></root>"));
  EXPECT_FALSE(Utils::isValidXML("abc"));
  EXPECT_FALSE(Utils::isValidXML("<a>"));
  EXPECT_FALSE(Utils::isValidXML(""));
  // What an Infobase never holds is refused, however well formed.
  EXPECT_FALSE(Utils::isValidXML("<!DOCTYPE a [<!ENTITY e SYSTEM \"file:///etc/hostname\">]><a b=\"&e;\"/>"));
  EXPECT_FALSE(Utils::isValidXML("<!DOCTYPE a><a/>"));
  // Five nested elements are accepted, and the sixth level in the next check is refused.
  EXPECT_TRUE(Utils::isValidXML("<a><b><c><d><e/></d></c></b></a>"));
  EXPECT_FALSE(Utils::isValidXML("<a><b><c><d><e><f/></e></d></c></b></a>"));
  // An export of more than 64 MB is valid; a single tag larger than any export writes is not.
  std::string large = "<a>";
  while (large.size() <= (std::size_t{65} << 20)) large += "<b c=\"0123456789012345678901234567890123456789\"/>";
  // The loop above runs past 65 MiB, which is 68,157,440 bytes, using many small tags, so total
  // size alone must not cause a refusal.
  EXPECT_TRUE(Utils::isValidXML(large + "</a>"));
  std::string tag = "<a b=\"";
  // The filler alone reaches the markup limit, and the opening of the tag pushes it past.
  tag.append(XmlPullReader::MAX_MARKUP_BYTES, 'x');
  EXPECT_FALSE(Utils::isValidXML(tag + "\"/>"));
}

TEST(UtilsTest, PackedAccountCarriesEverythingButThePassword) {
  User user("systemABC", "13579");
  user.setDeviceId("ABC");
  Profile profile;
  profile.setId(4);
  profile.setDeviceId("ABC");
  profile.setEmail("a@b.c");
  user.setProfileInfo(profile);

  const Value packed = Utils::packUser(user);
  EXPECT_FALSE(packed.contains("Password"));
  EXPECT_FALSE(packed.contains("$alias"));
  // The whole dumped text is searched, so the password would be found under any other key too.
  EXPECT_EQ(packed.dump().find("13579"), std::string::npos);
  EXPECT_EQ(packed["_profileInfo"]["Id"], 4);

  const User unpacked = Utils::unPackUser(packed);
  EXPECT_EQ(unpacked.Username(), "systemABC");
  EXPECT_EQ(unpacked.deviceId(), "ABC");
  EXPECT_EQ(unpacked.Password(), "");
  ASSERT_TRUE(unpacked.ProfileInfo().has_value());
  EXPECT_EQ(*unpacked.ProfileInfo(), profile);

  // An empty object still gives a user with a profile, whose id is 0, while the device id stays
  // unset.
  const User fromNothing = Utils::unPackUser(Value::object());
  EXPECT_EQ(fromNothing.Username(), "");
  EXPECT_FALSE(fromNothing.deviceId().has_value());
  EXPECT_EQ(fromNothing.ProfileInfo()->Id(), 0);
}

// Offsets from the centre as shares of the base size; with `center` the position
// names the object's centre.
TEST(UtilsTest, OrganizeObjectsPlacesByCentreOffsetAndScales) {
  auto quad = std::make_shared<Quad>(200, 100);
  // x is 540 + 0.1 * 1080 = 648 and y is 960 - 0.25 * 1920 = 480. The pivot is half the unscaled
  // size, 100 and 50, so doubling the scale leaves the centre where it was placed.
  const auto placed = Utils::organizeObjects(quad, 0.1, -0.25, 1080, 1920, 2);
  EXPECT_EQ(placed, quad);
  EXPECT_DOUBLE_EQ(quad->x(), 648);
  EXPECT_DOUBLE_EQ(quad->y(), 480);
  EXPECT_DOUBLE_EQ(quad->scaleX(), 2);
  EXPECT_DOUBLE_EQ(quad->scaleY(), 2);
  EXPECT_DOUBLE_EQ(quad->pivotX(), 100);
  EXPECT_DOUBLE_EQ(quad->pivotY(), 50);
  const Rectangle bounds = quad->bounds();
  EXPECT_DOUBLE_EQ(bounds.x + bounds.width / 2, 648);
  EXPECT_DOUBLE_EQ(bounds.y + bounds.height / 2, 480);

  // Without centring the pivot stays at 0, so the position 540 names the left edge and not the
  // middle.
  auto corner = Utils::organizeObjects(std::make_shared<Quad>(200, 100), 0, 0, 1080, 1920, 1, false);
  EXPECT_DOUBLE_EQ(corner->pivotX(), 0);
  EXPECT_DOUBLE_EQ(corner->bounds().x, 540);
  EXPECT_EQ(Utils::organizeObjects(std::shared_ptr<Quad>(), 0, 0, 1, 1), nullptr);
}

TEST(UtilsTest, ObjectForTweenHoldsPositionAndAlpha) {
  Quad quad(10, 10);
  quad.setPosition(12.5, -3);
  quad.setAlpha(0.4);
  EXPECT_EQ(Utils::setObjectForTween(quad), (Value{{"x", 12.5}, {"y", -3.0}, {"alpha", 0.4}}));
}

TEST(UtilsTest, SimpleVerticalScrollbarIsAFaintWhiteThumb) {
  // The bounds are global and are restored before the first assertion, because a failed ASSERT
  // leaves the function at once.
  const Rectangle previous = Config::appBounds;
  Config::appBounds = {0, 0, 886, 1920};
  const auto bar = Utils::getSimpleScrollbarVertical();
  Config::appBounds = previous;
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->direction(), ScrollBar::Direction::Vertical);
  EXPECT_DOUBLE_EQ(bar->alpha(), 0.3);
  EXPECT_DOUBLE_EQ(bar->width(), 10);
  EXPECT_DOUBLE_EQ(bar->height(), 1920 * 0.4);
  ASSERT_NE(bar->thumb(), nullptr);
  EXPECT_DOUBLE_EQ(bar->thumb()->width(), 10);
  const QImage skin = bar->thumb()->upState()->toImage();
  // The skin itself is opaque white; the faintness comes from the bar's alpha of 0.3.
  EXPECT_EQ(skin.pixel(skin.width() / 2, skin.height() / 2), 0xFFFFFFFFu);
}

// The tag set on the loader comes back with every report of its load.
TEST(CustomLoaderTest, ProgressAndResultCarryTheRequestsTag) {
  test::TempFolder folder;
  const auto file = folder.path() / "p.png";
  ASSERT_TRUE(FileSystem::writeFileAtomically(file, Texture::fromColor(3, 2, 0xFF336699)->toPng()));
  CustomLoader loader;
  loader.uniqueId = "thumb-7";
  std::vector<std::pair<std::string, double>> progress;
  std::optional<std::pair<std::string, std::optional<BitmapData>>> result;
  // The callbacks capture local variables by reference, so those must outlive the load.
  loader.loadTagged(
      FileSystem::pathToUrl(file), [&](const std::string& tag, double ratio) { progress.emplace_back(tag, ratio); },
      [&](const std::string& tag, std::optional<BitmapData> bitmap) { result.emplace(tag, std::move(bitmap)); });
  EXPECT_TRUE(loader.isLoading());
  ASSERT_TRUE(RunLoop::current().runUntil([&] { return result.has_value(); }));
  EXPECT_FALSE(loader.isLoading());
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress.back(), (std::pair<std::string, double>{"thumb-7", 1.0}));
  EXPECT_EQ(result->first, "thumb-7");
  ASSERT_TRUE(result->second.has_value());
  EXPECT_EQ(result->second->width, 3);
  EXPECT_EQ(result->second->height, 2);
  EXPECT_EQ(result->second->pixels.front(), 0xFF336699u);

  // A file that cannot be read or decoded answers with the tag and no pixels.
  std::ofstream(folder.path() / "bad.png") << "not a picture";
  // The first address is a file URL that leads to nothing, the second a plain path to a file that
  // is no picture, so both forms of address are tried. The progress callback is left empty, which
  // the loader has to accept.
  for (const auto& url : {FileSystem::pathToUrl(folder.path() / "missing.png"), (folder.path() / "bad.png").string()}) {
    result.reset();
    loader.uniqueId = "large-2";
    loader.loadTagged(url, {}, [&](const std::string& tag, std::optional<BitmapData> bitmap) {
      result.emplace(tag, std::move(bitmap));
    });
    ASSERT_TRUE(RunLoop::current().runUntil([&] { return result.has_value(); }));
    EXPECT_EQ(result->first, "large-2");
    EXPECT_FALSE(result->second.has_value());
  }

  // A closed load reports nothing.
  result.reset();
  loader.loadTagged(FileSystem::pathToUrl(file), {}, [&](const std::string& tag, std::optional<BitmapData> bitmap) {
    result.emplace(tag, std::move(bitmap));
  });
  loader.close();
  // The condition stays false, so the loop runs for the full 100 ms and gives a late report time
  // to arrive.
  RunLoop::current().runUntil([] { return false; }, std::chrono::milliseconds(100));
  EXPECT_FALSE(result.has_value());
}

TEST(DisplayUtilsTest, CoverFitAnchoredByCode) {
  const Rectangle thumb{0, 0, 100, 100};
  // Cover fit takes the larger ratio: of 100 / 400 = 0.25 and 100 / 200 = 0.5 it uses 0.5. The
  // picture becomes 200 by 100, which leaves 100 surplus columns, so tx is -50 for the middle, 0
  // for the left and -100 for the right.
  const auto centred = DisplayUtils::fitIntoRect(400, 200, thumb, Alignment::MIDDLE);
  EXPECT_DOUBLE_EQ(centred.scale, 0.5);
  EXPECT_DOUBLE_EQ(centred.tx, -50);  // the middle 100 columns show
  EXPECT_DOUBLE_EQ(centred.ty, 0);
  EXPECT_DOUBLE_EQ(DisplayUtils::fitIntoRect(400, 200, thumb, Alignment::LEFT).tx, 0);
  EXPECT_DOUBLE_EQ(DisplayUtils::fitIntoRect(400, 200, thumb, Alignment::RIGHT).tx, -100);
  EXPECT_DOUBLE_EQ(DisplayUtils::fitIntoRect(200, 400, thumb, Alignment::BOTTOM).ty, -100);
  // An unknown code falls back to the middle: 200 by 400 becomes 100 by 200, and half of the 100
  // surplus rows gives -50.
  EXPECT_DOUBLE_EQ(DisplayUtils::fitIntoRect(200, 400, thumb, "??").ty, -50);
}

TEST(DebugLogTest, SilentWhenOffOneLineWhenOn) {
  std::vector<std::string> lines;
  // The sink refers to the local vector, so it must be cleared before the test returns.
  DebugLog::setSink([&lines](const std::string& line) { lines.push_back(line); });
  const bool wasOn = DebugLog::canDebug();
  DebugLog::setCanDebug(false);
  DebugLog::log(42);
  DebugLog::log(Value(nullptr));
  EXPECT_TRUE(lines.empty());
  DebugLog::setCanDebug(true);
  DebugLog::log(42);
  DebugLog::log("text");
  DebugLog::log(Value(nullptr));
  // Lines logged while the switch was off are dropped, not held back: only the three later calls
  // appear.
  EXPECT_EQ(lines, (std::vector<std::string>{"DL:--> 42", "DL:--> text", "DL:--> null"}));
  DebugLog::setCanDebug(wasOn);
  DebugLog::setSink(nullptr);
}

}  // namespace
}  // namespace ossel
