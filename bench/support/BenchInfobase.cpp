/*
 * Generates a large database in SQL itself: a recursive sequence counts x upwards, and arithmetic
 * on x gives each row its id, slice, parent, type and name, so equal sizes give equal rows. fill()
 * runs these statements one after another inside a transaction. prepareFolder() lets the real
 * worker seed the database first, then fills it over a second connection and, if asked, has the
 * same worker export it.
 */
#include "BenchInfobase.h"

#include <algorithm>
#include <chrono>

#include "BenchWorker.h"
#include "manager/SettingsManager.h"
#include "platform/FileSystem.h"
#include "platform/RunLoop.h"
#include "platform/SqlConnection.h"
#include "platform/Value.h"
#include "workers/OsselWorker.h"

namespace ossel {

namespace {

constexpr const char* COLUMNS =
    "insert into mainApp(nId,nDomainId,nTypeId,sName,sContent,nParentId,sTarget,sThumbPath,bEnable,"
    "nRegionId,nPrice,sPixieList,sChildTypes,sUid,nSubTrayCount) ";

std::string sequence(int count) {
  // x runs from 0 to count - 1: for 3, the row 0 is given and rows are added while x < 2, which
  // makes 0, 1, 2. The first row comes without a test, so a count of 0 would still yield one row;
  // callers need at least 1.
  return "with recursive seq(x) as (select 0 union all select x + 1 from seq where x < " +
         std::to_string(count - 1) + ") ";
}

// The slice of tray number `tray` (an SQL expression): 50 to a slice, 5 skipped.
std::string sliceExpression(const std::string& tray) {
  // Integer division finds the slice, and the comparison counts as 0 or 1 to step over slice 5.
  // Tray 199 gives 3 + 1 + 0 = 4, tray 200 gives 4 + 1 + 1 = 6, and the last, 449, gives 10.
  const std::string slice = "(" + tray + ") / " + std::to_string(BenchInfobase::TRAYS_PER_SLICE);
  return "(" + slice + " + 1 + (" + slice + " >= 4))";
}

}  // namespace

// The same mapping as sliceExpression(), for callers in C++; the two have to change together.
int BenchInfobase::sliceOfTray(int tray) {
  const int slice = tray / TRAYS_PER_SLICE;
  return slice + 1 + (slice >= 4 ? 1 : 0);
}

std::vector<std::string> BenchInfobase::fillStatements(int units) {
  const int containers = TRAYS + SUB_TRAYS;
  // The 450 trays and 900 sub-trays are made whatever the size, so fewer than 1,350 units still
  // give 1,350 rows and no items.
  const int items = std::max(0, units - containers);
  // The id ranges must stay apart: trays take 1000 to 1449, sub-trays 2000 to 2899, items 10000
  // and up.
  const std::string tray = std::to_string(FIRST_TRAY_ID);
  const std::string subTray = std::to_string(FIRST_SUB_TRAY_ID);
  const std::string perTray = std::to_string(SUB_TRAYS_PER_TRAY);
  std::vector<std::string> statements;
  statements.push_back(sequence(TRAYS) + COLUMNS + "select " + tray + " + x, " + sliceExpression("x") +
                       ", 0, 'Tray ' || x, 'Tray ' || x, 0, '', '', 1, 0, 0, 'null', '[0,2,1]', 'bt' || x, " +
                       perTray + " from seq;");
  // Sub-tray s belongs to tray s / 2; parent and region are that tray.
  statements.push_back(sequence(SUB_TRAYS) + COLUMNS + "select " + subTray + " + x, " +
                       sliceExpression("x / " + perTray) + ", 0, 'Sub ' || x, 'Sub ' || x, " + tray + " + x / " +
                       perTray + ", '', '', 1, " + tray + " + x / " + perTray +
                       ", 0, 'null', '[2,1]', 'bs' || x, 0 from seq;");
  if (items > 0) {
    // Item i lies in container c = i % containers: a tray below TRAYS, else a sub-tray.
    const std::string c = "(x % " + std::to_string(containers) + ")";
    const std::string trays = std::to_string(TRAYS);
    // With 1,350 containers, item 453 has c = 453 and lies in sub-tray 2000 + 453 - 450 = 2003.
    // Item 1350 starts over at tray 1000.
    const std::string parent = "case when " + c + " < " + trays + " then " + tray + " + " + c + " else " + subTray +
                               " + " + c + " - " + trays + " end";
    // The region is the top tray even for an item inside a sub-tray: item 453 gets 1000 + 3 / 2 =
    // 1001, the tray that sub-tray 2003 belongs to.
    const std::string region = "case when " + c + " < " + trays + " then " + tray + " + " + c + " else " + tray +
                               " + (" + c + " - " + trays + ") / " + perTray + " end";
    // The same tray as a 0-based number, which is what sliceExpression() takes; an item thus
    // shares the slice of its tray.
    const std::string trayOf = "case when " + c + " < " + trays + " then " + c + " else (" + c + " - " + trays +
                               ") / " + perTray + " end";
    const std::string name = "case when x % 10000 = 7 then 'a needle item ' || x else 'item ' || x end";
    // The last digit of x picks the type: 0 to 6 gives type 2 with a price, 7 to 9 gives type 1 at
    // price 0. Item 1234 is of type 2 and costs 12.34; dividing by 100.0 keeps the cents.
    statements.push_back(sequence(items) + COLUMNS + "select " + std::to_string(FIRST_ITEM_ID) + " + x, " +
                         sliceExpression(trayOf) + ", case when x % 10 < 7 then 2 else 1 end, " + name + ", " +
                         name + ", " + parent + ", '', '', 1, " + region +
                         ", case when x % 10 < 7 then (x % 2000) / 100.0 else 0 end, 'null', '[]', 'bi' || x, 0 "
                         "from seq;");
  }
  return statements;
}

bool BenchInfobase::fill(SqlConnection& connection, int units) {
  std::vector<std::string> statements{"begin;"};
  for (auto& statement : fillStatements(units)) statements.push_back(std::move(statement));
  statements.emplace_back("commit;");
  bool allOk = true;
  // Each statement is awaited before the next is sent. A failed one clears allOk but does not end
  // the loop, so the commit is still reached; a statement without an answer in five minutes does
  // end it.
  for (const auto& statement : statements) {
    bool done = false;
    connection.execute(statement, Value::object(), [&](const SqlResult& result) {
      allOk = allOk && result.ok;
      done = true;
    });
    RunLoop::current().runUntil([&done] { return done; }, std::chrono::minutes(5));
    if (!done) return false;
  }
  return allOk;
}

bool BenchInfobase::prepareFolder(const std::filesystem::path& root, int units, bool exported) {
  for (const char* folder : {"ossel/ossel_data", "ossel/images"}) std::filesystem::create_directories(root / folder);
  SettingsManager::resetInstance();
  bool ok = true;
  {
    // The worker comes first because the rows go into the database it seeds. Being declared before
    // the connection, it is also destroyed after it, and both are gone before the settings are
    // reset again below.
    const BenchWorker worker(root);
    SqlConnection connection;
    bool opened = false;
    connection.open((root / "ossel" / "Ossel.db").string(), [&](bool done, const std::string&) {
      ok = done;
      opened = true;
    });
    RunLoop::current().runUntil([&opened] { return opened; });
    // With 0 units the fill is skipped, since fillStatements(0) would still add the trays and
    // sub-trays.
    ok = ok && (units == 0 || fill(connection, units));
    if (ok && exported) {
      bool answered = false;
      worker.handle().command(OsselWorker::EXPORT_FILES, {}, [&](const Value& values) {
        // The worker answers a successful export with the text "NULL" as its first value; an empty
        // answer counts as a failure. The exported file must exist as well.
        ok = !values.empty() && values[0] == "NULL";
        answered = true;
      }, false, false);
      RunLoop::current().runUntil([&answered] { return answered; }, std::chrono::minutes(5));
      ok = ok && answered && FileSystem::exists(root / "ossel" / "ossel_data" / "Ossel_Current.json");
    }
    connection.close();
    // Runs what is still queued on the loop while the connection and the worker are alive.
    RunLoop::current().runPending();
  }
  SettingsManager::resetInstance();
  return ok;
}

}  // namespace ossel
