#include "workers/WorkerBulkDelete.h"

#include <algorithm>
#include <charconv>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/IntegerFit.h"
#include "utils/DebugLog.h"
#include "workers/UnitRowReader.h"

namespace ossel {

namespace {

constexpr std::int32_t JOT = 1;
constexpr std::int32_t SNIPPET = 2;
constexpr std::int32_t PHOTO_GROUP = 3;
constexpr std::int32_t SLICE = 4;
constexpr std::int32_t SETTINGS_SLICE_ID = 5;

constexpr const char* DELETE_TREE =
    "delete from mainApp where nDomainId!=5 and nTypeId in (0,1,2,3);";
constexpr const char* DELETE_TYPE = "delete from mainApp where nDomainId!=5 and nTypeId=:pTypeId;";
constexpr const char* SELECT_SUB_TABS =
    "select * from mainApp where nDomainId!=5 and nTypeId=0 and nParentId>=1 order by nId;";
constexpr const char* SELECT_PRIMARY_TABS =
    "select * from mainApp where nDomainId!=5 and nTypeId=0 and nParentId==0 order by nId;";
constexpr const char* SELECT_ITEMS_UNDER =
    "select * from mainApp where nDomainId!=5 and nTypeId in (1,2,3) and nParentId in "
    "(select value from json_each(:pParentIds)) order by nId;";
constexpr const char* DELETE_BY_IDS =
    "delete from mainApp where nDomainId!=5 and nId in (select value from json_each(:pIds));";
constexpr const char* SELECT_ALL = "select * from mainApp order by nId";
constexpr const char* SELECT_SLICES = "select * from mainApp where nTypeId=4 order by nId;";
constexpr const char* UPDATE_CHILD_TYPES = "update mainApp set sChildTypes=:pChildTypes where nId = :pId";
constexpr const char* UPDATE_UNIT =
    "update mainApp set sName=:pName, sContent=:pContent, nTypeId=:pTypeId, bEnable=:pEnable, "
    "nRegionId=:pRegionId, nPrice=:pPrice, sChildTypes=:pChildTypes, sPixieList=:pPixieList "
    "where nId = :pId";
constexpr const char* WIPE = "delete from mainApp where nTypeId!=4 and nDomainId!=5;";
constexpr const char* SELECT_PHOTO_GROUPS_OUTSIDE =
    "select * from mainApp where nTypeId=3 and nDomainId!=5 order by nId;";
constexpr const char* SELECT_PHOTO_GROUPS_IN_REGION =
    "select * from mainApp where nTypeId=3 and nRegionId=:pId order by nId;";
constexpr const char* SELECT_PHOTO_GROUPS_UNDER =
    "select * from mainApp where nTypeId=3 and nParentId=:pId order by nId;";
constexpr const char* DELETE_REGION = "delete from mainApp where nRegionId=:pId;";
constexpr const char* DELETE_CHILDREN = "delete from mainApp where nParentId=:pId;";

constexpr const char* DELETING_TABS = "Deleting Tabs...";
constexpr const char* DELETING_SUB_TABS = "\nDeleting Sub Tabs...";
constexpr const char* EVALUATING_SUB_TABS = "Evaluating Sub Tabs...";
constexpr const char* DELETING_PARENT_LIST = "\nDeleting parent list...";
constexpr const char* DELETING_CHILD_TYPES = "\nDeleting child types...";
constexpr const char* DELETING_SNIPPETS = "Deleting Snippets...";
constexpr const char* SNIPPETS_DELETED = "Snippets deleted.\n";
constexpr const char* DELETING_JOTS = "Deleting Jots...";
constexpr const char* JOTS_DELETED = "Jots deleted.\n";
constexpr const char* DELETING_PIXIES = "Deleting Pixies...";
constexpr const char* NORMALIZING_TYPES = "Normalizing types...";
constexpr const char* DELETING_SLICES = "Deleting Slices...";
constexpr const char* UPDATING_SLICES = "Updating Slices...";

using UnitList = WorkerDataManager::UnitList;
using Transaction = std::shared_ptr<SqlTransaction>;

UnitList recordsOf(const SqlResult& result) { return UnitRowReader::fromRows(result.rows).value_or(UnitList{}); }

Value idsOf(const UnitList& units) {
  Value ids = Value::array();
  for (const auto& unit : units) ids.push_back(unit.id);
  return ids;
}

void say(const WorkerBulkDelete::Progress& progress, const std::string& text) {
  if (progress) progress(text);
}

// The first 0 (the sub-tray mark) taken out of a tray's child types.
Value withoutSubTrayMark(const Value& childTypes) {
  Value types = childTypes.is_array() ? childTypes : Value::array();
  const auto mark = std::find_if(types.begin(), types.end(), [](const Value& type) {
    return (type.is_number_integer() && type.get<std::int64_t>() == 0) || (type.is_string() && type == "0");
  });
  if (mark != types.end()) types.erase(mark);
  return types;
}

// Recomputes the child types of every tray (the Settings domain's too) inside the
// transaction; fails when there is no tray at all, as the store's normalisation does.
void normalizeChildTypes(const Transaction& transaction, const WorkerBulkDelete::Progress& progress,
                         std::function<void()> next) {
  transaction->execute(SELECT_ALL, Value::object(), [transaction, progress, next](const SqlResult& all) {
    if (all.rows.empty()) return transaction->rollback();
    say(progress, NORMALIZING_TYPES);
    const UnitList rows = recordsOf(all);
    std::vector<SqlTransaction::Statement> updates;
    for (const auto& row : rows) {
      if (row.typeId != 0) continue;
      updates.push_back({UPDATE_CHILD_TYPES,
                         {{":pChildTypes", WorkerDataManager::collectChildTypes(rows, row.id).dump()},
                          {":pId", row.id}}});
    }
    if (updates.empty()) return transaction->rollback();
    transaction->executeAll(std::move(updates), [next](const std::vector<SqlResult>&) { next(); });
  });
}

Value blankSlice(const vODataObject& slice, bool enabled, std::int32_t region) {
  return {{":pName", ""},     {":pContent", ""},     {":pTypeId", SLICE},  {":pEnable", enabled ? 1 : 0},
          {":pRegionId", region}, {":pPrice", 0.0}, {":pChildTypes", ""}, {":pPixieList", ""},
          {":pId", slice.id}};
}

// A text of the factory file read as a number; an empty text (or anything else) is 0.
template <typename Number>
Number numberOf(const Value& row, const char* key) {
  const auto found = row.is_object() ? row.find(key) : row.end();
  if (found == row.end()) return 0;
  if (found->is_number()) {
    if constexpr (std::is_integral_v<Number>) return IntegerFit::of<Number>(*found).value_or(0);
    return found->get<Number>();
  }
  if (!found->is_string()) return 0;
  const std::string text = found->get<std::string>();
  Number number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  return error == std::errc() ? number : 0;
}

std::string textOf(const Value& row, const char* key) {
  const auto found = row.is_object() ? row.find(key) : row.end();
  return found != row.end() && found->is_string() ? found->get<std::string>() : std::string();
}

SqlTransaction::Statement restoreOf(const Value& row) {
  const auto typeId = numberOf<std::int32_t>(row, "nTypeId");
  const bool enabled = typeId == SLICE || !textOf(row, "bEnable").empty();
  return {UPDATE_UNIT,
          {{":pName", textOf(row, "sName")},
           {":pContent", textOf(row, "sContent")},
           {":pTypeId", typeId},
           {":pEnable", enabled ? 1 : 0},
           {":pRegionId", numberOf<std::int32_t>(row, "nRegionId")},
           {":pPrice", numberOf<double>(row, "nPrice")},
           {":pChildTypes", textOf(row, "sChildTypes")},
           {":pPixieList", textOf(row, "sPixieList")},
           {":pId", numberOf<std::int64_t>(row, "nId")}}};
}

// Reads the photo groups that a delete will remove, so that their thumbnails can go
// once the delete is committed.
void collectPhotoGroups(const Transaction& transaction, const std::string& sql, const Value& parameters,
                        std::shared_ptr<UnitList> into, std::function<void()> next) {
  transaction->execute(sql, parameters, [into, next](const SqlResult& found) {
    *into = recordsOf(found);
    next();
  });
}

}  // namespace

WorkerBulkDelete::WorkerBulkDelete(WorkerDataManager& store, WorkerPixieFiles files)
    : _store(store), _files(std::move(files)) {}

void WorkerBulkDelete::transact(Body body, std::function<void(bool committed)> finished) {
  _store.runExclusive([body = std::move(body), finished = std::move(finished)](
                          const std::shared_ptr<SqlConnection>& connection, WorkerDataManager::Release release) {
    SqlTransaction::run(connection, body, [release, finished](bool committed) {
      release();
      finished(committed);
    });
  });
}

void WorkerBulkDelete::deleteAllTabs(Progress progress, Answer answer) {
  say(progress, DELETING_TABS);
  transact(
      [](const Transaction& transaction) {
        transaction->execute(DELETE_TREE, Value::object(), [transaction](const SqlResult&) { transaction->commit(); });
      },
      [files = _files, answer = std::move(answer)](bool committed) {
        if (!committed) return answer(false);
        files.deleteAllImageFiles([answer] { answer(true); });
      });
}

void WorkerBulkDelete::deleteAllSubTabs(Progress progress, Answer answer) {
  say(progress, DELETING_SUB_TABS);
  auto subTrays = std::make_shared<UnitList>();
  auto items = std::make_shared<UnitList>();
  transact(
      [progress, subTrays, items](const Transaction& transaction) {
        transaction->execute(SELECT_SUB_TABS, Value::object(), [=](const SqlResult& found) {
          *subTrays = recordsOf(found);
          if (subTrays->empty()) return transaction->commit();
          say(progress, EVALUATING_SUB_TABS);
          transaction->execute(SELECT_ITEMS_UNDER, {{":pParentIds", idsOf(*subTrays).dump()}},
                               [=](const SqlResult& under) {
            *items = recordsOf(under);
            if (!items->empty()) say(progress, DELETING_PARENT_LIST);
            Value ids = idsOf(*subTrays);
            for (const auto& item : *items) ids.push_back(item.id);
            transaction->execute(DELETE_BY_IDS, {{":pIds", ids.dump()}}, [=](const SqlResult&) {
              transaction->execute(SELECT_PRIMARY_TABS, Value::object(), [=](const SqlResult& primary) {
                std::vector<SqlTransaction::Statement> saves;
                for (const auto& tray : recordsOf(primary)) {
                  saves.push_back({UPDATE_CHILD_TYPES,
                                   {{":pChildTypes", withoutSubTrayMark(*tray.childTypes).dump()}, {":pId", tray.id}}});
                }
                transaction->executeAll(std::move(saves),
                                        [transaction](const std::vector<SqlResult>&) { transaction->commit(); });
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
        if (subTrays->empty()) return answer(true);
        if (items->empty()) return finish();
        files.deleteImagesByList(WorkerPixieFiles::thumbnailsOf(*items), finish, progress);
      });
}

void WorkerBulkDelete::deleteTypeAndNormalize(std::int32_t type, const std::string& firstText,
                                              const std::string& prefix, Progress progress, Answer answer) {
  say(progress, firstText);
  const Progress prefixed = [progress, prefix](const std::string& text) { say(progress, prefix + text); };
  transact(
      [type, prefixed](const Transaction& transaction) {
        transaction->execute(DELETE_TYPE, {{":pTypeId", type}}, [transaction, prefixed](const SqlResult&) {
          normalizeChildTypes(transaction, prefixed, [transaction] { transaction->commit(); });
        });
      },
      [answer = std::move(answer)](bool committed) { answer(committed); });
}

void WorkerBulkDelete::deleteAllSnippets(Progress progress, Answer answer) {
  deleteTypeAndNormalize(SNIPPET, DELETING_SNIPPETS, SNIPPETS_DELETED, std::move(progress), std::move(answer));
}

void WorkerBulkDelete::deleteAllJots(Progress progress, Answer answer) {
  deleteTypeAndNormalize(JOT, DELETING_JOTS, JOTS_DELETED, std::move(progress), std::move(answer));
}

void WorkerBulkDelete::deleteAllPixies(Progress progress, Answer answer) {
  say(progress, DELETING_PIXIES);
  transact(
      [](const Transaction& transaction) {
        transaction->execute(DELETE_TYPE, {{":pTypeId", PHOTO_GROUP}}, [transaction](const SqlResult&) {
          normalizeChildTypes(transaction, {}, [transaction] { transaction->commit(); });
        });
      },
      [files = _files, progress, answer = std::move(answer)](bool committed) {
        if (!committed) return answer(false);
        files.deleteAllImageFiles(
            [progress, answer] {
              say(progress, NORMALIZING_TYPES);
              answer(true);
            },
            progress);
      });
}

void WorkerBulkDelete::deleteAllDomains(Progress progress, SlicesAnswer answer) {
  say(progress, DELETING_SLICES);
  auto slices = std::make_shared<UnitList>();
  transact(
      [slices](const Transaction& transaction) {
        transaction->execute(SELECT_SLICES, Value::object(), [transaction, slices](const SqlResult& found) {
          if (found.rows.empty()) return transaction->rollback();
          std::vector<SqlTransaction::Statement> blanks;
          // The Settings slice is known by its id, whatever name it was given.
          for (const auto& slice : recordsOf(found)) {
            if (slice.id != SETTINGS_SLICE_ID) blanks.push_back({UPDATE_UNIT, blankSlice(slice, slice.isEnabled, 0)});
          }
          transaction->executeAll(std::move(blanks), [transaction, slices](const std::vector<SqlResult>&) {
            transaction->execute(SELECT_SLICES, Value::object(), [transaction, slices](const SqlResult& again) {
              *slices = recordsOf(again);
              if (slices->empty()) return transaction->rollback();
              transaction->commit();
            });
          });
        });
      },
      [slices, answer = std::move(answer)](bool committed) {
        answer(committed ? std::optional<UnitList>(*slices) : std::nullopt);
      });
}

void WorkerBulkDelete::deleteEverything(Progress progress, Answer answer) {
  auto photoGroups = std::make_shared<UnitList>();
  transact(
      [progress, photoGroups](const Transaction& transaction) {
        collectPhotoGroups(transaction, SELECT_PHOTO_GROUPS_OUTSIDE, Value::object(), photoGroups, [=] {
          transaction->execute(WIPE, Value::object(), [=](const SqlResult&) {
            say(progress, UPDATING_SLICES);
            transaction->execute(SELECT_SLICES, Value::object(), [transaction](const SqlResult& found) {
              if (found.rows.empty()) return transaction->rollback();
              std::vector<SqlTransaction::Statement> blanks;
              for (const auto& slice : recordsOf(found)) {
                if (slice.domainId != SETTINGS_SLICE_ID) {
                  blanks.push_back({UPDATE_UNIT, blankSlice(slice, true, slice.region)});
                }
              }
              transaction->executeAll(std::move(blanks),
                                      [transaction](const std::vector<SqlResult>&) { transaction->commit(); });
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
  std::vector<SqlTransaction::Statement> restores;
  if (factoryRows.is_array()) {
    for (const Value& row : factoryRows) restores.push_back(restoreOf(row));
  }
  auto photoGroups = std::make_shared<UnitList>();
  transact(
      [photoGroups, restores = std::move(restores)](const Transaction& transaction) {
        collectPhotoGroups(transaction, SELECT_PHOTO_GROUPS_OUTSIDE, Value::object(), photoGroups, [=] {
          transaction->execute(WIPE, Value::object(), [=](const SqlResult&) {
            // A factory row whose id is no longer in the table changes nothing.
            transaction->executeAll(restores, [transaction](const std::vector<SqlResult>&) { transaction->commit(); });
          });
        });
      },
      [files = _files, photoGroups, answer = std::move(answer)](bool committed) {
        if (!committed) return answer(false);
        files.deleteImagesByList(WorkerPixieFiles::thumbnailsOf(*photoGroups), [answer] { answer(true); });
      });
}

void WorkerBulkDelete::continueDeleteChildren(std::int32_t trayId, std::int32_t parentId) {
  const bool topLevel = parentId == 0;
  auto photoGroups = std::make_shared<UnitList>();
  const Value parameters = {{":pId", trayId}};
  transact(
      [topLevel, parameters, photoGroups](const Transaction& transaction) {
        collectPhotoGroups(transaction, topLevel ? SELECT_PHOTO_GROUPS_IN_REGION : SELECT_PHOTO_GROUPS_UNDER,
                           parameters, photoGroups, [=] {
                             transaction->execute(topLevel ? DELETE_REGION : DELETE_CHILDREN, parameters,
                                                  [transaction](const SqlResult&) { transaction->commit(); });
                           });
      },
      [files = _files, trayId, photoGroups](bool committed) {
        if (!committed) {
          DebugLog::writeLine("the items under tray " + std::to_string(trayId) + " could not be deleted");
          return;
        }
        DebugLog::log("deleted the items under tray " + std::to_string(trayId));
        files.deleteImagesByList(WorkerPixieFiles::thumbnailsOf(*photoGroups), [] {});
      });
}

}  // namespace ossel
