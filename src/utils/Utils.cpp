/*
 * Turns amounts into display text and typed text back into amounts, draws random identifiers,
 * stamps export names with the time, and converts accounts and child types to plain values. An
 * amount is written out as decimal digits, rounded on those digits and grouped; the callers then
 * add a unit or strip the text for editing. Random picks come from one engine per thread, the one
 * piece of state here that changes between calls, so the functions can be called in any order.
 */
#include "utils/Utils.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <numbers>
#include <random>


#include "configurations/Config.h"
#include "configurations/OsselConfig.h"
#include "configurations/RecordFields.h"
#include "mvc/model/User.h"
#include "mvc/model/vODataObject.h"
#include "platform/JsonText.h"
#include "platform/display/Button.h"
#include "platform/display/Texture.h"
#include "platform/ui/ScrollBar.h"
#include "utils/DebugLog.h"
#include "utils/Utf8.h"
#include "utils/XmlPullReader.h"

namespace ossel {

namespace {

constexpr double PI = 3.141592653589793;

// Seeded on a thread's first draw. Use the reference on the calling thread only: the engine has no
// lock.
std::mt19937_64& randomEngine() {
  thread_local std::mt19937_64 engine{std::random_device{}()};
  return engine;
}

// `count` must be at least 1. Both bounds of the distribution are inclusive, hence the - 1, which
// would wrap to the largest size_t for 0.
std::size_t randomIndex(std::size_t count) {
  std::uniform_int_distribution<std::size_t> pick(0, count - 1);
  return pick(randomEngine());
}

// White space of every kind, and the characters that draw nothing at all.
bool isSpaceCharacter(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200B) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x2060 || c == 0x3000 || c == 0xFEFF;
}

// The shortest fixed-point text of a non-negative finite number: whole digits, then
// the fraction digits (possibly none).
struct DecimalDigits {
  std::string whole;
  std::string fraction;
};

DecimalDigits decimalDigitsOf(double magnitude) {
  // The largest double has 309 whole digits and the tiniest needs about 324 places after the
  // point, so 400 characters hold either.
  std::array<char, 400> buffer{};
  const auto [end, error] =
      std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude,
                    std::chars_format::fixed);
  const std::string text = error == std::errc() ? std::string(buffer.data(), end) : "0";
  const auto point = text.find('.');
  if (point == std::string::npos) return {text, ""};
  return {text.substr(0, point), text.substr(point + 1)};
}

// Adds one to a run of decimal digits, growing it on a carry out of the top.
void incrementDigits(std::string& digits) {
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    if (*it != '9') {
      ++*it;
      return;
    }
    *it = '0';
  }
  // Reached when no digit stopped the carry: "999" has become "000" and now turns into "1000".
  digits.insert(digits.begin(), '1');
}

std::string groupThousands(const std::string& whole) {
  std::string grouped;
  const std::size_t length = whole.size();
  for (std::size_t i = 0; i < length; ++i) {
    // A comma goes before a digit when the digits left, this one included, are a multiple of
    // three: in "1234567" at i = 1 (6 left) and i = 4 (3 left), giving "1,234,567".
    if (i > 0 && (length - i) % 3 == 0) grouped += ',';
    grouped += whole[i];
  }
  return grouped;
}

std::size_t wholeDigitCount(double amount) {
  return decimalDigitsOf(std::fabs(amount)).whole.size();
}

std::string twoDigits(unsigned value) {
  return std::string(1, static_cast<char>('0' + value / 10 % 10)) +
         static_cast<char>('0' + value % 10);
}

std::string lowerCase(std::string text) {
  // The lambda takes unsigned char because std::tolower is undefined for the negative values a
  // plain char can hold.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

Value nullableText(const std::optional<std::string>& text) {
  return RecordFields::optionalTextValue(text);
}

}  // namespace

