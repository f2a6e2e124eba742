/*
 * Turns one SQLite cell into a Value of the matching type, with NULL as a null value.
 */
#include "platform/SqlColumnValue.h"

#include <sqlite3.h>

#include <cstdint>
#include <string>

namespace ossel {

Value sqlColumnValue(sqlite3_stmt* statement, int column) {
  sqlite3_value* cell = sqlite3_column_value(statement, column);
  switch (sqlite3_value_type(cell)) {
    case SQLITE_INTEGER:
      return static_cast<std::int64_t>(sqlite3_value_int64(cell));
    case SQLITE_FLOAT:
      return sqlite3_value_double(cell);
    case SQLITE_TEXT: {
      // The text is fetched before its size: this call may convert the encoding, and
      // sqlite3_value_bytes() then counts the converted UTF-8 bytes.
      const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(cell));
      const auto size = static_cast<std::size_t>(sqlite3_value_bytes(cell));
      Value value(Value::value_t::string);
      if (text != nullptr) value.get_ref<std::string&>().assign(text, size);
      return value;
    }
    case SQLITE_BLOB: {
      const auto* bytes = static_cast<const std::uint8_t*>(sqlite3_value_blob(cell));
      const auto size = static_cast<std::size_t>(sqlite3_value_bytes(cell));
      // SQLite gives a null pointer for a zero-length blob, which becomes an empty binary value
      // here, not null.
      return Value::binary(bytes == nullptr ? Bytes{} : Bytes(bytes, bytes + size));
    }
    default:
      return nullptr;
  }
}

}  // namespace ossel
