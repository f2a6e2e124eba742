#pragma once

namespace ossel {

// The search result action, the import data action and the signal names of the
// worker's database file layer.
struct EventConfig {
  static constexpr const char* SEARCH_RESULT = "searchResult";
  static constexpr const char* DATA_IMPORT = "importData";

  static constexpr const char* SQL_CONNECTED = "sqlconnected";
  static constexpr const char* SQL_ERROR_DATABASE_CREATION = "sqldatabaseerrorcreation";
  static constexpr const char* SQL_ERROR_DATABASE_INITIALIZATION = "sqldatabaseerrorinitialization";
  static constexpr const char* SQL_ERROR_CONNECTION = "connectionError";
  static constexpr const char* SQL_TABLECREATION_ERROR = "tableCreationError";
  static constexpr const char* SQL_TABLECREATION_COMPLETE = "tableCreationComplete";
};

}  // namespace ossel
