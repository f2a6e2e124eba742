/*
 * Reads item-tree rows into unit records from three shapes: an object keyed by column name, a list
 * of values in a fixed order, and the cells of a row while its statement runs. Plain columns go
 * through small readers that fall back to 0, false or "" for a value they cannot read. The two
 * list columns are read after the plain ones and share the same text readers in all three shapes.
 * For running statements the mapping from columns to fields is worked out on the first row and
 * kept for the rest.
 */
#include "workers/UnitRowReader.h"

#include <cmath>
#include <limits>
#include <string_view>

#include "platform/JsonText.h"
#include "platform/IntegerFit.h"
#include "utils/DebugLog.h"
#include "utils/Utils.h"

namespace ossel {

namespace {

// A stored number that does not fit 32 bits reads as 0, as a missing one does.
std::int32_t readInt(const Value& value) {
  // A boolean counts as 1 or 0, so a flag can be read as an integer.
  if (value.is_boolean()) return value.get<bool>() ? 1 : 0;
  return IntegerFit::of<std::int32_t>(value).value_or(0);
}

// A number kept as text is not parsed: the text "2.5" reads as 0.
double readReal(const Value& value) {
  if (value.is_number()) return value.get<double>();
  return 0;
}

// A number other than 0 is true, 0.5 included; a text reads as false, even "1".
bool readBool(const Value& value) {
  if (value.is_boolean()) return value.get<bool>();
  if (value.is_number()) return value.get<double>() != 0;
  return false;
}

std::string readText(const Value& value) {
  if (value.is_string()) return value.get<std::string>();
  // The number's JSON text, so 12 becomes "12".
  if (value.is_number()) return value.dump();
  return {};
}

// What readText gives as "" (the column's default), told without copying the text.
bool isEmptyText(const Value& value) {
  if (value.is_string()) return value.get_ref<const std::string&>().empty();
  // Null and booleans count as empty because readText gives "" for them. The two functions must
  // change together, or fromRow and fromColumns would skip a list column that has a text.
  return !value.is_number();
}


constexpr std::size_t FIRST_ROOM = 32;

// Other marks a column that fills no field, and also the earlier of two columns with the same
// name.
enum class Column {
  Id, DomainId, TypeId, Name, Content, ParentId, Target, Enable, RegionId, Price,
  PixieList, ChildTypes, Other
};

// By length first: most names are told apart without reading them, and the rest are
// compared against texts of a length known here.
Column columnOf(std::string_view name) {
  const auto is = [name](std::string_view known) { return name == known; };
  // A new name has to go under the case of its own length, such as 7 for "nTypeId"; under another
  // case it would not match.
  switch (name.size()) {
    case 3: return is("nId") ? Column::Id : Column::Other;
    case 5: return is("sName") ? Column::Name : Column::Other;
    case 6: return is("nPrice") ? Column::Price : Column::Other;
    case 7:
      if (is("nTypeId")) return Column::TypeId;
      if (is("sTarget")) return Column::Target;
      return is("bEnable") ? Column::Enable : Column::Other;
    case 8: return is("sContent") ? Column::Content : Column::Other;
    case 9:
      if (is("nDomainId")) return Column::DomainId;
      if (is("nParentId")) return Column::ParentId;
      return is("nRegionId") ? Column::RegionId : Column::Other;
    case 10: return is("sPixieList") ? Column::PixieList : Column::Other;
    case 11: return is("sChildTypes") ? Column::ChildTypes : Column::Other;
    default: return Column::Other;
  }
}

// A stored list of single digits written without spaces ("[]", "[0,2,1]"), as the
// writers store every list, read without a parser; nothing for any other text.
std::optional<Value> digitList(std::string_view text) {
  // The size is tested first: front and back need a character, and size - 2 below must not wrap
  // round.
  if (text.size() < 2 || text.front() != '[' || text.back() != ']') return std::nullopt;
  Value list = Value::array();
  const std::string_view inner = text.substr(1, text.size() - 2);
  // Digits stand at even places and commas at odd ones, hence the step of 2. For "0,2,1" the index
  // takes 0, 2 and 4. For "12" the second character is no comma, so the text is left to the full
  // reader. An empty inner text skips the loop and gives the empty list.
  for (std::size_t at = 0; at < inner.size(); at += 2) {
    const char digit = inner[at];
    if (digit < '0' || digit > '9') return std::nullopt;
    if (at + 1 < inner.size() && inner[at + 1] != ',') return std::nullopt;
    if (at + 1 == inner.size() - 1) return std::nullopt;  // a comma at the end
    list.push_back(static_cast<std::uint64_t>(digit - '0'));  // as the JSON parser gives it
  }
  return list;
}

// The columns of a statement's rows as the record fields they fill, by column index.
std::vector<Column> columnsOf(const SqlRow& row) {
  std::vector<Column> columns;
  const int count = row.columnCount();
  columns.reserve(static_cast<std::size_t>(count));
  for (int index = 0; index < count; ++index) columns.push_back(columnOf(row.columnName(index)));
  // A name that occurs twice ("select nId, mainApp.*") is read from its last column.
  for (int index = 0; index < count; ++index) {
    for (int later = index + 1; later < count; ++later) {
      // With the columns nId, sName, nId the first one becomes Other and the third fills the id.
      if (columns[static_cast<std::size_t>(index)] != Column::Other &&
          row.columnName(index) == row.columnName(later)) {
        columns[static_cast<std::size_t>(index)] = Column::Other;
        break;
      }
    }
  }
  return columns;
}

// The cell readers take the expected type straight from the row and leave other types to the Value
// readers, so that a row read while its statement runs gives the same record as one read by
// fromRow.
std::int32_t readInt(const SqlRow& row, int column) {
  if (row.type(column) == SqlRow::Type::Integer) {
    const std::int64_t number = row.integer(column);
    const bool fits = number >= std::numeric_limits<std::int32_t>::min() && number <= std::numeric_limits<std::int32_t>::max();
    // 5000000000 is above 2147483647, so it reads as 0 and is not cut down to its low 32 bits,
    // which would give 705032704.
    return fits ? static_cast<std::int32_t>(number) : 0;
  }
  return readInt(row.value(column));
}

double readReal(const SqlRow& row, int column) {
  const auto type = row.type(column);
  // Integer cells are taken too, since a whole price may be stored as an integer.
  if (type == SqlRow::Type::Real || type == SqlRow::Type::Integer) return row.real(column);
  return 0;
}

bool readBool(const SqlRow& row, int column) {
  if (row.type(column) == SqlRow::Type::Integer) return row.integer(column) != 0;
  return readBool(row.value(column));
}

std::string readText(const SqlRow& row, int column) {
  if (row.type(column) == SqlRow::Type::Text) return std::string(row.text(column));
  return readText(row.value(column));
}

vODataObject fromCells(const SqlRow& row, const std::vector<Column>& columns, UnitRowReader::ChildTypesRule rule) {
  vODataObject record;
  // A statement may select without some of these columns, so their fields start at 0 and the loop
  // overwrites the ones it finds.
  record.id = 0;
  record.domainId = 0;
  record.typeId = 0;
  record.parentId = 0;
  record.region = 0;
  // The place of each list column, or -1 when the statement has none; the lists are read after the
  // loop.
  int pixieList = -1;
  int childTypes = -1;
  for (int index = 0; index < static_cast<int>(columns.size()); ++index) {
    switch (columns[static_cast<std::size_t>(index)]) {
      case Column::Id: record.id = readInt(row, index); break;
      case Column::DomainId: record.domainId = readInt(row, index); break;
      case Column::TypeId: record.typeId = readInt(row, index); break;
      case Column::Name: record.name = readText(row, index); break;
      case Column::Content: record.content = readText(row, index); break;
      case Column::ParentId: record.parentId = readInt(row, index); break;
      case Column::Target: record.path = readText(row, index); break;
      case Column::Enable: record.isEnabled = readBool(row, index); break;
      case Column::RegionId: record.region = readInt(row, index); break;
      case Column::Price: record.price = readReal(row, index); break;
      case Column::PixieList: pixieList = index; break;
      case Column::ChildTypes: childTypes = index; break;
      case Column::Other: break;
    }
  }
  record.isSelected = false;
  // Stored lists are read where the text lies; a number in their column is read as its text.
  std::string other;
  // The view returned may point into other, which the next call can overwrite, so each text has to
  // be used up before the next one is asked for. A view of a text cell points at the row's own
  // text and must not be kept beyond this row.
  const auto textOf = [&row, &other](int index) -> std::string_view {
    if (row.type(index) == SqlRow::Type::Text) return row.text(index);
    other = readText(row.value(index));
    return other;
  };
  if (pixieList >= 0) record.pixieObject = UnitRowReader::readPixieText(textOf(pixieList));
  if (childTypes >= 0) {
    // A new record's child types are the empty list already, which "[]" also reads as.
    const std::string_view text = textOf(childTypes);
    if (!text.empty() && text != "[]") *record.childTypes = UnitRowReader::readChildTypesText(text, rule);
  }
  return record;
}

}  // namespace

SqlConnection::RowReader UnitRowReader::collector(std::shared_ptr<std::vector<vODataObject>> records,
                                                  ChildTypesRule rule) {
  // The lambda is mutable so that columns lasts from one row to the next. The mapping comes from
  // the first row, so a collector serves one statement: used for another with a different column
  // order, it would fill the wrong fields.
  return [records = std::move(records), rule, columns = std::vector<Column>()](const SqlRow& row) mutable {
    if (columns.empty()) {
      columns = columnsOf(row);
      // Lists of a screen's length grow without moving their records again and again.
      records->reserve(FIRST_ROOM);
    }
    records->push_back(fromCells(row, columns, rule));
  };
}

// One pass over the row's columns: reads are the store's most frequent work.
vODataObject UnitRowReader::fromRow(const Value& row, ChildTypesRule rule) {
  vODataObject record;
  record.id = 0;
  record.domainId = 0;
  record.typeId = 0;
  record.parentId = 0;
  record.region = 0;
  static const Value absent;
  // Both pointers start at a null value, which isEmptyText reports as empty, so a missing list
  // column needs no test of its own. Afterwards they point into row, which outlives their use
  // here.
  const Value* childTypes = &absent;
  const Value* pixieList = &absent;
  // A row that is no object gives a record with default fields.
  if (row.is_object()) {
    for (const auto& [name, value] : row.get_ref<const Value::object_t&>()) {
      switch (columnOf(name)) {
        case Column::Id: record.id = readInt(value); break;
        case Column::DomainId: record.domainId = readInt(value); break;
        case Column::TypeId: record.typeId = readInt(value); break;
        case Column::Name: record.name = readText(value); break;
        case Column::Content: record.content = readText(value); break;
        case Column::ParentId: record.parentId = readInt(value); break;
        case Column::Target: record.path = readText(value); break;
        case Column::Enable: record.isEnabled = readBool(value); break;
        case Column::RegionId: record.region = readInt(value); break;
        case Column::Price: record.price = readReal(value); break;
        case Column::PixieList: pixieList = &value; break;
        case Column::ChildTypes: childTypes = &value; break;
        case Column::Other: break;
      }
    }
  }
  record.isSelected = false;
  if (!isEmptyText(*pixieList)) record.pixieObject = readPixieList(*pixieList);
  // A new record's child types are the empty list already.
  if (!isEmptyText(*childTypes)) *record.childTypes = readChildTypes(*childTypes, rule);
  return record;
}

std::int32_t UnitRowReader::integerOf(const Value& column) { return readInt(column); }

std::string UnitRowReader::textOf(const Value& column) { return readText(column); }

vODataObject UnitRowReader::fromColumns(const std::vector<Value>& columns) {
  static const Value absent;
  // Places past the end of a short list read as null, which gives the field's default.
  const auto at = [&columns](std::size_t index) -> const Value& {
    return index < columns.size() ? columns[index] : absent;
  };
  vODataObject record;
  // The numbers are places in UNIT_COLUMNS, from nId at 0 to sChildTypes at 11. A column added to
  // or moved in that text has to be matched here.
  record.id = readInt(at(0));
  record.domainId = readInt(at(1));
  record.typeId = readInt(at(2));
  record.name = readText(at(3));
  record.content = readText(at(4));
  record.parentId = readInt(at(5));
  record.path = readText(at(6));
  record.isEnabled = readBool(at(7));
  record.region = readInt(at(8));
  record.price = readReal(at(9));
  record.isSelected = false;
  if (!isEmptyText(at(10))) record.pixieObject = readPixieList(at(10));
  if (!isEmptyText(at(11))) *record.childTypes = readChildTypes(at(11), ChildTypesRule::Parser);
  return record;
}

std::optional<std::vector<vODataObject>> UnitRowReader::fromRows(const std::vector<Value>& rows,
                                                                  ChildTypesRule rule) {
  if (rows.empty()) return std::nullopt;
  std::vector<vODataObject> records;
  records.reserve(rows.size());
  for (const Value& row : rows) records.push_back(fromRow(row, rule));
  return records;
}

std::shared_ptr<PixieObject> UnitRowReader::readPixieList(const Value& column) {
  // The temporary text lives until the whole call has returned, so the view made from it stays
  // valid while it is read.
  return readPixieText(readText(column));
}

std::shared_ptr<PixieObject> UnitRowReader::readPixieText(std::string_view text) {
  // Every unit but a photo group is stored with the text "null".
  if (text.empty() || text == "null") return nullptr;
  const auto parsed = JsonText::read(text, "a stored picture-list text");
  if (parsed.status == JsonText::Status::NotJson) {
    DebugLog::log("stored picture lists are not JSON; read as no pictures");
  }
  // Any other status gives no pictures as well, but is not logged here.
  if (parsed.status != JsonText::Status::Read) return nullptr;
  return PixieObject::fromValue(parsed.value);
}

Value UnitRowReader::readChildTypes(const Value& column, ChildTypesRule rule) {
  return readChildTypesText(readText(column), rule);
}

// The cheapest way comes first. "[3,1]" is settled by digitList under either rule, while "[10]"
// and "[1, 2]" (for its space) go on to the reader the rule names.
Value UnitRowReader::readChildTypesText(std::string_view text, ChildTypesRule rule) {
  if (text.empty()) return Value::array();
  if (auto digits = digitList(text)) return std::move(*digits);
  if (rule == ChildTypesRule::Parser) return Utils::normalizeChildTypes(std::string(text));
  auto parsed = JsonText::parse(text, "a stored child-types text");
  // JSON that is no array, such as {"a":1}, reads as the empty list, just as a text that gives no
  // value does.
  return parsed && parsed->is_array() ? std::move(*parsed) : Value::array();
}

}  // namespace ossel
