#pragma once

// The running application on a storage folder of the test's own, with its start
// scene: layers open through the scene (with the trays the model lists for them) or
// by tapping the wheel, and the aligner places them. The real worker stores the rows.

#include <gtest/gtest.h>

#include <any>
#include <cmath>
#include <numbers>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "configurations/ComponentEvents.h"
#include "configurations/Config.h"
#include "configurations/ModelEvents.h"
#include "configurations/OsselConfig.h"
#include "manager/OsselPoolManager.h"
#include "manager/SettingsManager.h"
#include "mvc/controller/LayerComponentOsselController.h"
#include "mvc/controller/TrayComponentController.h"
#include "mvc/model/OsselModel.h"
#include "mvc/model/vODataObject.h"
#include "mvc/view/OsselApplication.h"
#include "manager/PopupManagerOsselPortrait.h"
#include "mvc/model/PixieObject.h"
#include "mvc/view/popups/PopupRequest.h"
#include "mvc/view/components/LayerComponentOssel.h"
#include "mvc/view/components/OsselThumbnailLoader.h"
#include "mvc/view/components/PixieComponentOssel.h"
#include "mvc/view/components/RurarudComponent.h"
#include "mvc/view/components/TrayComponent.h"
#include "mvc/view/scenes/StartScene.h"
#include "platform/MessageCodec.h"
#include "platform/display/Image.h"
#include "platform/display/Sprite.h"
#include "platform/display/TextField.h"
#include "platform/TemporaryFolder.h"
#include "support/AppHarness.h"
#include "support/UnitRecords.h"
#include "workers/WorkerManager.h"

namespace ossel::traytest {

using Record = std::shared_ptr<vODataObject>;


// The model actions sent while a test runs, in order.
struct ActionLog {
  struct Entry {
    std::string action;
    std::string message;
    std::any data;
  };
  std::vector<Entry> entries;
  [[nodiscard]] int count(const std::string& action) const {
    int found = 0;
    for (const auto& entry : entries) found += entry.action == action ? 1 : 0;
    return found;
  }
  [[nodiscard]] const Entry* last(const std::string& action) const {
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
      if (it->action == action) return &*it;
    }
    return nullptr;
  }
  // The message pictures the popups were asked to show, in order.
  [[nodiscard]] std::vector<std::string> messagePictures() const {
    std::vector<std::string> found;
    for (const auto& entry : entries) {
      if (entry.action != ModelEvents::POPUPEVENT_SHOW_POPUP) continue;
      if (const auto* request = std::any_cast<PopupRequest>(&entry.data); request && request->textureName) {
        found.push_back(*request->textureName);
      }
    }
    return found;
  }
  void clear() { entries.clear(); }
};

class TrayFixture : public ::testing::Test {
 protected:
  explicit TrayFixture(AppHarness::Options options = {}) : _options(std::move(options)) {}

  void SetUp() override {
    if (_options.storage.empty()) _options.storage = _storage.path();
    start();
  }

  void TearDown() override { stop(); }

  // The application again on the same storage folder, as after a restart.
  void restart() {
    stop();
    start();
  }

  void start() {
    harness = std::make_unique<AppHarness>(_options);
    ASSERT_TRUE(harness->waitForStart());
    // The wheel fills with the slices and, on a first run, drops in over 5.5 s under
    // the logo intro, which is then tapped away.
    ASSERT_TRUE(harness->waitUntil([this] { return model().domainList().size() == 10; }));
    harness->advanceSeconds(6);
    ASSERT_TRUE(harness->passIntro());
    OsselConfig::hasTutorial = false;
    _connection = model().signal().add([this](const std::string& action, const std::string& message,
                                              const std::any& data) { log.entries.push_back({action, message, data}); });
  }

  void stop() {
    if (!harness) return;
    if (_connection != 0 && harness->app() != nullptr) model().signal().remove(_connection);
    _connection = 0;
    closeLayers(0);
    log.clear();
    harness.reset();
  }

  // --- the app
  OsselApplication& app() { return *harness->app(); }
  OsselModel& model() { return *app().osselModel(); }
  StartScene& scene() { return *app().startScene(); }
  WorkerManager& worker() { return *model().workerManager(); }
  StageHarness& stage() { return harness->stageHarness(); }
  [[nodiscard]] double stageWidth() const { return Config::appBounds.width; }
  [[nodiscard]] double stageHeight() const { return Config::appBounds.height; }

