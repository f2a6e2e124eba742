#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace ossel {

class SqlConnection;

// A large Infobase in the shape a long-time user's has. The nine slices of one's own
// (all but Settings) hold 50 trays each, every tray two sub-trays; the remaining units
// are items spread evenly over the trays and sub-trays: seven in ten snippets with a
// price, the rest jots. One item name in 10,000 holds "needle"; every name holds
// "item". Units count trays, sub-trays and items together.
class BenchInfobase {
 public:
  static constexpr int TRAYS_PER_SLICE = 50;
  static constexpr int SUB_TRAYS_PER_TRAY = 2;
  static constexpr int OWN_SLICES = 9;
  static constexpr int TRAYS = TRAYS_PER_SLICE * OWN_SLICES;
  static constexpr int SUB_TRAYS = TRAYS * SUB_TRAYS_PER_TRAY;
  // Row ids: trays from FIRST_TRAY_ID, sub-trays from FIRST_SUB_TRAY_ID, items from
  // FIRST_ITEM_ID, above the factory rows of a seeded database.
  static constexpr int FIRST_TRAY_ID = 1000;
  static constexpr int FIRST_SUB_TRAY_ID = 2000;
  static constexpr int FIRST_ITEM_ID = 10000;

  // The statements that add `units` rows to a seeded database (at least the trays and
  // sub-trays), in order; fill() runs them in one transaction.
  static std::vector<std::string> fillStatements(int units);
  // Adds `units` rows through `connection`, waiting on the current run loop; false
  // when a statement failed.
  static bool fill(SqlConnection& connection, int units);
  // The slice (domain id) of the n-th tray, 0-based: 50 trays to a slice, Settings (5)
  // skipped.
  static int sliceOfTray(int tray);
  // A storage folder as the application leaves it with `units` units: started up
  // (factory rows), filled (not at all for 0), and, with `exported`, with the app's own current export
  // ("Ossel_Current.xml" and its companion) in its Infobase folder; false when a step
  // failed.
  static bool prepareFolder(const std::filesystem::path& root, int units, bool exported);
};

}  // namespace ossel
