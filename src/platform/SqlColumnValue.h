#pragma once

#include "platform/Value.h"

struct sqlite3_stmt;

namespace ossel {

// The value of a column of the row a statement stands on, read through the cell's own
// value: one engine call per cell rather than one per part. The value is "unprotected"
// (not locked), which is sound on the one thread that runs the statement.
Value sqlColumnValue(sqlite3_stmt* statement, int column);

}  // namespace ossel
