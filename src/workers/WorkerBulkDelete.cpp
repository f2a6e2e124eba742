/*
 * Runs the large deletes and the factory restore, each as one store transaction, followed by file
 * clean-up where pictures are involved. The first lambda does the database work step by step and
 * reports through end; the second gets the outcome and touches files after a commit. What the
 * second needs is gathered by the first into lists held by shared pointer. Photo groups have to be
 * listed before their rows are deleted, because the file names are worked out from those rows.
 */
#include "workers/WorkerBulkDelete.h"

#include <algorithm>
#include <charconv>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/IntegerFit.h"
#include "utils/DebugLog.h"

namespace ossel {

namespace {

constexpr std::int32_t JOT = 1;
constexpr std::int32_t SNIPPET = 2;
// The selects below write this type out as 3, so the two have to be kept in step.
constexpr std::int32_t PHOTO_GROUP = 3;
constexpr std::int32_t SLICE = 4;
constexpr std::int32_t SETTINGS = WorkerDataManager::SETTINGS_DOMAIN_ID;
// specialDeleteByBatch's type for every tray, sub-tray and item.
constexpr std::int32_t WHOLE_TREE = -1;

// The statements only these actions run, through the store's actionCommandString.
constexpr const char* SELECT_PHOTO_GROUPS_OUTSIDE =
    "select * from mainApp where nTypeId=3 and nDomainId!=5 order by nId;";

// The cascade after a tray delete; the id is a number, so it can stand in the text.
std::string selectPhotoGroupsInRegion(std::int32_t trayId) {
  return "select * from mainApp where nTypeId=3 and nRegionId=" + std::to_string(trayId) + " order by nId;";
}
std::string selectPhotoGroupsUnder(std::int32_t trayId) {
  return "select * from mainApp where nTypeId=3 and nParentId=" + std::to_string(trayId) + " order by nId;";
}
std::string deleteRegion(std::int32_t trayId) {
  return "delete from mainApp where nRegionId=" + std::to_string(trayId) + ";";
}
std::string deleteChildren(std::int32_t trayId) {
  return "delete from mainApp where nParentId=" + std::to_string(trayId) + ";";
}

constexpr const char* DELETING_TABS = "Deleting Tabs...";
constexpr const char* DELETING_SUB_TABS = "\nDeleting Sub Tabs...";
constexpr const char* EVALUATING_SUB_TABS = "Evaluating Sub Tabs...";
constexpr const char* DELETING_PARENT_LIST = "\nDeleting parent list...";
constexpr const char* DELETING_CHILD_TYPES = "\nDeleting child types...";
constexpr const char* DELETING_SNIPPETS = "Deleting Snippets...";
// This text and JOTS_DELETED are used as prefixes of later progress texts, so their line break
// parts the two.
constexpr const char* SNIPPETS_DELETED = "Snippets deleted.\n";
constexpr const char* DELETING_JOTS = "Deleting Jots...";
constexpr const char* JOTS_DELETED = "Jots deleted.\n";
constexpr const char* DELETING_PIXIES = "Deleting Pixies...";
constexpr const char* NORMALIZING_TYPES = "Normalizing types...";
constexpr const char* DELETING_SLICES = "Deleting Slices...";
constexpr const char* UPDATING_SLICES = "Updating Slices...";

using UnitList = WorkerDataManager::UnitList;
using UnitChange = WorkerDataManager::UnitChange;
using Done = WorkerDataManager::DoneCallback;
using End = WorkerDataManager::EndTransaction;

// Calling an empty std::function throws, so this test is what lets a caller pass no progress.
void say(const WorkerBulkDelete::Progress& progress, const std::string& text) {
  if (progress) progress(text);
}

// "12,7,30": the ids of the units, as the store's id lists take them.
std::string idListOf(const UnitList& units, const UnitList& more = {}) {
  std::string list;
  for (const UnitList* group : {&units, &more}) {
    for (const auto& unit : *group) {
      // The comma depends on the list so far and not on the group, so an empty first group leaves
      // no comma in front: no units and then 30 gives "30".
      if (!list.empty()) list += ',';
      list += std::to_string(unit.id);
    }
  }
  return list;
}

// The first 0 (the sub-tray mark) taken out of a tray's child types.
Value withoutSubTrayMark(const Value& childTypes) {
  // Works on a copy, so the tray's record keeps its list; anything but an array counts as an empty
  // list.
  Value types = childTypes.is_array() ? childTypes : Value::array();
  // The mark may be the number 0 or the text "0". From [1,0,2,0] the first 0 goes and [1,2,0] is
  // left.
  const auto mark = std::find_if(types.begin(), types.end(), [](const Value& type) {
    return (type.is_number_integer() && type.get<std::int64_t>() == 0) || (type.is_string() && type == "0");
  });
  // The end iterator names no element and must not be erased.
  if (mark != types.end()) types.erase(mark);
  return types;
}

// step(i, next) for i from 0 to count - 1, each once the one before has answered;
// done(true) after the last, done(false) at the first failure.
void oneAfterAnother(std::size_t count, std::function<void(std::size_t, Done)> step, Done done,
                     std::size_t index = 0) {
  if (index >= count) return done(true);
  // The callback holds its own copies, because this call may have returned by the time the step
  // answers. With a count of 2 the order is step 0, step 1, then done(true) at index 2; a count of
  // 0 gives done(true) at once.
  auto next = [count, step, done, index](bool success) {
    if (!success) return done(false);
    oneAfterAnother(count, step, done, index + 1);
  };
  step(index, std::move(next));
}

void updateEach(WorkerDataManager* store, std::vector<UnitChange> changes, Done done) {
  // Held by shared pointer because step is copied for each index: the copies then share one list,
  // which lives until the last update has answered.
  auto shared = std::make_shared<std::vector<UnitChange>>(std::move(changes));
  oneAfterAnother(
      shared->size(), [store, shared](std::size_t i, Done next) { store->updateUnit((*shared)[i], std::move(next)); },
      std::move(done));
}

// The slice keeps its id and its row and loses its name, content, price, child types and pictures.
// The callers choose the other two fields: deleteAllDomains keeps the enabled flag and sets the
// region to 0, while deleteEverything enables the slice and keeps its region.
UnitChange blankSlice(const vODataObject& slice, bool enabled, std::int32_t region) {
  return UnitChange{.id = slice.id, .name = "", .content = "", .typeId = SLICE, .isEnabled = enabled,
                    .regionId = region, .price = 0, .childTypes = "", .pixieList = ""};
}

// A text of the factory file read as a number; an empty text (or anything else) is 0.
template <typename Number>
Number numberOf(const Value& row, const char* key) {
  // A row that is no object takes its own end here, so the test below treats it like a missing
  // key.
  const auto found = row.is_object() ? row.find(key) : row.end();
  if (found == row.end()) return 0;
  if (found->is_number()) {
    // An integer outside the range of Number becomes 0; a double takes the line below.
    if constexpr (std::is_integral_v<Number>) return IntegerFit::of<Number>(*found).value_or(0);
    return found->get<Number>();
  }
  if (!found->is_string()) return 0;
  const std::string text = found->get<std::string>();
  Number number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  // from_chars skips no leading space and takes no plus sign, so " 12" and "+12" give 0, as does a
  // number out of range.
  return error == std::errc() ? number : 0;
}

std::string textOf(const Value& row, const char* key) {
  const auto found = row.is_object() ? row.find(key) : row.end();
  return found != row.end() && found->is_string() ? found->get<std::string>() : std::string();
}

UnitChange restoreOf(const Value& row) {
  // Read first because the enabled flag depends on it: a slice is enabled whatever the row says,
  // and another unit when its bEnable text is not empty.
  const auto typeId = numberOf<std::int32_t>(row, "nTypeId");
  return UnitChange{.id = numberOf<std::int32_t>(row, "nId"),
                    .name = textOf(row, "sName"),
                    .content = textOf(row, "sContent"),
                    .typeId = typeId,
                    .isEnabled = typeId == SLICE || !textOf(row, "bEnable").empty(),
                    .regionId = numberOf<std::int32_t>(row, "nRegionId"),
                    .price = numberOf<double>(row, "nPrice"),
                    .childTypes = textOf(row, "sChildTypes"),
                    .pixieList = textOf(row, "sPixieList")};
}

// Keeps the photo groups a statement lists, so that their thumbnails can go once
// the rows are deleted for good; then goes on.
void collectPhotoGroups(WorkerDataManager* store, const std::string& select, std::shared_ptr<UnitList> into,
                        std::function<void()> next) {
  store->actionCommandString(
      select,
      [into, next = std::move(next)](std::optional<UnitList> groups) {
        // When no list comes back, into stays empty and next still runs, so the delete goes ahead
        // and there are no files to clean up for it.
        if (groups) *into = std::move(*groups);
        next();
      },
      true);
}

// Runs one of the fixed statements above; done(true) when it ran.
void runStatement(WorkerDataManager* store, const std::string& statement, Done done) {
  store->actionCommandString(statement, [done = std::move(done)](std::optional<UnitList> result) {
    // An empty list still counts as success; a result without a value is the failure.
    done(result.has_value());
  });
}

}  // namespace

WorkerBulkDelete::WorkerBulkDelete(WorkerDataManager& store, WorkerPixieFiles files)
    : _store(store), _files(std::move(files)) {}

void WorkerBulkDelete::deleteAllTabs(Progress progress, Answer answer) {
  say(progress, DELETING_TABS);
  // The lambdas capture the store's pointer and a copy of _files instead of this, so an action can
  // finish after this object is gone. The store itself has to outlive the action.
  WorkerDataManager* store = &_store;
  auto photoGroups = std::make_shared<UnitList>();
  store->runInTransaction(
      [store, photoGroups](End end) {
        collectPhotoGroups(store, SELECT_PHOTO_GROUPS_OUTSIDE, photoGroups,
                           [=] { store->specialDeleteByBatch(SETTINGS, WHOLE_TREE, false, end); });
      },
      [files = _files, photoGroups, answer = std::move(answer)](bool committed) {
        // After a rollback the rows are still there, so their thumbnails have to stay too.
        if (!committed) return answer(false);
        // Only the thumbnails of the deleted rows go: the images folder may hold others.
        files.deleteThumbnailFiles(WorkerPixieFiles::thumbnailNamesOf(*photoGroups), [answer] { answer(true); });
      });
}

void WorkerBulkDelete::deleteAllSubTabs(Progress progress, Answer answer) {
  say(progress, DELETING_SUB_TABS);
  WorkerDataManager* store = &_store;
  auto subTrays = std::make_shared<UnitList>();
  auto items = std::make_shared<UnitList>();
  store->runInTransaction(
      [store, progress, subTrays, items](End end) {
        // No sub-tray reads as nothing; a failed read rolls the transaction back.
        store->getTabList(WorkerDataManager::TAB_TYPE_SUBTAB, [=](std::optional<UnitList> found) {
          if (!found) return end(true);
          *subTrays = std::move(*found);
          say(progress, EVALUATING_SUB_TABS);
          store->getChildrenFromParentList(idListOf(*subTrays), [=](std::optional<UnitList> under) {
            // Without a result items stays empty, and the sub-trays are deleted alone.
            if (under) *items = std::move(*under);
            if (!items->empty()) say(progress, DELETING_PARENT_LIST);
            // Sub-trays 8 and 9 with item 20 go as one list, "8,9,20".
            store->deleteByArrayList(idListOf(*subTrays, *items), [=](bool deleted) {
              if (!deleted) return end(false);
              store->getTabList(WorkerDataManager::TAB_TYPE_PRIMARY, [=](std::optional<UnitList> primary) {
                // Without primary trays the chain has no steps and ends with true, which commits
                // the delete.
                auto trays = std::make_shared<UnitList>(primary.value_or(UnitList{}));
                oneAfterAnother(
                    trays->size(),
                    [store, trays](std::size_t i, Done next) {
                      const vODataObject& tray = (*trays)[i];
                      // The list goes back as JSON text: a tray with [1,0,2] is stored as "[1,2]".
                      // The chain reports straight to end, so one failed update brings the deleted
                      // rows back.
                      store->updateChildTypes(tray.id, withoutSubTrayMark(*tray.childTypes).dump(), std::move(next));
                    },
                    end);
              });
            });
          });
        });
      },
      [files = _files, progress, subTrays, items, answer = std::move(answer)](bool committed) {
        if (!committed) return answer(false);
        const auto finish = [progress, answer] {
          say(progress, DELETING_CHILD_TYPES);
          answer(true);
        };
        // No sub-tray was found, so nothing changed and the child-types text is not sent. With
        // sub-trays but no items, the file step alone is left out.
        if (subTrays->empty()) return answer(true);
        if (items->empty()) return finish();
        files.deleteImagesByList(WorkerPixieFiles::thumbnailsOf(*items), finish, progress);
      });
}

void WorkerBulkDelete::deleteTypeAndNormalize(std::int32_t type, const std::string& firstText,
                                              const std::string& prefix, Progress progress, Answer answer) {
  say(progress, firstText);
  // Each text from the child-type update is sent with the prefix in front, so it repeats that the
  // delete itself is done.
  const Progress prefixed = [progress, prefix](const std::string& text) { say(progress, prefix + text); };
  WorkerDataManager* store = &_store;
  store->runInTransaction(
      [store, type, prefixed](End end) {
        store->specialDeleteByBatch(SETTINGS, type, false, [store, prefixed, end](bool deleted) {
          if (!deleted) return end(false);
          // Runs inside the same transaction, so a failure here also undoes the delete, and the
          // child types stay in step with the rows.
          store->forceUpdateChildTypes(end, prefixed);
        });
      },
      std::move(answer));
}

void WorkerBulkDelete::deleteAllSnippets(Progress progress, Answer answer) {
  deleteTypeAndNormalize(SNIPPET, DELETING_SNIPPETS, SNIPPETS_DELETED, std::move(progress), std::move(answer));
}

void WorkerBulkDelete::deleteAllJots(Progress progress, Answer answer) {
  deleteTypeAndNormalize(JOT, DELETING_JOTS, JOTS_DELETED, std::move(progress), std::move(answer));
}

void WorkerBulkDelete::deleteAllPixies(Progress progress, Answer answer) {
  say(progress, DELETING_PIXIES);
  WorkerDataManager* store = &_store;
  auto photoGroups = std::make_shared<UnitList>();
  store->runInTransaction(
      [store, photoGroups](End end) {
        collectPhotoGroups(store, SELECT_PHOTO_GROUPS_OUTSIDE, photoGroups, [=] {
          store->specialDeleteByBatch(SETTINGS, PHOTO_GROUP, false, [store, end](bool deleted) {
            if (!deleted) return end(false);
            store->forceUpdateChildTypes(end);
          });
        });
      },
      [files = _files, photoGroups, progress, answer = std::move(answer)](bool committed) {
        if (!committed) return answer(false);
        // The callback carries no outcome, so once the rows are committed the answer is true
        // whatever became of the files.
        files.deleteThumbnailFiles(
            WorkerPixieFiles::thumbnailNamesOf(*photoGroups),
            [progress, answer] {
              say(progress, NORMALIZING_TYPES);
              answer(true);
            },
            progress);
      });
}

void WorkerBulkDelete::deleteAllDomains(Progress progress, SlicesAnswer answer) {
  say(progress, DELETING_SLICES);
  WorkerDataManager* store = &_store;
  auto slices = std::make_shared<UnitList>();
  store->runInTransaction(
      [store, slices](End end) {
        store->getDomainList([=](std::optional<UnitList> found) {
          if (!found) return end(false);
          std::vector<UnitChange> blanks;
          // The Settings slice is known by its id, whatever name it was given.
          for (const auto& slice : *found) {
            // Slices are blanked in place, not deleted, so the list read afterwards still holds
            // them.
            if (slice.id != SETTINGS) blanks.push_back(blankSlice(slice, slice.isEnabled, 0));
          }
          updateEach(store, std::move(blanks), [=](bool blanked) {
            if (!blanked) return end(false);
            // Read again so that the answer shows the blanked slices, and before end, so that a
            // failed read still rolls the changes back.
            store->getDomainList([=](std::optional<UnitList> again) {
              if (!again) return end(false);
              *slices = std::move(*again);
              end(true);
            });
          });
        });
      },
      [slices, answer = std::move(answer)](bool committed) {
        // The list is copied out after a commit; after a rollback the caller gets no list, which
        // is how it learns of the failure.
        answer(committed ? std::optional<UnitList>(*slices) : std::nullopt);
      });
}

void WorkerBulkDelete::deleteEverything(Progress progress, Answer answer) {
  WorkerDataManager* store = &_store;
  auto photoGroups = std::make_shared<UnitList>();
  store->runInTransaction(
      [store, progress, photoGroups](End end) {
        collectPhotoGroups(store, SELECT_PHOTO_GROUPS_OUTSIDE, photoGroups, [=] {
          runStatement(store, WorkerDataManager::DELETE_USER_ROWS, [=](bool wiped) {
            if (!wiped) return end(false);
            say(progress, UPDATING_SLICES);
            // The slices are read after the wipe, so the blanks are made from the rows that are
            // still in the table.
            store->getDomainList([=](std::optional<UnitList> slices) {
              if (!slices) return end(false);
              std::vector<UnitChange> blanks;
              for (const auto& slice : *slices) {
                if (slice.domainId != SETTINGS) blanks.push_back(blankSlice(slice, true, slice.region));
              }
              updateEach(store, std::move(blanks), end);
            });
          });
        });
      },
      [files = _files, photoGroups, answer = std::move(answer)](bool committed) {
        if (!committed) return answer(false);
        files.deleteImagesByList(WorkerPixieFiles::thumbnailsOf(*photoGroups), [answer] { answer(true); });
      });
}

void WorkerBulkDelete::restoreData(const Value& factoryRows, Answer answer) {
  // The changes are made before the transaction starts, because factoryRows is a reference that
  // may be gone when the lambda runs.
  std::vector<UnitChange> restores;
  if (factoryRows.is_array()) {
    for (const Value& row : factoryRows) restores.push_back(restoreOf(row));
  }
  WorkerDataManager* store = &_store;
  auto photoGroups = std::make_shared<UnitList>();
  store->runInTransaction(
      [store, photoGroups, restores = std::move(restores)](End end) {
        collectPhotoGroups(store, SELECT_PHOTO_GROUPS_OUTSIDE, photoGroups, [=] {
          // The wipe comes before the updates, and both are in one transaction, so a failed update
          // also brings the user's rows back.
          runStatement(store, WorkerDataManager::DELETE_USER_ROWS, [=](bool wiped) {
            if (!wiped) return end(false);
            // A factory row whose id is no longer in the table changes nothing.
            updateEach(store, restores, end);
          });
        });
      },
      [files = _files, photoGroups, answer = std::move(answer)](bool committed) {
        if (!committed) return answer(false);
        files.deleteImagesByList(WorkerPixieFiles::thumbnailsOf(*photoGroups), [answer] { answer(true); });
      });
}

void WorkerBulkDelete::deleteTray(std::int32_t trayId, std::int32_t parentId, Answer answer) {
  const bool topLevel = parentId == 0;
  WorkerDataManager* store = &_store;
  auto photoGroups = std::make_shared<UnitList>();
  store->runInTransaction(
      [store, topLevel, trayId, photoGroups](End end) {
        // A tray with parent 0 is matched by nRegionId, any other by nParentId. The select and the
        // later delete have to use the same column, or the images removed would not belong to the
        // rows removed.
        const std::string select = topLevel ? selectPhotoGroupsInRegion(trayId) : selectPhotoGroupsUnder(trayId);
        collectPhotoGroups(store, select, photoGroups, [=] {
          store->deleteUnit(trayId, [=](bool deleted) {
            if (!deleted) return end(false);
            // The tray's own row is gone by now; if this second delete fails, the rollback
            // restores it, so no items are left without their tray.
            runStatement(store, topLevel ? deleteRegion(trayId) : deleteChildren(trayId), end);
          });
        });
      },
      [files = _files, trayId, photoGroups, answer = std::move(answer)](bool committed) {
        if (!committed) {
          DebugLog::log("tray " + std::to_string(trayId) + " and the items under it could not be deleted");
          return answer(false);
        }
        // The answer goes out before the images are deleted, so the caller does not wait for the
        // files; the other actions that remove files answer afterwards.
        answer(true);
        files.deleteImagesByList(WorkerPixieFiles::thumbnailsOf(*photoGroups), [] {});
      });
}

}  // namespace ossel
