#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "mvc/model/vODataObject.h"
#include "platform/SqlConnection.h"
#include "platform/Value.h"

namespace ossel {

// Turns rows of the item-tree table into unit records. A missing or unreadable
// column gives the field's stored default (0, "" or false), so a row always reads
// whole; isSelected is never stored and reads false.
class UnitRowReader {
 public:
  // How a row's stored child types are read: through the shared child-type parser,
  // or (for the search) as a JSON array only.
  enum class ChildTypesRule { Parser, JsonArray };

  [[nodiscard]] static vODataObject fromRow(const Value& row,
                                            ChildTypesRule rule = ChildTypesRule::Parser);
  // The columns of a record, selected in this order, for fromColumns.
  static constexpr const char* UNIT_COLUMNS =
      "nId, nDomainId, nTypeId, sName, sContent, nParentId, sTarget, bEnable, nRegionId, nPrice, sPixieList, "
      "sChildTypes";
  // A record from the values of UNIT_COLUMNS, read as fromRow reads them.
  [[nodiscard]] static vODataObject fromColumns(const std::vector<Value>& columns);
  // No rows gives no list: the store never answers an empty one.
  [[nodiscard]] static std::optional<std::vector<vODataObject>> fromRows(
      const std::vector<Value>& rows, ChildTypesRule rule = ChildTypesRule::Parser);

  // A row reader that appends each row of a running statement to `records`, read as
  // fromRow reads the row once collected, without collecting it first.
  [[nodiscard]] static SqlConnection::RowReader collector(std::shared_ptr<std::vector<vODataObject>> records,
                                                          ChildTypesRule rule = ChildTypesRule::Parser);

  // A stored integer as a record's field holds it: 0 when it is none or does not fit.
  [[nodiscard]] static std::int32_t integerOf(const Value& column);
  // A stored text as a record's field holds it: a number as its text, else "".
  [[nodiscard]] static std::string textOf(const Value& column);
  // Stored picture lists: a missing, empty or malformed text reads as no pictures.
  [[nodiscard]] static std::shared_ptr<PixieObject> readPixieList(const Value& column);
  [[nodiscard]] static Value readChildTypes(const Value& column, ChildTypesRule rule);
  [[nodiscard]] static std::shared_ptr<PixieObject> readPixieText(std::string_view text);
  [[nodiscard]] static Value readChildTypesText(std::string_view text, ChildTypesRule rule);
};

}  // namespace ossel
