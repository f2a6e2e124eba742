#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "support/AppHarness.h"
#include "classes/CustomTextFieldTextEditor.h"
#include "configurations/ComponentEvents.h"
#include "configurations/Config.h"
#include "configurations/ModelEvents.h"
#include "configurations/OsselConfig.h"
#include "configurations/StoreFailure.h"
#include "manager/OsselPoolManager.h"
#include "manager/PopupManagerOsselPortrait.h"
#include "mvc/model/OsselModel.h"
#include "mvc/model/vODataObject.h"
#include "mvc/view/OsselApplication.h"
#include "mvc/view/components/JotComponentOssel.h"
#include "mvc/view/components/SnippetComponentOssel.h"
#include "mvc/view/popups/Popup.h"
#include "mvc/view/popups/PopupRequest.h"
#include "platform/MessageCodec.h"
#include "platform/display/Quad.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"
#include "platform/display/TextField.h"
#include "platform/ui/FocusManager.h"
#include "platform/ui/ScrollContainer.h"
#include "platform/ui/TextArea.h"
#include "platform/ui/TextInput.h"
#include "support/UnitRecords.h"
#include "workers/OsselWorker.h"
#include "workers/WorkerManager.h"

namespace ossel::itemstest {

// Which data actions the worker answers with null instead of doing them. Shared
// between the test (main thread) and the worker's root.
struct WorkerFaults {
  std::atomic<bool> failDeletes{false};
  std::atomic<bool> failSaves{false};
  // A failure says, as the worker does, that the storage had no room.
  std::atomic<bool> storageFull{false};
};

// The real worker, except for the data actions the test makes fail.
class FaultyWorker : public WorkerRoot {
 public:
  FaultyWorker(WorkerChannel& channel, std::shared_ptr<WorkerFaults> faults)
      : _channel(channel), _faults(std::move(faults)), _worker(std::make_unique<OsselWorker>(channel)) {}

  void onMessage(const Value& message) override {
    if (message.is_array() && message.size() >= 2 && message[0] == OsselWorker::DATA_QUERY && message[1].is_string()) {
      const std::string action = message[1].get<std::string>();
      const bool isSave = action == ModelEvents::DATA_REQUEST_ADD_UNIT || action == ModelEvents::DATA_REQUEST_UPDATE_UNIT;
      if ((action == ModelEvents::DATA_REQUEST_DELETE_UNIT && _faults->failDeletes) || (isSave && _faults->failSaves)) {
        _channel.send(_faults->storageFull
                          ? Value::array({OsselWorker::DATA_QUERY, nullptr, StoreFailure::STORAGE_FULL})
                          : Value::array({OsselWorker::DATA_QUERY, nullptr}));
        return;
      }
    }
    _worker->onMessage(message);
  }

