#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "workers/FactoryTable.h"
#include "workers/WorkerDataManager.h"

namespace ossel {

// The first-run seeding of the factory table with the store's own reads and inserts,
// as one transaction of the store: the ten slices when the table has none, the Settings rows when the
// Settings domain has no top-level tray. A run broken off part-way leaves nothing,
// so the next start seeds again; a failed read fails the seeding instead of passing
// for "nothing there".
class FactorySeeding {
 public:
  struct Outcome {
    bool slicesSeeded = false;
    bool settingsSeeded = false;
    // Factory id -> the id the row got. Parents and regions were taken from these.
    std::map<int, std::int64_t> newIds;
  };
  // nullopt: a statement failed and nothing was kept.
  using Done = std::function<void(std::optional<Outcome>)>;

  static void run(WorkerDataManager& store, Done done);

  // Inserts the rows in table order, each row's parent and region mapped to the ids
  // their own inserts returned; rows whose parents are known go out together. Runs
  // inside the store's transaction; done(false) when a row could not be stored.
  static void insertRows(WorkerDataManager& store, std::span<const FactoryRow> rows,
                         std::shared_ptr<Outcome> outcome, WorkerDataManager::DoneCallback done);
};

}  // namespace ossel
