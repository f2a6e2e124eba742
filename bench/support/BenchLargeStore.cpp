/*
 * Builds a large database on first request for a size and hands the same one to later callers.
 * Construction makes the folder, starts and ends a worker to seed the database, adds the bulk rows
 * through BenchInfobase and then the open tray in a single insert. A failed insert ends the
 * program.
 */
#include "BenchLargeStore.h"

#include <chrono>
#include <cstdlib>
#include <map>
#include <string>

#include "BenchInfobase.h"
#include "BenchWorker.h"
#include "platform/RunLoop.h"
#include "platform/SqlConnection.h"

namespace ossel {

namespace {

// The open tray with its children: two sub-trays, then 19 snippets.
std::string openTrayRows() {
  // The tray and its children take the ids 900 to 921, below BenchInfobase::FIRST_TRAY_ID, so they
  // cannot collide with the bulk rows.
  const int tray = BenchLargeStore::OPEN_TRAY_ID;
  // The values follow the column order of the insert below; the name also serves as content, and
  // the id makes the uid unique.
  const auto row = [](int id, int type, const std::string& name, int parent, int region) {
    return "(" + std::to_string(id) + ",10," + std::to_string(type) + ",'" + name + "','" + name + "'," +
           std::to_string(parent) + ",'','',1," + std::to_string(region) + ",0,'null','[]','open" +
           std::to_string(id) + "',0)";
  };
  std::string rows = row(tray, 0, "Open tray", 0, 0);
  rows += "," + row(tray + 1, 0, "Open sub 1", tray, tray);
  rows += "," + row(tray + 2, 0, "Open sub 2", tray, tray);
  for (int i = 3; i <= BenchLargeStore::OPEN_TRAY_CHILDREN; ++i) {
    rows += "," + row(tray + i, 2, "Open item " + std::to_string(i), tray, tray);
  }
  return "insert into mainApp(nId,nDomainId,nTypeId,sName,sContent,nParentId,sTarget,sThumbPath,bEnable,"
         "nRegionId,nPrice,sPixieList,sChildTypes,sUid,nSubTrayCount) values " + rows + ";";
}

// Waits for one statement; without an answer in five minutes ok is still false, so silence counts
// as failure.
bool run(SqlConnection& connection, const std::string& statement) {
  bool done = false;
  bool ok = false;
  connection.execute(statement, Value::object(), [&](const SqlResult& result) {
    ok = result.ok;
    done = true;
  });
  RunLoop::current().runUntil([&done] { return done; }, std::chrono::minutes(5));
  return ok;
}

}  // namespace

const BenchLargeStore& BenchLargeStore::of(int units) {
  // The map holds pointers, so a reference handed out stays valid when other sizes are added,
  // until the statics are destroyed at exit.
  static std::map<int, std::unique_ptr<BenchLargeStore>> stores;
  auto& store = stores[units];
  // The constructor is private, which std::make_unique could not reach.
  if (!store) store.reset(new BenchLargeStore(units));
  return *store;
}

BenchLargeStore::BenchLargeStore(int units)
    : _folder(std::make_unique<BenchFolder>("large-" + std::to_string(units),
                                          std::initializer_list<std::string>{"ossel", "ossel/ossel_data", "ossel/images"})),
      _units(units) {
  { const BenchWorker seeding(root()); }
  // The seeding worker has already been destroyed at the end of its block, so the rows are added
  // without it.
  SqlConnection connection;
  bool opened = false;
  connection.open(database().string(), [&opened](bool, const std::string&) { opened = true; });
  RunLoop::current().runUntil([&opened] { return opened; });
  if (!BenchInfobase::fill(connection, units) || !run(connection, openTrayRows())) {
    std::abort();  // a benchmark over a half-filled database would measure nothing
  }
  connection.close();
}

}  // namespace ossel
