/*
 * Seeds the factory rows inside one store transaction, first the slices and then the Settings
 * rows, each only if its own read finds nothing. Both phases share one Outcome, which collects the
 * new ids so that later rows can name their parents. The steps run as a chain of callbacks, and
 * the final one ends the transaction.
 */
#include "workers/FactorySeeding.h"

#include <utility>
#include <vector>

#include "configurations/OsselConfig.h"
#include "utils/DebugLog.h"

namespace ossel {

namespace {

// 0 stays 0 (the top level); a factory id becomes the id its insert returned.
std::optional<std::int64_t> mapped(int factoryId, const FactorySeeding::Outcome& outcome) {
  if (factoryId == 0) return 0;
  const auto found = outcome.newIds.find(factoryId);
  // No value means that the row's parent or region is not inserted yet, which ends the current
  // batch.
  if (found == outcome.newIds.end()) return std::nullopt;
  return found->second;
}

WorkerDataManager::NewUnit unitOf(const FactoryRow& row, std::int64_t parentId, std::int64_t region) {
  return WorkerDataManager::NewUnit{.domainId = row.domainId,
                                    .name = row.name,
                                    .content = row.name,
                                    .type = row.typeId,
                                    .parentId = static_cast<std::int32_t>(parentId),
                                    .target = "",
                                    .thumbPath = "",
                                    .isEnabled = true,
                                    .region = static_cast<std::int32_t>(region),
                                    .price = 0,
                                    .pixieList = "",
                                    .childTypes = row.childTypes};
}

}  // namespace

void FactorySeeding::insertRows(WorkerDataManager& store, std::span<const FactoryRow> rows,
                                std::shared_ptr<Outcome> outcome, WorkerDataManager::DoneCallback done) {
  // Ends the recursion, and also lets a phase with nothing to seed succeed at once.
  if (rows.empty()) return done(true);
  std::vector<WorkerDataManager::NewUnit> batch;
  for (const FactoryRow& row : rows) {
    const auto parent = mapped(row.parentId, *outcome);
    const auto region = mapped(row.region, *outcome);
    // Stops at the first row that needs an id still to come. The Settings rows go out as 11 to 16,
    // then 17 to 21 (under 12), then 22 to 33 (22 is under 20), so a parent must stand before its
    // children in the table.
    if (!parent || !region) break;
    batch.push_back(unitOf(row, *parent, *region));
  }
  // The first remaining row cannot be resolved and no insert is pending that could change this, so
  // going on would never end.
  if (batch.empty()) {
    DebugLog::log("factory row " + std::to_string(rows.front().id) + " has no parent before it");
    return done(false);
  }
  const auto inserted = rows.first(batch.size());
  const auto rest = rows.subspan(batch.size());
  // The inserts of one batch run one after another in the order started.
  auto remaining = std::make_shared<std::size_t>(batch.size());
  auto stored = std::make_shared<bool>(true);
  for (std::size_t i = 0; i < batch.size(); ++i) {
    // The callbacks outlive this call, so they hold the counters and the outcome by shared
    // pointer. The spans are only views: the rows and the store must last until `done` runs.
    store.addUnit(batch[i], [&store, inserted, rest, outcome, done, remaining, stored,
                             factoryId = inserted[i].id](std::optional<std::int64_t> id) {
      if (id) {
        outcome->newIds[factoryId] = *id;
      } else {
        *stored = false;
      }
      // The last callback alone goes on. A failed insert is reported only after the whole batch
      // has answered, so `done` runs once.
      if (--*remaining > 0) return;
      if (!*stored) return done(false);
      insertRows(store, rest, outcome, done);
    });
  }
}

void FactorySeeding::run(WorkerDataManager& store, Done done) {
  auto outcome = std::make_shared<Outcome>();
  WorkerDataManager* seeded = &store;
  store.runInTransaction(
      [seeded, outcome](const WorkerDataManager::EndTransaction& end) {
        // No rows reads as nothing there; a failed read rolls the whole seeding back.
        seeded->getDomainList([seeded, outcome, end](std::optional<WorkerDataManager::UnitList> slices) {
          outcome->slicesSeeded = !slices;
          // An empty span skips the phase without a special case.
          const auto toSeed = outcome->slicesSeeded ? FactoryTable::slices() : std::span<const FactoryRow>{};
          insertRows(*seeded, toSeed, outcome, [seeded, outcome, end](bool sliced) {
            if (!sliced) return end(false);
            seeded->getConceptListByLevel(
                0, OsselConfig::SETTINGS_DOMAIN, 0,
                [seeded, outcome, end](std::optional<WorkerDataManager::UnitList> trays) {
                  outcome->settingsSeeded = !trays;
                  const auto toSeed =
                      outcome->settingsSeeded ? FactoryTable::settingsRows() : std::span<const FactoryRow>{};
                  // `end` is passed on as the callback, so the result of the last insert commits
                  // the transaction or rolls it back.
                  insertRows(*seeded, toSeed, outcome, end);
                });
          });
        });
      },
      [outcome, done = std::move(done)](bool committed) {
        // The outcome is handed out only after a commit, as the ids gathered before a rollback
        // name no stored rows.
        done(committed ? std::optional<Outcome>(*outcome) : std::nullopt);
      });
}

}  // namespace ossel
