#include "workers/FactoryTable.h"

#include <vector>

namespace ossel {

namespace {

constexpr int SLICE = 4;
constexpr int TRAY = 0;
constexpr int SNIPPET = 2;
constexpr int SETTINGS = 5;
constexpr int INFOBASE = 12;
constexpr int DELETE = 20;

std::vector<FactoryRow> buildRows() {
  return {
      {1, 1, SLICE, "Calendar", 0, 0, ""},
      {2, 2, SLICE, "Home", 0, 0, ""},
      {3, 3, SLICE, "Shopping", 0, 0, ""},
      {4, 4, SLICE, "Finances", 0, 0, ""},
      {5, 5, SLICE, "Settings", 0, 0, ""},
      {6, 6, SLICE, "School", 0, 0, ""},
      {7, 7, SLICE, "Travel", 0, 0, ""},
      {8, 8, SLICE, "Vehicles", 0, 0, ""},
      {9, 9, SLICE, "Leisure", 0, 0, ""},
      {10, 10, SLICE, "Family", 0, 0, ""},
      {11, SETTINGS, TRAY, "Help", 0, 0, "[2]"},
      {12, SETTINGS, TRAY, "Infobase", 0, 0, "[0]"},
      {13, SETTINGS, TRAY, "Sounds", 0, 0, "[2]"},
      {14, SETTINGS, TRAY, "Notifications", 0, 0, "[2]"},
      {15, SETTINGS, TRAY, "Ossel Feedback", 0, 0, "[]"},
      {16, SETTINGS, TRAY, "About", 0, 0, "[]"},
      {17, SETTINGS, TRAY, "Export", INFOBASE, INFOBASE, ""},
      {18, SETTINGS, TRAY, "Import", INFOBASE, INFOBASE, ""},
      {19, SETTINGS, TRAY, "Email", INFOBASE, INFOBASE, ""},
      {20, SETTINGS, TRAY, "Delete", INFOBASE, INFOBASE, "[2]"},
      {21, SETTINGS, TRAY, "Restore to Factory", INFOBASE, INFOBASE, ""},
      {22, SETTINGS, SNIPPET, "Slice", DELETE, INFOBASE, ""},
      {23, SETTINGS, SNIPPET, "Tabs", DELETE, INFOBASE, ""},
      {24, SETTINGS, SNIPPET, "SubTabs", DELETE, INFOBASE, ""},
      {25, SETTINGS, SNIPPET, "Snips", DELETE, INFOBASE, ""},
      {26, SETTINGS, SNIPPET, "Jots", DELETE, INFOBASE, ""},
      {27, SETTINGS, SNIPPET, "Pix", DELETE, INFOBASE, ""},
      {28, SETTINGS, SNIPPET, "Everything", DELETE, INFOBASE, ""},
      {29, SETTINGS, SNIPPET, "Tutorial", 11, 11, ""},
      {30, SETTINGS, SNIPPET, "Search", 13, 13, ""},
      {31, SETTINGS, SNIPPET, "Rurarud", 13, 13, ""},
      {32, SETTINGS, SNIPPET, "Clicks", 13, 13, ""},
      {33, SETTINGS, SNIPPET, "Accept Notifications", 14, 14, ""},
  };
}

const std::vector<FactoryRow>& table() {
  static const std::vector<FactoryRow> rows = buildRows();
  return rows;
}

}  // namespace

std::span<const FactoryRow> FactoryTable::rows() { return table(); }

std::span<const FactoryRow> FactoryTable::slices() { return rows().first(SLICE_COUNT); }

std::span<const FactoryRow> FactoryTable::settingsRows() { return rows().subspan(SLICE_COUNT); }

Value FactoryTable::factoryFileRow(const FactoryRow& row) {
  // The keys in the order of the factory file; an empty text in a numeric key reads as 0.
  Value entry = Value::object();
  entry["bEnable"] = "1";
  entry["nCountId"] = "";
  entry["nDomainId"] = std::to_string(row.domainId);
  entry["nId"] = std::to_string(row.id);
  entry["nParentId"] = std::to_string(row.parentId);
  entry["nPrice"] = "0.0";
  entry["nRegionId"] = std::to_string(row.region);
  entry["nTypeId"] = std::to_string(row.typeId);
  entry["sChildTypes"] = row.childTypes;
  entry["sContent"] = row.name;
  entry["sName"] = row.name;
  entry["sPixieList"] = "";
  entry["sTarget"] = "";
  entry["sThumbPath"] = "";
  return entry;
}

Value FactoryTable::factoryFile() {
  Value file = Value::array();
  for (const auto& row : rows()) file.push_back(factoryFileRow(row));
  return file;
}

std::string FactoryTable::factoryFileText() { return factoryFile().dump(2) + "\n"; }

}  // namespace ossel
