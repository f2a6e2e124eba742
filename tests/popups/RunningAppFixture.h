/*
 * Boots the whole application for popup tests and lets them read and change its stored data
 * through the real worker. Requests go out as worker commands, and the harness waits until the
 * answer has come, so a test can use them like plain function calls. Records travel encoded by
 * MessageCodec in both directions. Popups are raised by broadcasting on the application's own
 * model, and a listener on that model counts the domain updates that follow.
 */
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "DialogPoints.h"
#include "configurations/ModelEvents.h"
#include "manager/PopupManagerOsselPortrait.h"
#include "mvc/model/OsselModel.h"
#include "mvc/model/vODataObject.h"
#include "mvc/view/OsselApplication.h"
#include "mvc/view/popups/DiririzPopup.h"
#include "mvc/view/popups/PopupRequest.h"
#include "platform/MessageCodec.h"
#include "platform/display/Button.h"
#include "platform/display/Image.h"
#include "support/AppHarness.h"
#include "support/UnitRecords.h"
#include "workers/WorkerManager.h"

namespace ossel::popuptest {

// The booted application with the real worker on a fresh storage folder, with the
// data requests a user's taps would cause made directly through the worker handle.
class RunningAppFixture : public ::testing::Test {
 protected:
  explicit RunningAppFixture(AppHarness::Options options = {}) : harness(options) {}

  void SetUp() override {
    ASSERT_TRUE(harness.waitForStart());
    updates = 0;
    // Connected after the start has finished, so updates broadcast while booting are not counted.
    connection = model().signal().add([this](const std::string& action, const std::string&, const std::any&) {
      if (action == ModelEvents::GLOBAL_UPDATE_DOMAINS) ++updates;
    });
  }
  // The listener captures the fixture, and the harness is the last of the members to be destroyed,
  // so the connection is cut before any of them go.
  void TearDown() override { model().signal().remove(connection); }

  OsselApplication& app() { return *harness.app(); }
  OsselModel& model() { return *app().osselModel(); }
  PopupManagerOsselPortrait& popups() { return *app().popupManager(); }
  template <typename T = DiririzPopup>
  T& popup(const std::string& name) {
    return dynamic_cast<T&>(*popups().getPopup(name));
  }

  // dataQuery through the worker handle; the answer (null when it failed).
  Value dataQuery(const std::string& action, const Value& payload = Value()) {
    bool answered = false;
    Value answer;
    auto onAnswer = [&](const Value& values) {
      // The answer arrives as an array of values, of which the first is kept. An empty array or
      // another kind of value becomes null, which callers read as a failure.
      answer = values.is_array() && !values.empty() ? values.front() : Value();
      answered = true;
    };
    const auto& worker = app().workerManager();
    // Without a payload the argument is left out altogether, not sent as a null value.
    const bool sent = payload.is_null() ? worker->command("dataQuery", {}, onAnswer, action)
                                        : worker->command("dataQuery", {}, onAnswer, action, payload);
    EXPECT_TRUE(sent);
    EXPECT_TRUE(harness.waitUntil([&] { return answered; }));
    return answer;
  }
  std::optional<vODataObject> storedRecord(const std::string& action, const vODataObject& record) {
    const auto stored = MessageCodec::fromByteArray(dataQuery(action, MessageCodec::toByteArray(record.toValue())));
    // A refused record, answered with null, ends here as nullopt.
    if (!stored) return std::nullopt;
    return vODataObject::fromValue(*stored);
  }
  // A tray (type 0) or an item in a domain; a top-level tray when parent is 0.
  vODataObject add(int type, int domain, int parent, int region, const std::string& name) {
    const vODataObject record = test::unitRecord(type, domain, parent, region, name);
    const auto stored = storedRecord(type == 0 ? ModelEvents::DATA_REQUEST_ADD_TRAY : ModelEvents::DATA_REQUEST_ADD_UNIT,
                                     record);
    EXPECT_TRUE(stored.has_value()) << name;
    // If storing failed, the check above has already marked the test as failed. The record as sent
    // is returned so that the test can still run on.
    return stored.value_or(record);
  }
  void setChildTypes(vODataObject tray, const std::vector<int>& types) {
    // The tray is a copy, so the caller's record keeps its old child types.
    tray.childTypes = std::make_shared<Value>(Value(types));
    EXPECT_TRUE(storedRecord(ModelEvents::DATA_REQUEST_UPDATE_CHILDTYPE, tray).has_value());
  }
  std::vector<vODataObject> rows() {
    std::vector<vODataObject> all;
    const auto list = MessageCodec::fromByteArray(dataQuery(ModelEvents::DATA_REQUEST_ALL));
    // An answer that cannot be decoded gives an empty list, just as a database without records
    // does.
    if (!list) return all;
    for (const Value& record : *list) all.push_back(vODataObject::fromValue(record));
    return all;
  }
  std::vector<std::string> sliceNames() {
    std::vector<std::string> names;
    // Read from the model, not the database, so it shows what the application has taken in.
    for (const auto& slice : model().domainList()) names.push_back(slice->name);
    return names;
  }

  void request(const PopupRequest& data, const std::string& message = "") {
    model().broadcastAction(ModelEvents::POPUPEVENT_SHOW_POPUP, message, data);
  }
  void askDelete(int type) {
    PopupRequest data;
    data.name = PopupManagerOsselPortrait::POPUPNAME_DELETE_INFOBASE;
    data.type = type;
    request(data);
  }
  void askRestore() {
    PopupRequest data;
    data.name = PopupManagerOsselPortrait::POPUPNAME_RESTORE_INFOBASE;
    data.type = DiririzPopup::TYPE_RESTORE_INFOBASE;
    data.textureName = "Messages/message_kill_all";
    request(data);
  }

  // Makes the database refuse a statement (a trigger added behind the worker's back).
  void refuse(const std::string& when) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((harness.storage() / "ossel" / "Ossel.db").c_str(), &db), SQLITE_OK);
    // The trigger is stored in the database file, so it also acts on the worker's own connection.
    // With "BEFORE DELETE ON t" as the argument, a delete that reaches a row of t is aborted and
    // its changes are undone. The trigger's name is fixed, so a second call on the same database
    // fails its check.
    const std::string sql = "CREATE TRIGGER refuse " + when + " BEGIN SELECT RAISE(ABORT, 'refused'); END;";
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
  }

  AppHarness harness;
  int updates = 0;
  ModelSignal::Connection connection = 0;
};

}  // namespace ossel::popuptest
