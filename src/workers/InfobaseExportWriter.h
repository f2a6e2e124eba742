#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mvc/model/vODataObject.h"

namespace ossel {

class SqlSnapshot;

// The two texts of one Infobase export.
struct InfobaseExport {
  std::string xml;        // declaration line, line feed, the document
  std::string companion;  // compact JSON: export id, child types and picture lists
};

// Writes the Infobase XML and its JSON companion from every row of the item tree.
// The XML holds the tree of slices, trays, sub-trays and items; the companion holds
// what the XML does not carry (picture lists, child types) keyed by name and id
// (InfobaseCompanion), and the export id that pairs the two files.
//
// The texts are written as they are made, row by row: only the rows' places in the
// tree (four numbers a row) are held, each row is read when its turn comes, and the
// companion's members, which follow the order of their keys, come from a read sorted
// that way.
class InfobaseExportWriter {
 public:
  static constexpr const char* ROOT_NAME = "ossel";
  static constexpr const char* SERIAL_PREFIX = "ossel_";

  // Takes each piece of a text in turn; false stops the writing.
  using Output = std::function<bool(std::string_view)>;

  // The rows an export is written from.
  class Rows {
   public:
    struct Shape {
      std::int32_t id = 0;
      std::int32_t typeId = 0;
      std::int32_t domainId = 0;
      std::int32_t parentId = 0;
    };
    virtual ~Rows() = default;
    // Every row's place, in ascending id. Used by one thread at a time.
    virtual bool shapes(std::vector<Shape>& into) = 0;
    virtual std::optional<vODataObject> record(std::int32_t id) = 0;
    // The rows of these ids (ascending), in id order; `each` gives false to stop.
    virtual bool records(const std::vector<std::int32_t>& ids, const std::function<bool(const vODataObject&)>& each) = 0;
    // Every row but the slices, ordered by name and then id (their companion key), each
    // with its id, type, name, picture lists and child types (the rest may be left
    // out); `each` gives false to stop.
    virtual bool inKeyOrder(const std::function<bool(const vODataObject&)>& each) = 0;
  };

  // rows: every row of mainApp in ascending id. The texts in memory.
  static InfobaseExport build(const std::vector<vODataObject>& rows, const std::string& exportId,
                              const std::string& serial);
  // The rows written to the two outputs at once, the document from the first rows and
  // the companion from the second on a thread of its own (two reads of one snapshot
  // for a database, or the same rows at hand); false when no row, a read or a write
  // failed (error says which).
  static bool write(SqlSnapshot& document, SqlSnapshot& companionRows, const std::string& exportId,
                    const std::string& serial, const Output& xml, const Output& companion, std::string& error);
  static bool write(Rows& documentRows, Rows& companionRows, const std::string& exportId, const std::string& serial,
                    const Output& xml, const Output& companion, std::string& error);

  // The serial followed by the local date and time, e.g. "...Wed Jan 15 14:03:02 GMT+0100 2025".
  static std::string exportId(const std::string& serial, std::time_t when);

  // A real number in its shortest form that reads back to the same value: "0", "12",
  // "12.5", exponent form from 1e21 up and below 1e-6.
  static std::string formatNumber(double value);

  // An attribute value with "&", "<", '"' as entity references and line feed,
  // carriage return and tab as hexadecimal character references. Every character
  // that XML 1.0 forbids (NUL and the other control characters, malformed UTF-8) is
  // written as U+FFFD, so that every export is well-formed for any parser and keeps
  // the text around it.
  static void appendEscaped(std::string& out, std::string_view text);
  // The text as the export writes it, unescaped: the forbidden characters as U+FFFD.
  [[nodiscard]] static std::string xmlText(std::string_view text);
};

}  // namespace ossel
