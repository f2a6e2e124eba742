/*
 * Builds the factory rows once, on first use, and hands out views of them, whole or split into
 * slices and Settings rows. The same rows can also be turned into the JSON of the factory file.
 * The split goes by position, so the slices must come first and be exactly SLICE_COUNT in number.
 */
#include "workers/FactoryTable.h"

#include <vector>

#include "configurations/OsselConfig.h"

namespace ossel {

namespace {

constexpr int SLICE = 4;
constexpr int TRAY = 0;
constexpr int SNIPPET = 2;
constexpr int SETTINGS = OsselConfig::SETTINGS_DOMAIN;
// Factory ids of the trays that hold other factory rows.
constexpr int HELP = 11;
// These numbers repeat the ids written out in buildRows(). A row that is renumbered there must be
// renumbered here too, or its children would hang under another row.
constexpr int INFOBASE = 12;
constexpr int SOUNDS = 13;
constexpr int NOTIFICATIONS = 14;
constexpr int DELETE = 20;

// The slices carry the configuration's seeded domain names, the Settings rows its
// Settings labels, which the Settings router and the tray views recognise.
std::vector<FactoryRow> buildRows() {
  using C = OsselConfig;
  std::vector<FactoryRow> rows;
  for (const auto& domain : C::SEEDED_DOMAINS) {
    // A slice uses its domain id as its factory id as well. Parent and region 0 put it at the top
    // level.
    rows.push_back({domain.domainId, domain.domainId, SLICE, domain.name, 0, 0, ""});
  }
  // Parents stand before their children, as the seeding needs. The region is the top-level tray
  // and not the direct parent: row 22 has parent 20 but region 12. The last text lists the types
  // of the children: "[0]" for tray 12 with trays below it, "[2]" for tray 20 with snippets.
  const std::vector<FactoryRow> settings = {
      {11, SETTINGS, TRAY, C::SETTINGS_LABEL_HELP, 0, 0, "[2]"},
      {12, SETTINGS, TRAY, C::SETTINGS_LABEL_INFOBASE, 0, 0, "[0]"},
      {13, SETTINGS, TRAY, C::SETTINGS_LABEL_SOUNDS, 0, 0, "[2]"},
      {14, SETTINGS, TRAY, C::SETTINGS_LABEL_NOTIFICATIONS, 0, 0, "[2]"},
      {15, SETTINGS, TRAY, C::SETTINGS_LABEL_EMAIL_US, 0, 0, "[]"},
      {16, SETTINGS, TRAY, C::SETTINGS_LABEL_ABOUT, 0, 0, "[]"},
      {17, SETTINGS, TRAY, C::SETTINGS_LABEL_INFOBASE_EXPORT, INFOBASE, INFOBASE, ""},
      {18, SETTINGS, TRAY, C::SETTINGS_LABEL_INFOBASE_IMPORT, INFOBASE, INFOBASE, ""},
      {19, SETTINGS, TRAY, C::SETTINGS_LABEL_INFOBASE_EMAIL, INFOBASE, INFOBASE, ""},
      {20, SETTINGS, TRAY, C::SETTINGS_LABEL_INFOBASE_DELETE, INFOBASE, INFOBASE, "[2]"},
      {21, SETTINGS, TRAY, C::SETTINGS_LABEL_INFOBASE_RESTORE, INFOBASE, INFOBASE, ""},
      {22, SETTINGS, SNIPPET, C::SETTINGS_LABEL_INFOBASE_DELETE_DOMAINS, DELETE, INFOBASE, ""},
      {23, SETTINGS, SNIPPET, C::SETTINGS_LABEL_INFOBASE_DELETE_TABS, DELETE, INFOBASE, ""},
      {24, SETTINGS, SNIPPET, C::SETTINGS_LABEL_INFOBASE_DELETE_SUBTABS, DELETE, INFOBASE, ""},
      {25, SETTINGS, SNIPPET, C::SETTINGS_LABEL_INFOBASE_DELETE_SNIPPETS, DELETE, INFOBASE, ""},
      {26, SETTINGS, SNIPPET, C::SETTINGS_LABEL_INFOBASE_DELETE_JOTS, DELETE, INFOBASE, ""},
      {27, SETTINGS, SNIPPET, C::SETTINGS_LABEL_INFOBASE_DELETE_PIXIES, DELETE, INFOBASE, ""},
      {28, SETTINGS, SNIPPET, C::SETTINGS_LABEL_INFOBASE_DELETE_EVERYTHING, DELETE, INFOBASE, ""},
      {29, SETTINGS, SNIPPET, C::SETTINGS_LABEL_HELP_TUTORIAL, HELP, HELP, ""},
      {30, SETTINGS, SNIPPET, C::SETTINGS_LABEL_SOUNDS_SEARCH, SOUNDS, SOUNDS, ""},
      {31, SETTINGS, SNIPPET, C::SETTINGS_LABEL_SOUNDS_RURARUD, SOUNDS, SOUNDS, ""},
      {32, SETTINGS, SNIPPET, C::SETTINGS_LABEL_SOUNDS_CLICK, SOUNDS, SOUNDS, ""},
      {33, SETTINGS, SNIPPET, C::SETTINGS_LABEL_NOTIFICATIONS_ACCEPT, NOTIFICATIONS, NOTIFICATIONS, ""},
  };
  rows.insert(rows.end(), settings.begin(), settings.end());
  return rows;
}

const std::vector<FactoryRow>& table() {
  // A static local is built once, even when threads meet here, and lasts until the program ends,
  // so the spans given out stay valid.
  static const std::vector<FactoryRow> rows = buildRows();
  return rows;
}

}  // namespace

std::span<const FactoryRow> FactoryTable::rows() { return table(); }

// first() needs at least SLICE_COUNT rows; with fewer the behaviour is undefined.
std::span<const FactoryRow> FactoryTable::slices() { return rows().first(SLICE_COUNT); }

std::span<const FactoryRow> FactoryTable::settingsRows() { return rows().subspan(SLICE_COUNT); }

// Fields that the table does not carry get fixed texts. The values match what the seeding inserts:
// enabled, price 0, and the name used as content too.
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
  // Keeps the table's order, which is the id order as long as the seeded domains are listed by id.
  for (const auto& row : rows()) file.push_back(factoryFileRow(row));
  return file;
}

std::string FactoryTable::factoryFileText() { return factoryFile().dump(2) + "\n"; }

}  // namespace ossel