  // --- the worker
  Value call(const std::string& name, const Value& arguments) {
    std::optional<Value> reply;
    const bool sent = worker().commandWithArguments(
        name, [](const Value&) {}, [&reply](const Value& values) { reply = values; }, arguments);
    EXPECT_TRUE(sent) << name;
    if (!sent) return Value();
    EXPECT_TRUE(harness->waitUntil([&reply] { return reply.has_value(); })) << name;
    return reply.value_or(Value());
  }
  Value dataQuery(const std::string& action, const Value& payload = Value()) {
    Value arguments = Value::array({action});
    if (!payload.is_null()) arguments.push_back(payload);
    return call("dataQuery", arguments);
  }
  static Value bytesOf(const vODataObject& record) { return MessageCodec::toByteArray(record.toValue()); }
  static std::optional<vODataObject> recordIn(const Value& values) {
    const Value& payload = values.is_array() && !values.empty() ? values.front() : values;
    if (payload.is_null()) return std::nullopt;
    const auto decoded = MessageCodec::fromByteArray(payload);
    if (!decoded || !decoded->is_object()) return std::nullopt;
    return vODataObject::fromValue(*decoded);
  }

  // Stores a row and answers it as stored.
  vODataObject addRow(int type, int domain, int parent, int region, const std::string& name, double price = 0,
                      bool enabled = true) {
    vODataObject record = test::unitRecord(type, domain, parent, region, name);
    record.price = price;
    record.isEnabled = enabled;
    const auto stored = recordIn(dataQuery("addUnit", bytesOf(record)));
    EXPECT_TRUE(stored.has_value()) << name;
    return stored.value_or(record);
  }
  vODataObject addTrayRow(int domain, const std::string& name, int parent = 0, int region = 0) {
    return addRow(Config::UNIT_TYPE_CONCEPT, domain, parent, region, name);
  }
  void setChildTypes(vODataObject& tray, Value codes) {
    tray.childTypes = std::make_shared<Value>(std::move(codes));
    EXPECT_TRUE(recordIn(dataQuery("requestUpdateChildType", bytesOf(tray))).has_value());
  }
  // Every row of the table, re-read.
  std::vector<vODataObject> rows() {
    const Value reply = dataQuery("allData");
    const Value& payload = reply.is_array() && !reply.empty() ? reply.front() : reply;
    std::vector<vODataObject> found;
    if (payload.is_null()) return found;
    const auto list = MessageCodec::fromByteArray(payload);
    if (!list || !list->is_array()) return found;
    for (const auto& entry : *list) found.push_back(vODataObject::fromValue(entry));
    return found;
  }
  std::optional<vODataObject> row(int id) {
    for (auto& entry : rows()) {
      if (entry.id == id) return entry;
    }
    return std::nullopt;
  }
  // The trays of a slice as the wheel asks for them.
  UnitList trayList(int domain) {
    const Value reply = dataQuery(
        "requestTrayList", MessageCodec::toByteArray(Value{{"layerLevel", 0}, {"domainId", domain}, {"typeId", 0}}));
    const Value& payload = reply.is_array() && !reply.empty() ? reply.front() : reply;
    UnitList list;
    if (!payload.is_array()) return list;
    for (const auto& entry : payload) list.push_back(std::make_shared<vODataObject>(vODataObject::fromValue(entry)));
    return list;
  }
  Record slice(int domain) {
    for (const auto& record : model().domainList()) {
      if (record && record->id == domain) return std::make_shared<vODataObject>(record->clone());
    }
    auto record = std::make_shared<vODataObject>();
    record->id = domain;
    record->domainId = domain;
    record->typeId = Config::UNIT_TYPE_DOMAIN;
    record->parentId = 0;
    record->region = 0;
    return record;
  }

