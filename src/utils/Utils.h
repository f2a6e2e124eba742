#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Point.h"
#include "platform/Value.h"
#include "platform/display/DisplayObject.h"

namespace ossel {

class User;
class vODataObject;

class ScrollBar;

// Small stateless tools shared by both threads: amount texts, random identifiers,
// export names, the version, angles, the packed device account, child types and the
// Settings toggle test.
class Utils {
 public:
  // Amounts and numbers.
  static std::string convertShortAbbreviation(double numv, bool hasDecimal = false);
  // Fixed-point with `decimal` digits, an exact half rounded up, "," between groups
  // of three whole-number digits.
  static std::string formatNumber(double number, int decimal = 0);
  // Prices. An amount counts as a price when it is a finite number above 0; a
  // snippet shows "$" for anything else and the abbreviation for a price.
  static constexpr const char* NO_PRICE_TEXT = "$";
  static bool hasPrice(double price);
  static std::string priceDisplayText(double price);
  // The price as the user types it: at most two decimals, no grouping ("1234.5").
  static std::string plainPriceText(double price);
  // A price or quantity as the user typed it: digits with at most one decimal point
  // ("12", "12.", ".5"), or with a decimal comma when a comma followed by one or two
  // digits ends it ("2,50", ",5"); whole digits may be grouped by commas in threes
  // ("1,235", "1,234.50"). An empty text is 0. Nothing for any other text: a lone
  // point, signs, letters, badly grouped digits, an amount too large to hold.
  static std::optional<double> readTypedAmount(std::string_view text);

  // Names. A name the user left empty: nothing but white space (also no-break, wide
  // and zero-width spaces and line breaks), or the field's placeholder ("Type...").
  static bool isBlank(std::string_view text);
  static bool isEmptyName(std::string_view text, std::string_view placeholder);

  // Identifiers.
  static constexpr const char* UID_ALPHABET =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789!@#$%^&*()";
  static constexpr const char* LONG_ID_ALPHABET =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  static std::string getUniqueId(std::size_t len = 10);
  // The uid of an inserted row: 5 to 9 symbols.
  static std::string getRowUid();
  // 35 characters: groups of 8, 4, 4, 4 and 11 letters or digits joined by "-".
  static std::string createUniqueId();
  static std::optional<std::string> getRandomItemFromArrayString(
      const std::vector<std::string>& arr);

  // Names and versions.
  static constexpr const char* MASTER_EXPORT_PREFIX = "Ossel_Master_";
  // "Ossel_Master_" and the UTC day, month, year, hour, minute and second (without
  // the prefix when asDefault is false).
  static std::string getXMLDefaultName(bool asDefault = false);
  static std::string getXMLDefaultName(bool asDefault, std::chrono::system_clock::time_point when);
  static std::string getBuildVersionLabel();
  static std::string getBuildVersion();
  // The part after the last "/" or "\".
  static std::string getFilenameByURL(const std::string& url);

  // Angles and geometry (radians unless named otherwise).
  static double getDistanceBetweenTwoPoints(double x1, double x2, double y1, double y2);
  static double getAngleBetweenTwoPoints(const Point& targetPt, const Point& originPt);
  static double degreesToRadians(double degrees);
  static double radiansToDegrees(double radians);
  static double degFromRot(double p_rotInput);  // into [0, 360)
  static double getShortestDistanceBetAngles(double angleTo, double currentAngle);

  // The device account as a plain object for the main thread. The password is a
  // secret and stays on the worker: the packed account does not carry it.
  static Value packUser(const User& user);
  static User unPackUser(const Value& obj);

  // The child types of a stored unit from its non-empty column text: a JSON array as
  // it stands, other JSON as no types, a text nested too deep as no types, and any
  // other text split at its commas.
  static Value normalizeChildTypes(const std::string& text);
  // True for an on/off row of the Settings domain.
  static bool checkIsToggleSnippet(const vODataObject& data, const vODataObject& vo);
  static bool isValidXML(const std::string& text);
  // Dumps a photo group's picture lists to the debug output, whatever its switch.
  static void checkPixieObject(const vODataObject& data, const std::string& msg = "");

  // Places dO at (baseW / 2 + w * baseW, baseH / 2 + h * baseH): w and h are offsets
  // from the centre as shares of the base size. Both scale factors become `scale`;
  // with `center` the pivot moves to the centre of the object's bounds, so that the
  // position names its centre. Gives the object back.
  template <typename Object>
  static std::shared_ptr<Object> organizeObjects(std::shared_ptr<Object> dO, double w, double h, double baseW,
                                                 double baseH, double scale = 1, bool center = true) {
    if (dO) placeByCentreOffset(*dO, w, h, baseW, baseH, scale, center);
    return dO;
  }
  // A new plain object with the object's current x, y and alpha.
  static Value setObjectForTween(const DisplayObject& dO);
  static Value copyObject(const Value& object) { return object; }
  // A vertical scroll bar 10 wide whose thumb is a 10-wide button with a white quad
  // as its skin, 0.4 times the stage height tall, at alpha 0.3.
  static std::shared_ptr<ScrollBar> getSimpleScrollbarVertical();
  // The extra height a two-column grid needs for a last row holding one photo.
  static double getPixieAddedHeight(std::size_t imgLoaderLength, double targetHeight);

 private:
  static void placeByCentreOffset(DisplayObject& dO, double w, double h, double baseW, double baseH, double scale,
                                  bool center);
};

}  // namespace ossel
