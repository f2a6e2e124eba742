#include "workers/FactorySeeding.h"

#include <utility>
#include <vector>

#include "utils/DebugLog.h"
#include "utils/Utils.h"

namespace ossel {

namespace {

constexpr const char* SELECT_SLICES = "select nId from mainApp where nTypeId=4 order by nId;";
constexpr const char* SELECT_SETTINGS_TRAYS =
    "select nId from mainApp where nDomainId=5 and nParentId=0 and nTypeId=0 order by nId;";
constexpr const char* INSERT_UNIT =
    "insert into mainApp(nDomainId,nTypeId,sName,sContent,nParentId,sTarget,sThumbPath,bEnable,"
    "nRegionId,nPrice,sPixieList,sChildTypes,sUid) values(:pDomainId,:pTypeId,:pName,:pContent,"
    ":pParentId,:pTarget,:pThumbPath, :pEnable, :pRegionId, :pPrice, :pPixieList, :pChildTypes, "
    ":pUid);";

// 0 stays 0 (the top level); a factory id becomes the id its insert returned.
std::optional<std::int64_t> mapped(int factoryId, const FactorySeeding::Outcome& outcome) {
  if (factoryId == 0) return 0;
  const auto found = outcome.newIds.find(factoryId);
  if (found == outcome.newIds.end()) return std::nullopt;
  return found->second;
}

SqlTransaction::Statement insertOf(const FactoryRow& row, std::int64_t parentId, std::int64_t region) {
  return {INSERT_UNIT,
          {{":pDomainId", row.domainId},
           {":pTypeId", row.typeId},
           {":pName", row.name},
           {":pContent", row.name},
           {":pParentId", parentId},
           {":pTarget", ""},
           {":pThumbPath", ""},
           {":pEnable", 1},
           {":pRegionId", region},
           {":pPrice", 0.0},
           {":pPixieList", ""},
           {":pChildTypes", row.childTypes},
           {":pUid", Utils::getRowUid()}}};
}

}  // namespace

void FactorySeeding::insertRows(const std::shared_ptr<SqlTransaction>& transaction, std::span<const FactoryRow> rows,
                                std::shared_ptr<Outcome> outcome, std::function<void()> next) {
  if (rows.empty()) {
    next();
    return;
  }
  std::vector<SqlTransaction::Statement> batch;
  std::size_t count = 0;
  for (; count < rows.size(); ++count) {
    const auto parent = mapped(rows[count].parentId, *outcome);
    const auto region = mapped(rows[count].region, *outcome);
    if (!parent || !region) break;
    batch.push_back(insertOf(rows[count], *parent, *region));
  }
  if (batch.empty()) {
    DebugLog::log("factory row " + std::to_string(rows.front().id) + " has no parent before it");
    transaction->rollback();
    return;
  }
  const auto inserted = rows.first(count);
  const auto rest = rows.subspan(count);
  transaction->executeAll(std::move(batch), [transaction, inserted, rest, outcome,
                                             next = std::move(next)](const std::vector<SqlResult>& results) {
    for (std::size_t i = 0; i < results.size(); ++i) {
      if (results[i].lastInsertRowId <= 0) {
        transaction->rollback();
        return;
      }
      outcome->newIds[inserted[i].id] = results[i].lastInsertRowId;
    }
    insertRows(transaction, rest, outcome, next);
  });
}

void FactorySeeding::run(WorkerDataManager& store, Done done) {
  auto outcome = std::make_shared<Outcome>();
  store.runExclusive([outcome, done = std::move(done)](const std::shared_ptr<SqlConnection>& connection,
                                                         WorkerDataManager::Release release) {
    SqlTransaction::run(
        connection,
        [outcome](const std::shared_ptr<SqlTransaction>& transaction) {
          transaction->execute(SELECT_SLICES, Value::object(), [transaction, outcome](const SqlResult& slices) {
            outcome->slicesSeeded = slices.rows.empty();
            const auto toSeed = outcome->slicesSeeded ? FactoryTable::slices() : std::span<const FactoryRow>{};
            insertRows(transaction, toSeed, outcome, [transaction, outcome] {
              transaction->execute(SELECT_SETTINGS_TRAYS, Value::object(),
                                   [transaction, outcome](const SqlResult& trays) {
                                     outcome->settingsSeeded = trays.rows.empty();
                                     const auto toSeed = outcome->settingsSeeded ? FactoryTable::settingsRows()
                                                                                 : std::span<const FactoryRow>{};
                                     insertRows(transaction, toSeed, outcome, [transaction] { transaction->commit(); });
                                   });
            });
          });
        },
        [outcome, done, release](bool committed) {
          release();
          done(committed ? std::optional<Outcome>(*outcome) : std::nullopt);
        });
  });
}

}  // namespace ossel