  // --- layers, opened and closed by the start scene
  [[nodiscard]] const std::vector<std::shared_ptr<LayerComponentOssel>>& layers() { return scene().activeLayers(); }
  // The next layer for the record, listing copies of the trays; null when none opened.
  std::shared_ptr<LayerComponentOssel> openLayer(const Record& data, const UnitList& trays) {
    const std::size_t position = layers().size();
    if (position >= 2) return nullptr;
    UnitList copy;
    for (const auto& tray : trays) copy.push_back(std::make_shared<vODataObject>(tray->clone()));
    model().conceptList()[position] = copy;
    scene().openLayer(data);
    return layers().size() > position ? layers()[position] : nullptr;
  }
  std::shared_ptr<LayerComponentOssel> openSlice(int domain) { return openLayer(slice(domain), trayList(domain)); }
  // A point halfway out on slice i (domain i + 1) where the wheel stands now.
  Point slicePoint(int index) {
    constexpr double PI = std::numbers::pi;
    auto& wheel = *scene().wheel();
    const double degrees = -72 + 36 * index + wheel.rurarud()->rotation() * 180 / PI;
    const Point center = OsselConfig::centerPtRoulette;
    const double distance = 0.5 * wheel.radius();
    return {center.x + distance * std::cos(degrees * PI / 180), center.y + distance * std::sin(degrees * PI / 180)};
  }
  // Taps the slice of the domain on the wheel, as a user does, and waits for its layer.
  std::shared_ptr<LayerComponentOssel> tapSlice(int domain) {
    const Point point = slicePoint(domain - 1);
    harness->tap(point.x, point.y);
    EXPECT_TRUE(harness->waitUntil([this] { return !layers().empty(); }, 3)) << "slice " << domain;
    settle();
    return layers().empty() ? nullptr : layers().front();
  }
  void closeLayers(std::size_t from) {
    if (harness && harness->app() != nullptr && app().startScene()) {
      scene().removeLayers(from == 0 ? -1 : static_cast<int>(from));
    }
  }

  // --- pictures of a tray
  // The thumbnails of the tray's photo group (none without a group).
  static const std::vector<std::shared_ptr<OsselThumbnailLoader>>& views(const TrayComponent& tray) {
    static const std::vector<std::shared_ptr<OsselThumbnailLoader>> none;
    return tray.getPix() ? tray.getPix()->loaders() : none;
  }
  // The group is stored with `count` pictures and every one shows its thumbnail.
  static bool allShown(const TrayComponent& tray, std::size_t count) {
    const auto& group = tray.getPix();
    if (!group || !group->data() || group->data()->id < 0 || views(tray).size() != count) return false;
    if (group->data()->pixieObject->smallThumbnailURL.size() != count) return false;
    for (const auto& view : views(tray)) {
      if (view->shown() != OsselThumbnailLoader::Shown::Thumbnail) return false;
    }
    return true;
  }
  // From the third picture on, Ossel may ask for a rating; the user answers "Not now"
  // with the back key.
  void closeRatingPrompt() {
    if (!app().popupManager()->hasPopup()) return;
    harness->back();
    settle();
  }

  // --- looking and touching
  std::shared_ptr<TrayComponent> trayNamed(const std::string& name, std::size_t layer = 0) {
    if (layer >= layers().size()) return nullptr;
    for (const auto& tray : layers()[layer]->trayDisplayList()) {
      if (tray->trayName() == name) return tray;
    }
    return nullptr;
  }
  std::vector<std::string> trayNames(std::size_t layer = 0) {
    std::vector<std::string> names;
    if (layer < layers().size()) {
      for (const auto& tray : layers()[layer]->trayDisplayList()) names.push_back(tray->trayName());
    }
    return names;
  }
  static LayerComponentOsselController& controllerOf(LayerComponentOssel& layer) { return *layer.layerController(); }
  Point barPoint(const TrayComponent& tray, double xShare = 0.3) {
    const Rectangle box = tray.bg()->getBounds(nullptr);
    return {box.x + xShare * box.width, box.y + box.height / 2};
  }
  // A single tap on the tray's bar, decided after the tap interval.
  void tapTray(const TrayComponent& tray) {
    harness->tap(barPoint(tray).x, barPoint(tray).y);
    harness->advanceSeconds(0.3);
  }
  void doubleTapTray(const TrayComponent& tray) {
    const Point point = barPoint(tray);
    stage().doubleTap(point.x, point.y);
    harness->pump();
  }
  // Lets the clock run and waits until the worker has answered every request.
  void settle(double seconds = 0.5) {
    harness->advanceSeconds(seconds);
    const auto answered = [this] {
      for (const char* name : {"dataQuery", "getParentList", "encodeAndSave1"}) {
        if (worker().waitingResults(name) > 0) return false;
      }
      return true;
    };
    EXPECT_TRUE(harness->waitUntil(answered));
    harness->advanceFrames(2);
  }
  static int intSetting(const char* key) {
    const Value value = SettingsManager::getInstance().getProperty(key, 0);
    return value.is_number() ? value.get<int>() : 0;
  }

  std::unique_ptr<AppHarness> harness;
  ActionLog log;

 private:
  TemporaryFolder _storage;
  AppHarness::Options _options;
  ModelSignal::Connection _connection = 0;
};

}  // namespace ossel::traytest