// Rounds the shortest decimal digits, not the binary value: 1.005 to two places sees the digit 5
// after "00" and gives "1.01", although the stored double lies just below 1.005. The sign is added
// afterwards, so halves move away from zero: -2.5 to no places gives "-3".
std::string Utils::formatNumber(double number, int decimal) {
  if (!std::isfinite(number)) return number > 0 ? "∞" : (number < 0 ? "-∞" : "NaN");
  const int places = std::max(decimal, 0);
  DecimalDigits digits = decimalDigitsOf(std::fabs(number));
  const auto kept = static_cast<std::size_t>(places);
  // Reads the first digit to be dropped, so it has to run before the resize cuts that digit off.
  const bool roundsUp = digits.fraction.size() > kept && digits.fraction[kept] >= '5';
  digits.fraction.resize(kept, '0');
  if (roundsUp) {
    // Whole and fraction are joined so that a carry can cross the point: 9.996 to two places is
    // "999", becomes "1000" and splits into "10" and "00".
    std::string all = digits.whole + digits.fraction;
    incrementDigits(all);
    digits.whole = all.substr(0, all.size() - kept);
    digits.fraction = all.substr(all.size() - kept);
  }
  // Keeps the minus sign off a value that rounds to nothing: -0.004 to two places gives "0.00".
  const bool isZero = std::all_of(digits.whole.begin(), digits.whole.end(),
                                  [](char c) { return c == '0'; }) &&
                      std::all_of(digits.fraction.begin(), digits.fraction.end(),
                                  [](char c) { return c == '0'; });
  std::string text = (number < 0 && !isZero) ? "-" : "";
  text += groupThousands(digits.whole);
  if (places > 0) text += "." + digits.fraction;
  return text;
}

// The count of whole digits, taken before any rounding, picks the unit: 1234 stays "1,234", 45600
// becomes "46K" and 1500000 becomes "2M". From 16 digits on the result is the infinity sign.
std::string Utils::convertShortAbbreviation(double numv, bool /*hasDecimal*/) {
  if (!std::isfinite(numv)) return "∞";
  const std::size_t digits = wholeDigitCount(numv);
  if (digits <= 3) return formatNumber(numv, std::floor(numv) == numv ? 0 : 2);
  if (digits == 4) return formatNumber(numv, 0);
  if (digits <= 6) return formatNumber(numv / 1e3, 0) + "K";
  if (digits <= 9) return formatNumber(numv / 1e6, 0) + "M";
  if (digits <= 12) return formatNumber(numv / 1e9, 0) + "B";
  if (digits <= 15) return formatNumber(numv / 1e12, 0) + "T";
  return "∞";
}

bool Utils::hasPrice(double price) { return std::isfinite(price) && price > 0; }

std::string Utils::priceDisplayText(double price) {
  return hasPrice(price) ? convertShortAbbreviation(price) : NO_PRICE_TEXT;
}

std::string Utils::plainPriceText(double price) {
  if (!hasPrice(price)) return "";
  // Asking for two places guarantees a point, which stops the removal of zeros: 1200 becomes
  // "1200.00", then "1200.", then "1200", and the zeros of the whole part survive.
  std::string text = formatNumber(price, 2);
  std::erase(text, ',');
  while (text.back() == '0') text.pop_back();
  if (text.back() == '.') text.pop_back();
  return text;
}

