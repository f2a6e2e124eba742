// Every lookup the store runs on the item tree finds its rows through an index: the
// statements are recorded while the data actions run, and each one's query plan is
// read back from the engine.
#include <set>
#include <string>
#include <vector>

#include "StartUpTestHarness.h"
#include "support/UnitRecords.h"

namespace ossel::startuptest {
namespace {

// The statements whose work is the whole table: every row in id order, a search by
// a part of the name (a pattern that begins with "%" cannot use an index), and the
// wipe of every user row (restore and import).
bool readsTheWholeTable(const std::string& sql) {
  return sql == "select * from mainApp order by nId" || sql.find(" like ") != std::string::npos ||
         sql == WorkerDataManager::DELETE_USER_ROWS ||
         sql == WorkerDataManager::SELECT_FIRST_CHILD_OF_EACH_TYPE;
}

class StorePlans : public InThreadWorker {
 protected:
  void SetUp() override {
    InThreadWorker::SetUp();
    store().sqlConnection()->setStatementObserver([this](const std::string& sql) {
      if (sql.find("mainApp") != std::string::npos && sql.rfind("EXPLAIN", 0) != 0) statements.insert(sql);
    });
  }
  void TearDown() override {
    store().sqlConnection()->setStatementObserver(nullptr);
    InThreadWorker::TearDown();
  }

  Value payload(const vODataObject& record) { return MessageCodec::toByteArray(record.toValue()); }

  // The details of the statement's query plan, one line per step.
  std::string planOf(const std::string& sql) {
    std::string plan;
    for (const Value& step : execute("EXPLAIN QUERY PLAN " + sql).rows) plan += step["detail"].get<std::string>() + "\n";
    return plan;
  }

  std::set<std::string> statements;
};

TEST_F(StorePlans, EveryLookupOfTheDataActionsUsesAnIndex) {
  const int tray = insert(0, 3, 0, 0, "Tray");
  const int subTray = insert(0, 3, tray, tray, "Sub");
  insert(2, 3, subTray, tray, "Snippet");
  insert(3, 3, tray, tray, "Pictures", R"({"smallThumbnailURL":[],"largeThumbnailURL":[],"maxPictureURL":[]})");
  const int other = insert(0, 4, 0, 0, "Other");

  vODataObject trayRecord = test::unitRecord(0, 3, 0, 0, "Tray");
  trayRecord.id = tray;
  vODataObject subTrayRecord = test::unitRecord(0, 3, tray, tray, "Sub");
  subTrayRecord.id = subTray;
  vODataObject otherRecord = test::unitRecord(0, 4, 0, 0, "Other");
  otherRecord.id = other;

  dataQuery("requestDomainList");
  dataQuery("requestTrayList", MessageCodec::toByteArray({{"layerLevel", 0}, {"domainId", 3}, {"typeId", 0}}));
  dataQuery("childrenSubTrays", payload(trayRecord));
  dataQuery("addTray", payload(test::unitRecord(0, 3, 0, 0, "New")));
  dataQuery("addUnit", payload(test::unitRecord(1, 3, tray, tray, "Jot")));
  dataQuery("requestUpdateUnit", payload(trayRecord));
  dataQuery("requestUpdateChildType", payload(trayRecord));
  run(Value::array({OsselWorker::GET_PARENT_LIST, payload(subTrayRecord)}));
  run(Value::array({OsselWorker::SEARCH, "Tray"}));
  dataQuery("allData");
  dataQuery("requestDeleteUnit", payload(subTrayRecord));
  dataQuery("requestDeleteUnit", payload(otherRecord));
  for (const char* action : {"globalDeleteAllSnippets", "globalDeleteAllJots", "globalDeleteAllPixies",
                             "globalDeleteAllSubTabs", "globalDeleteAllTabs", "globalDeleteAllDomains",
                             "globalDeleteAllEverything"}) {
    dataQuery(action);
  }
  dataQuery("restoreData", MessageCodec::toByteArray({{"jsonObj", Value::array()}}));
  store().sqlConnection()->setStatementObserver(nullptr);

  ASSERT_GE(statements.size(), 15u);
  for (const std::string& sql : statements) {
    const std::string plan = planOf(sql);
    if (readsTheWholeTable(sql)) continue;
    EXPECT_EQ(plan.find("SCAN mainApp"), std::string::npos) << sql << "\n" << plan;
  }
}

}  // namespace
}  // namespace ossel::startuptest
