#pragma once

#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "mvc/model/vODataObject.h"

namespace ossel {

// The two texts of one Infobase export.
struct InfobaseExport {
  std::string xml;        // declaration line, line feed, the document
  std::string companion;  // compact JSON: export id, child types and picture lists
};

// Builds the Infobase XML and its JSON companion from every row of the item tree.
// The XML holds the tree of slices, trays, sub-trays and items; the companion holds
// what the XML does not carry (picture lists, child types) keyed by name and id, and
// the export id that pairs the two files.
class InfobaseExportWriter {
 public:
  static constexpr const char* ROOT_NAME = "ossel";
  static constexpr const char* SERIAL_PREFIX = "ossel_";

  // rows: every row of mainApp in ascending id.
  static InfobaseExport build(const std::vector<vODataObject>& rows, const std::string& exportId,
                              const std::string& serial);

  // The serial followed by the local date and time, e.g. "...Wed Jan 15 14:03:02 GMT+0100 2025".
  static std::string exportId(const std::string& serial, std::time_t when);

  // A real number in its shortest form that reads back to the same value: "0", "12",
  // "12.5", exponent form from 1e21 up and below 1e-6.
  static std::string formatNumber(double value);

  // An attribute value with "&", "<", '"' as entity references and line feed,
  // carriage return and tab as hexadecimal character references. Every character
  // that XML 1.0 forbids (the other control characters, malformed UTF-8) is written
  // as U+FFFD, so that every export is well-formed for any parser.
  static void appendEscaped(std::string& out, std::string_view text);
  // The text as the export writes it, unescaped: the forbidden characters as U+FFFD.
  [[nodiscard]] static std::string xmlText(std::string_view text);
};

}  // namespace ossel
