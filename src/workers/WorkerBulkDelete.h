#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/Value.h"
#include "workers/WorkerDataManager.h"
#include "workers/WorkerPixieFiles.h"

namespace ossel {

// The bulk deletes of the Settings rows, restore to factory and the delete of a tray
// with its subtree, made of the store's own list, batch and unit operations. Each action
// runs as one transaction of the store, so it applies completely or leaves the data
// as it was; thumbnail files are deleted only after the rows are gone for good. The
// slices and every row of the Settings domain are never deleted, nor the pictures
// themselves. The object may go as soon as an action has started.
class WorkerBulkDelete {
 public:
  using Progress = std::function<void(const std::string& text)>;
  using Answer = std::function<void(bool success)>;  // "success" or null
  using SlicesAnswer = std::function<void(std::optional<WorkerDataManager::UnitList> slices)>;

  WorkerBulkDelete(WorkerDataManager& store, WorkerPixieFiles files);

  void deleteAllTabs(Progress progress, Answer answer);
  void deleteAllSubTabs(Progress progress, Answer answer);
  void deleteAllSnippets(Progress progress, Answer answer);
  void deleteAllJots(Progress progress, Answer answer);
  void deleteAllPixies(Progress progress, Answer answer);
  void deleteAllDomains(Progress progress, SlicesAnswer answer);
  void deleteEverything(Progress progress, Answer answer);
  // factoryRows: rows in the form of the factory file, written back by id.
  void restoreData(const Value& factoryRows, Answer answer);
  // A tray with everything under it, in one transaction: its row, then a top-level
  // tray's whole subtree (by region) or a sub-tray's items (by parent). Answered once
  // it has committed (or not); the thumbnails of its photo groups go afterwards.
  void deleteTray(std::int32_t trayId, std::int32_t parentId, Answer answer);

 private:
  void deleteTypeAndNormalize(std::int32_t type, const std::string& firstText, const std::string& prefix,
                              Progress progress, Answer answer);

  WorkerDataManager& _store;
  WorkerPixieFiles _files;
};

}  // namespace ossel