std::optional<double> Utils::readTypedAmount(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  if (text.empty()) return 0.0;
  // An empty part passes, which lets "12." and ".5" through. A text whose two parts are both
  // empty, such as ".", is turned away further down.
  const auto digitsOnly = [](std::string_view part) {
    return std::all_of(part.begin(), part.end(),
                       [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
  };
  std::string_view whole = text;
  std::string_view fraction;
  const std::size_t comma = text.rfind(',');
  const std::size_t afterComma = comma == std::string_view::npos ? 0 : text.size() - comma - 1;
  // The last comma is a decimal comma only without a point in the text and with one or two digits
  // after it: "1,234,50" splits into "1,234" and "50", while "1,235" has three digits there and
  // stays a grouped whole number.
  if (text.find('.') == std::string_view::npos && (afterComma == 1 || afterComma == 2) &&
      digitsOnly(text.substr(comma + 1))) {
    whole = text.substr(0, comma);
    fraction = text.substr(comma + 1);
  } else if (const std::size_t point = text.find('.'); point != std::string_view::npos) {
    whole = text.substr(0, point);
    fraction = text.substr(point + 1);
  }
  if (!digitsOnly(fraction)) return std::nullopt;
  // The whole digits, plain or in groups of three after a first group of one to three.
  std::string digits;
  // std::min turns "no comma found" into the end of the text. A lone group may have any length,
  // even none; once there is a comma, the first group needs one to three digits and later ones
  // exactly three, so "1234,567" and "12,34.5" fail.
  for (std::size_t start = 0, group = 0;; ++group) {
    const std::size_t end = std::min(whole.find(',', start), whole.size());
    const std::string_view part = whole.substr(start, end - start);
    const bool grouped = end < whole.size() || group > 0;
    const bool fits = group == 0 ? !grouped || (!part.empty() && part.size() <= 3) : part.size() == 3;
    if (!digitsOnly(part) || !fits) return std::nullopt;
    digits.append(part);
    if (end == whole.size()) break;
    start = end + 1;
  }
  if (digits.empty() && fraction.empty()) return std::nullopt;
  // Both sides of the point get at least one digit. The point fits std::from_chars whatever the
  // locale, since that function ignores it.
  const std::string number = (digits.empty() ? "0" : digits) + "." + (fraction.empty() ? "0" : std::string(fraction));
  double value = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (error != std::errc() || end != number.data() + number.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

bool Utils::isBlank(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size()) {
    const auto character = Utf8::next(text, at);
    // Bytes that yield no character count as content, so a name holding them is not blank. An
    // empty text skips the loop and is blank.
    if (!character || !isSpaceCharacter(*character)) return false;
  }
  return true;
}

bool Utils::isEmptyName(std::string_view text, std::string_view placeholder) {
  return text == placeholder || isBlank(text);
}

std::string Utils::getUniqueId(std::size_t len) {
  // Uniqueness rests on chance alone: the id is not compared with earlier ones.
  const std::size_t symbols = std::strlen(UID_ALPHABET);
  std::string id;
  id.reserve(len);
  for (std::size_t i = 0; i < len; ++i) id += UID_ALPHABET[randomIndex(symbols)];
  return id;
}

std::string Utils::getRowUid() { return getUniqueId(5 + randomIndex(5)); }

std::string Utils::createUniqueId() {
  const std::size_t symbols = std::strlen(LONG_ID_ALPHABET);
  std::string id;
  id.reserve(35);
  for (std::size_t position = 1; position <= 35; ++position) {
    // Positions count from 1, so the dashes leave 8, 4, 4 and 4 symbols before them and 35 - 24 =
    // 11 after the last.
    const bool dash = position == 9 || position == 14 || position == 19 || position == 24;
    id += dash ? '-' : LONG_ID_ALPHABET[randomIndex(symbols)];
  }
  return id;
}

std::optional<std::string> Utils::getRandomItemFromArrayString(
    const std::vector<std::string>& arr) {
  // randomIndex needs at least one item to pick from.
  if (arr.empty()) return std::nullopt;
  return arr[randomIndex(arr.size())];
}

std::string Utils::getXMLDefaultName(bool asDefault) {
  return getXMLDefaultName(asDefault, std::chrono::system_clock::now());
}

std::string Utils::getXMLDefaultName(bool asDefault, std::chrono::system_clock::time_point when) {
  using namespace std::chrono;
  // The clock counts in UTC. floor rounds towards the past, so `when - day` is a time since
  // midnight of 0 or more even for dates before 1970.
  const auto day = floor<days>(when);
  const year_month_day date{day};
  const hh_mm_ss time{floor<seconds>(when - day)};
  const int yearNumber = static_cast<int>(date.year());
  // The year goes in as two halves because twoDigits keeps two digits: 5 March 2024, 07:08:09
  // gives "05" "03" "20" "24" "07" "08" "09".
  std::string stamp = twoDigits(static_cast<unsigned>(date.day())) +
                      twoDigits(static_cast<unsigned>(date.month())) +
                      twoDigits(static_cast<unsigned>(yearNumber / 100)) +
                      twoDigits(static_cast<unsigned>(yearNumber % 100)) +
                      twoDigits(static_cast<unsigned>(time.hours().count())) +
                      twoDigits(static_cast<unsigned>(time.minutes().count())) +
                      twoDigits(static_cast<unsigned>(time.seconds().count()));
  return asDefault ? MASTER_EXPORT_PREFIX + stamp : stamp;
}

// The macros are fixed when the program is built. The label wins over the plain version, and with
// neither defined the text is empty.
std::string Utils::getBuildVersionLabel() {
#ifdef OSSEL_VERSION_LABEL
  return OSSEL_VERSION_LABEL;
#elif defined(OSSEL_VERSION)
  return OSSEL_VERSION;
#else
  return "";
#endif
}

std::string Utils::getBuildVersion() {
#ifdef OSSEL_VERSION
  return OSSEL_VERSION;
#else
  return "";
#endif
}

std::string Utils::getFilenameByURL(const std::string& url) {
  // A url that ends in a separator gives an empty name; one without a separator comes back whole.
  const auto separator = url.find_last_of("/\\");
  return separator == std::string::npos ? url : url.substr(separator + 1);
}

// Mind the parameter order: both x values come first, then both y values.
double Utils::getDistanceBetweenTwoPoints(double x1, double x2, double y1, double y2) {
  return std::hypot(x2 - x1, y2 - y1);
}

// The direction from originPt to targetPt, between -PI and PI.
double Utils::getAngleBetweenTwoPoints(const Point& targetPt, const Point& originPt) {
  return std::atan2(targetPt.y - originPt.y, targetPt.x - originPt.x);
}

double Utils::degreesToRadians(double degrees) { return degrees * PI / 180; }

double Utils::radiansToDegrees(double radians) { return radians * 180 / PI; }

double Utils::degFromRot(double p_rotInput) {
  double degrees = std::fmod(p_rotInput, 360.0);
  if (degrees < 0) degrees += 360;
  // A tiny negative remainder such as -1e-20 plus 360 rounds to 360 itself, which lies outside the
  // range, so it becomes 0.
  return degrees >= 360 ? 0 : degrees;
}

// Sine and cosine drop full turns, and atan2 gives back the signed rest between -PI and PI. Going
// from 10 to 350 degrees is a turn of 340, which comes out as -20 degrees, in radians.
double Utils::getShortestDistanceBetAngles(double angleTo, double currentAngle) {
  const double turn = angleTo - currentAngle;
  return std::atan2(std::sin(turn), std::cos(turn));
}

// "ProfileInfo" is null for a user without a profile, but "_profileInfo" is filled from a default
// Profile even then. unPackUser reads the second one, so its keys must match there.
Value Utils::packUser(const User& user) {
  const Profile profile = user.ProfileInfo().value_or(Profile{});
  return Value{{"deviceId", nullableText(user.deviceId())},
               {"Username", user.Username()},
               {"ProfileInfo", user.ProfileInfo() ? profile.toValue() : Value(nullptr)},
               {"_profileInfo",
                {{"DeviceId", nullableText(profile.DeviceId())},
                 {"Email", nullableText(profile.Email())},
                 {"FirstName", nullableText(profile.FirstName())},
                 {"Id", profile.Id()},
                 {"LastName", nullableText(profile.LastName())},
                 {"MiddleName", nullableText(profile.MiddleName())}}}};
}

// Reads "_profileInfo" and leaves "ProfileInfo" alone. The user gets a profile in every case, even
// when the packed one had none.
User Utils::unPackUser(const Value& obj) {
  User user(RecordFields::readText(obj, "Username", ""), RecordFields::readText(obj, "Password", ""));
  user.setDeviceId(RecordFields::readOptionalText(obj, "deviceId"));
  const Value plainProfile =
      obj.is_object() && obj.contains("_profileInfo") ? obj["_profileInfo"] : Value(nullptr);
  Profile profile;
  profile.setId(RecordFields::readInt(plainProfile, "Id", 0));
  profile.setFirstName(RecordFields::readOptionalText(plainProfile, "FirstName"));
  profile.setMiddleName(RecordFields::readOptionalText(plainProfile, "MiddleName"));
  profile.setLastName(RecordFields::readOptionalText(plainProfile, "LastName"));
  profile.setEmail(RecordFields::readOptionalText(plainProfile, "Email"));
  profile.setDeviceId(RecordFields::readOptionalText(plainProfile, "DeviceId"));
  user.setProfileInfo(profile);
  return user;
}

Value Utils::normalizeChildTypes(const std::string& text) {
  auto parsed = JsonText::read(text, "a child-types text");
  if (parsed.status == JsonText::Status::Read) {
    return parsed.value.is_array() ? std::move(parsed.value) : Value::array();
  }
  // Has to come before the split, which would otherwise cut nested JSON at its commas as if it
  // were a list of names.
  if (parsed.status == JsonText::Status::TooDeep) return Value::array();
  Value parts = Value::array();
  std::size_t start = 0;
  // Parts are kept as they stand, blanks and empty ones included: "a,, b" gives "a", "" and " b".
  while (true) {
    const auto comma = text.find(',', start);
    parts.push_back(text.substr(start, comma == std::string::npos ? std::string::npos
                                                                  : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return parts;
}

bool Utils::checkIsToggleSnippet(const vODataObject& data, const vODataObject& vo) {
  // Entries must stay lower case, since both names are lowered before the comparison. `data` is
  // matched against the trays and `vo` against the items, and both must match.
  static const std::array<const char*, 3> trayNames{"help", "sounds", "notifications"};
  static const std::array<const char*, 7> itemNames{
      "search", "rurarud", "clicks", "disabled", "enabled", "tutorial", "accept notifications"};
  if (!OsselConfig::isSettings(data.domainId)) return false;
  const std::string tray = lowerCase(data.name);
  const std::string item = lowerCase(vo.name);
  const auto matches = [](const std::string& name) {
    return [&name](const char* candidate) { return name == candidate; };
  };
  return std::any_of(trayNames.begin(), trayNames.end(), matches(tray)) &&
         std::any_of(itemNames.begin(), itemNames.end(), matches(item));
}

// Within the bounds of an Infobase file: a text over the size an import reads, a
// document type declaration or nesting deeper than the format's is not valid. The
// document is read through, element by element, without building it.
bool Utils::isValidXML(const std::string& text) {
  XmlPullReader document(text);
  while (true) {
    switch (document.next()) {
      case XmlPullReader::Event::StartElement:
      case XmlPullReader::Event::EndElement:
        break;
      // Comes only once the root element has closed; a text without an element or with one left
      // open ends in Refused.
      case XmlPullReader::Event::EndOfDocument:
        return true;
      case XmlPullReader::Event::Refused:
        return false;
    }
  }
}

void Utils::checkPixieObject(const vODataObject& data, const std::string& msg) {
  DebugLog::writeLine("checkPixieObject " + msg + " id: " + std::to_string(data.id) +
                      " parentId: " + std::to_string(data.parentId) +
                      " typeId: " + std::to_string(data.typeId) + " name: " + data.name);
  if (!data.pixieObject) return;
  const PixieObject& lists = *data.pixieObject;
  // The longest list sets the number of lines, and "n/a" fills the gaps of the shorter ones.
  const std::size_t count = std::max({lists.smallThumbnailURL.size(),
                                      lists.largeThumbnailURL.size(), lists.maxPictureURL.size()});
  const auto fileAt = [](const std::vector<std::string>& list, std::size_t i) {
    return i < list.size() ? getFilenameByURL(list[i]) : std::string("n/a");
  };
  for (std::size_t i = 0; i < count; ++i) {
    DebugLog::writeLine("  [" + std::to_string(i) + "] " + fileAt(lists.smallThumbnailURL, i) +
                        " | " + fileAt(lists.largeThumbnailURL, i) + " | " +
                        fileAt(lists.maxPictureURL, i));
  }
}

double Utils::getPixieAddedHeight(std::size_t imgLoaderLength, double targetHeight) {
  return imgLoaderLength % 2 == 1 ? targetHeight : 0;
}

void Utils::placeByCentreOffset(DisplayObject& dO, double w, double h, double baseW, double baseH, double scale,
                                bool center) {
  // With baseW 800, w = 0.25 gives x = 400 + 200 = 600, and w = -0.5 gives the left edge.
  dO.setPosition(baseW / 2 + w * baseW, baseH / 2 + h * baseH);
  dO.setScale(scale);
  if (center) dO.alignPivotToCenter();
}

Value Utils::setObjectForTween(const DisplayObject& dO) {
  return Value{{"x", dO.x()}, {"y", dO.y()}, {"alpha", dO.alpha()}};
}

std::shared_ptr<ScrollBar> Utils::getSimpleScrollbarVertical() {
  constexpr double WIDTH = 10;
  constexpr double THUMB_HEIGHT_SHARE = 0.4;
  constexpr double ALPHA = 0.3;
  constexpr std::uint32_t WHITE = 0xFFFFFFFF;
  // The stage height is read once, at the call, so set Config::appBounds before making the bar.
  const double height = Config::appBounds.height * THUMB_HEIGHT_SHARE;
  auto thumb = std::make_shared<Button>(Texture::fromColor(WIDTH, height, WHITE));
  auto bar = std::make_shared<ScrollBar>(ScrollBar::Direction::Vertical, std::move(thumb));
  bar->setAlpha(ALPHA);
  return bar;
}

}  // namespace ossel