 private:
  WorkerChannel& _channel;
  std::shared_ptr<WorkerFaults> _faults;
  std::unique_ptr<OsselWorker> _worker;
};

inline std::filesystem::path freshStorage() {
  static std::atomic<int> counter{0};
  auto folder = std::filesystem::temp_directory_path() /
                ("ossel-items-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  std::filesystem::create_directories(folder);
  return folder;
}

// A snippet or jot in a plain container on the running application's stage, saved
// by the real worker on a temporary storage folder: the test stands in for the tray
// (it places the items, hears their events and takes a deleted item away).
class ItemsTest : public ::testing::Test {
 protected:
  static constexpr double LEFT = 300;
  static constexpr double TOP = 400;

  explicit ItemsTest(double screenWidth = 1080, double screenHeight = 1920)
      : _harness(std::make_unique<AppHarness>(options(screenWidth, screenHeight))) {}

  ~ItemsTest() override {
    _harness.reset();
    std::error_code ignored;
    std::filesystem::remove_all(storage, ignored);
  }

  AppHarness::Options options(double width, double height) {
    AppHarness::Options options;
    options.screenWidth = width;
    options.screenHeight = height;
    options.storage = storage;
    options.makeWorker = [faults = faults] {
      return std::make_shared<WorkerManager>(
          [faults](WorkerChannel& channel) { return std::make_unique<FaultyWorker>(channel, faults); });
    };
    return options;
  }

  void SetUp() override {
    ASSERT_TRUE(harness().waitForStart());
    prepareStage();
    tray = storeTray("Groceries");
    ASSERT_TRUE(tray);
  }

  // What every start of the application needs for the items to be placed and heard.
  void prepareStage() {
    // The tutorial layer fades out after the start.
    ASSERT_TRUE(harness().waitUntil([this] { return !app().tutorialContainer()->visible(); }, 5));
    auto& pools = OsselPoolManager::getInstance();
    while (!pools.snippetPool().empty()) pools.getSnippet();
    while (!pools.jotPool().empty()) pools.getJot();
    OsselConfig::hasTutorial = false;
    OsselConfig::hasTriggeredTutorial = false;
    holder = std::make_shared<Sprite>();
    holder->setName("itemHolder");
    holder->setPosition(LEFT, TOP);
    // Where the scenes are: below the popups, as the trays are.
    app().appContainer()->addChild(holder);
    model()->signal().add([this](const std::string& action, const std::string& message, const std::any& data) {
      actions.push_back(action);
      if (action == ModelEvents::POPUPEVENT_SHOW_POPUP) {
        messages.push_back(message);
        if (const auto* request = std::any_cast<PopupRequest>(&data); request && request->textureName) {
          messagePictures.push_back(*request->textureName);
        }
      }
    });
  }

  void TearDown() override {
    FocusManager::clearFocus();
    harness().pump();
  }

  // Ends the application and starts it again on the same storage folder.
  void restart() {
    FocusManager::clearFocus();
    holder->removeFromParent();
    const double width = harness().stage().stageWidth() * harness().stageHarness().screenScale();
    const double height = harness().stage().stageHeight() * harness().stageHarness().screenScale();
    _harness.reset();
    _harness = std::make_unique<AppHarness>(options(width, height));
    ASSERT_TRUE(harness().waitForStart());
    prepareStage();
  }

  AppHarness& harness() { return *_harness; }

  OsselApplication& app() { return *harness().app(); }
  std::shared_ptr<OsselModel> model() { return app().osselModel(); }
  std::shared_ptr<WorkerManager> worker() { return model()->workerManager(); }
  StageHarness& stage() { return harness().stageHarness(); }

  // --- the worker, asked directly

  // Sends a dataQuery and waits for its answer (the payload, null on failure).
  Value query(const char* action, const Value& payload = Value()) {
    std::optional<Value> answer;
    const bool sent = worker()->command(
        OsselWorker::DATA_QUERY, [](const Value&) {},
        [&answer](const Value& values) { answer = values.is_array() && !values.empty() ? values.front() : Value(); },
        action, payload);
    EXPECT_TRUE(sent);
    if (!sent) return Value();
    EXPECT_TRUE(harness().waitUntil([&] { return answer.has_value(); }, 10));
    return answer.value_or(Value());
  }

  static std::shared_ptr<vODataObject> recordOf(const Value& payload) {
    if (payload.is_null()) return nullptr;
    const auto value = MessageCodec::fromByteArray(payload);
    if (!value || !value->is_object()) return nullptr;
    return std::make_shared<vODataObject>(vODataObject::fromValue(*value));
  }

  std::shared_ptr<vODataObject> storeTray(const std::string& name, int domainId = 3) {
    const vODataObject record = test::unitRecord(0, domainId, 0, 0, name);
    return recordOf(query(ModelEvents::DATA_REQUEST_ADD_TRAY, MessageCodec::toByteArray(record.toValue())));
  }

  // The stored children of a tray (the test's own by default), in id order.
  std::vector<vODataObject> storedItems(std::shared_ptr<vODataObject> parent = nullptr) {
    if (!parent) parent = tray;
    const auto value = MessageCodec::fromByteArray(
        query(ModelEvents::DATA_REQUEST_CHILDREN_AS_SUBTRAYS, MessageCodec::toByteArray(parent->toValue())));
    std::vector<vODataObject> items;
    if (!value || !value->contains("childOfTab")) return items;
    for (const Value& child : value->at("childOfTab")) items.push_back(vODataObject::fromValue(child));
    return items;
  }

  std::shared_ptr<vODataObject> storedItem(int id, std::shared_ptr<vODataObject> parent = nullptr) {
    for (const vODataObject& item : storedItems(std::move(parent))) {
      if (item.id == id) return std::make_shared<vODataObject>(item);
    }
    return nullptr;
  }

  // --- records as the add bar and the store make them

  std::shared_ptr<vODataObject> newRecord(int typeId) const {
    return std::make_shared<vODataObject>(
        test::unitRecord(typeId, tray->domainId, tray->id, tray->id, SnippetComponentOssel::EMPTY_TEXT));
  }

  std::shared_ptr<vODataObject> storedSnippet(const std::string& name, double price, bool enabled = true) {
    auto record = newRecord(2);
    record->name = name;
    record->content = name;
    record->price = price;
    record->isEnabled = enabled;
    auto stored = recordOf(query(ModelEvents::DATA_REQUEST_ADD_UNIT, MessageCodec::toByteArray(record->toValue())));
    EXPECT_TRUE(stored);
    return stored;
  }

  // --- placing items as the tray does

  std::shared_ptr<SnippetComponentOssel> showSnippet(const std::shared_ptr<vODataObject>& record, bool stored,
                                                     double y = 0, bool isToggle = false) {
    auto snippet = OsselPoolManager::getInstance().getSnippet();
    snippet->setType(2);
    snippet->setOrderType(0);
    snippet->setToggle(isToggle);
    snippet->setData(record);
    snippet->setSaved(stored || OsselConfig::isSettings(record->domainId));
    snippet->setRegionId(record->region);
    hear(*snippet);
    holder->addChild(snippet);
    snippet->relocate(0, y);
    if (!stored) snippet->autoFocus();
    harness().advanceFrames(1);
    return snippet;
  }

  std::shared_ptr<JotComponentOssel> showJot(const std::shared_ptr<vODataObject>& record, bool stored, double y = 0) {
    auto jot = OsselPoolManager::getInstance().getJot();
    jot->setType(1);
    jot->setOrderType(1);
    jot->setData(record);
    jot->setRegionId(record->region);
    jot->setBgSkin(JotComponentOssel::SKIN_PREFIX + std::to_string(record->domainId - 1));
    jot->setSaved(stored);
    hear(*jot);
    holder->addChild(jot);
    jot->relocate(0, y);
    if (!stored) jot->autoFocus();
    harness().advanceFrames(1);
    return jot;
  }

  void hear(Component& item) {
    for (const char* type : {ComponentEvents::COMPONENT_SAVED, ComponentEvents::COMPONENT_SAVED_PRICE,
                             ComponentEvents::COMPONENT_SNIP_SELECTION}) {
      item.addEventListener(type, [this](Event& event) { events.push_back(event.type()); });
    }
    item.addEventListener(ComponentEvents::COMPONENT_DELETE, [this](Event& event) {
      events.push_back(event.type());
      const auto gone = event.target()->removeFromParent();
      if (auto snippet = std::dynamic_pointer_cast<SnippetComponentOssel>(gone)) {
        OsselPoolManager::getInstance().returnSnippet(snippet);
      } else if (auto jot = std::dynamic_pointer_cast<JotComponentOssel>(gone)) {
        OsselPoolManager::getInstance().returnJot(jot);
      }
    });
  }

  // --- the user

  void tapAt(const Point& point) {
    stage().tap(point.x, point.y);
    settle();
  }
  void doubleTapAt(const Point& point) {
    stage().tap(point.x, point.y);
    stage().tap(point.x, point.y);
    settle();
  }
  void type(const std::string& text) {
    stage().typeText(text);
    settle();
  }
  void pressReturn() {
    stage().pressKey(StageHarness::KEY_RETURN, "\r");
    settle();
  }
  // The user closes a message with the back key.
  void closeMessage() {
    EXPECT_TRUE(app().popupManager()->hasPopup());
    harness().back();
    settle();
  }
  // A touch on the stage away from every item ends an edit, as on a phone.
  void tapOutside() { tapAt({20, 1800}); }
  void swipeLeft(const DisplayObject& item, double distance) {
    const Point from = StageHarness::centerOf(item);
    stage().drag(from, {from.x - distance, from.y}, 6);
    settle(0.5);
  }
  // Lets the worker answer every request and the tweens end.
  void settle(double seconds = 0.3) {
    waitForWorker();
    harness().advanceSeconds(seconds);
    waitForWorker();
    harness().advanceSeconds(seconds);  // what an answer started (a slide back) ends too
  }
  void waitForWorker() {
    EXPECT_TRUE(harness().waitUntil(
        [this] { return !worker()->isRunning() || worker()->waitingResults(OsselWorker::DATA_QUERY) == 0; }, 10));
  }
  bool waitForGate() {
    return harness().waitUntil([] { return !OsselConfig::hasCurrentObjectInFocus; }, 10);
  }

  // A stage point inside a field, a little in from its left edge.
  static Point insideLeft(const DisplayObject& field, double inset = 12) {
    const Rectangle box = field.getBounds(nullptr);
    return {box.x + inset, box.y + box.height / 2};
  }

  // Before the harness, so that they outlive the application that reports into them.
  std::shared_ptr<WorkerFaults> faults = std::make_shared<WorkerFaults>();
  std::vector<std::string> events;
  std::vector<std::string> actions;
  std::vector<std::string> messages;
  std::vector<std::string> messagePictures;
  std::filesystem::path storage = freshStorage();
  std::unique_ptr<AppHarness> _harness;
  std::shared_ptr<Sprite> holder;
  std::shared_ptr<vODataObject> tray;
};

}  // namespace ossel::itemstest
