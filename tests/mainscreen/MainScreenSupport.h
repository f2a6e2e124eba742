#pragma once

// The main screen's pieces on an offscreen stage: the project's assets, a fresh
// settings store, a model, and a scripted worker that records every request and
// answers the data actions the wheel and its labels send.

#include <gtest/gtest.h>

#include <any>
#include <chrono>
#include <cmath>
#include <memory>
#include <mutex>
#include <numbers>
#include <string>
#include <vector>

#include "configurations/ModelEvents.h"
#include "configurations/OsselConfig.h"
#include "manager/OsselPoolManager.h"
#include "manager/OsselSceneManager.h"
#include "manager/SettingsManager.h"
#include "mvc/controller/RurarudController.h"
#include "mvc/model/OsselModel.h"
#include "mvc/model/vODataObject.h"
#include "mvc/view/components/LayerComponentOssel.h"
#include "mvc/view/components/RurarudComponent.h"
#include "mvc/view/scenes/StartScene.h"
#include "platform/MessageCodec.h"
#include "platform/RunLoop.h"
#include "platform/WorkerThread.h"
#include "platform/display/Quad.h"
#include "platform/ui/FocusManager.h"
#include "shell/SceneNeighboursTestSupport.h"
#include "workers/WorkerManager.h"

namespace ossel::mainscreen {

using namespace std::chrono_literals;

// What the scripted worker was asked and what it answers; shared with its thread.
struct WorkerScript {
  std::mutex mutex;
  std::vector<Value> requests;  // every message, in order
  Value trayListReply = Value::array();
  bool failUpdates = false;

  std::vector<Value> requestsOf(const std::string& action) {
    std::lock_guard lock(mutex);
    std::vector<Value> found;
    for (const Value& message : requests) {
      if (message.size() >= 2 && message[1] == action) found.push_back(message);
    }
    return found;
  }
};

// Answers "requestTrayList" with the scripted list (a plain array or null),
// "requestUpdateUnit" with the record it was given (or null), and the domain list
// with the ten seeded slices.
class ScriptedDataRoot : public WorkerRoot {
 public:
  ScriptedDataRoot(WorkerChannel& channel, std::shared_ptr<WorkerScript> script)
      : _channel(channel), _script(std::move(script)) {}

  void onMessage(const Value& message) override {
    std::lock_guard lock(_script->mutex);
    _script->requests.push_back(message);
    const std::string name = message.empty() ? "" : message[0].get<std::string>();
    const std::string action = message.size() > 1 && message[1].is_string() ? message[1].get<std::string>() : "";
    Value answer;
    if (action == ModelEvents::DATA_REQUEST_TRAYLIST) {
      answer = _script->trayListReply;
    } else if (action == ModelEvents::DATA_REQUEST_UPDATE_UNIT) {
      if (!_script->failUpdates && message.size() > 2) answer = message[2];
    } else if (action == ModelEvents::DATA_REQUEST_DOMAINLIST) {
      Value slices = Value::array();
      for (const auto& slice : seededSlices()) slices.push_back(slice->toValue());
      answer = MessageCodec::toByteArray(slices);
    }
    _channel.send(Value::array({name, answer}));
  }

  static UnitList seededSlices() {
    UnitList slices;
    for (const auto& seeded : OsselConfig::SEEDED_DOMAINS) {
      auto slice = std::make_shared<vODataObject>();
      slice->id = seeded.domainId;
      slice->domainId = seeded.domainId;
      slice->typeId = 4;
      slice->parentId = 0;
      slice->name = seeded.name;
      slice->content = seeded.name;
      slices.push_back(std::move(slice));
    }
    return slices;
  }

 private:
  WorkerChannel& _channel;
  std::shared_ptr<WorkerScript> _script;
};

inline UnitList trayRecords(int domainId, std::initializer_list<int> ids) {
  UnitList trays;
  for (int id : ids) {
    auto tray = std::make_shared<vODataObject>();
    tray->id = id;
    tray->domainId = domainId;
    tray->typeId = 0;
    tray->parentId = 0;
    tray->name = "Tray " + std::to_string(id);
    trays.push_back(std::move(tray));
  }
  return trays;
}

// One action the model sent.
struct SentAction {
  std::string action;
  std::string message;
  std::any data;
};

class MainScreenFixture : public shelltest::ShellFixture {
 protected:
  explicit MainScreenFixture(double screenWidth = 1080, double screenHeight = 1920)
      : ShellFixture(screenWidth, screenHeight) {}

  void SetUp() override {
    ShellFixture::SetUp();
    previousDelay = WorkerThread::stateReportDelay();
    WorkerThread::setStateReportDelay(0ms);
    Config::scaleWidth = std::min(harness.stageWidth() / 1080.0, harness.stageHeight() / 1920.0);
    OsselConfig::standardFontSize = 50 * Config::scaleWidth;
    OsselConfig::sliceWidth = 476 * Config::scaleWidth;
    OsselConfig::hasCurrentObjectInFocus = false;
    OsselConfig::hasTutorial = false;
    OsselConfig::maxLayerHeight = 0;
    SettingsManager::getInstance().saveProperty(SettingsManager::KEY_AS_FIRST_MENU_RUN, false);
    drainLayers();
    OsselPoolManager::getInstance().setModel(model);
    sentConnection = model->signal().add(
        [this](const std::string& action, const std::string& message, const std::any& data) {
          sent.push_back({action, message, data});
        });
  }

  void TearDown() override {
    FocusManager::clearFocus();
    // Pooled views keep this model for the next test: it must not report into this one.
    model->signal().remove(sentConnection);
    if (worker) worker->stop();
    drainLayers();
    OsselPoolManager::getInstance().setModel(nullptr);
    WorkerThread::setStateReportDelay(previousDelay);
    OsselConfig::hasCurrentObjectInFocus = false;
    OsselConfig::hasTriggeredTutorial = false;
    ShellFixture::TearDown();
  }

  static void drainLayers() {
    auto& pools = OsselPoolManager::getInstance();
    while (!pools.layerPool().empty()) pools.getLayer();
  }

  void startWorker() {
    worker = std::make_shared<WorkerManager>(
        [script = script](WorkerChannel& channel) { return std::make_unique<ScriptedDataRoot>(channel, script); });
    worker->start();
    ASSERT_TRUE(RunLoop::current().runUntil([this] { return worker->isRunning(); }));
    model->setWorkerManager(worker);
  }

  // The start scene as the application adds it to `scenes`, built over the scripted
  // worker and its answers; the scene manager runs on every frame. Shown by
  // scenes->changeScreen("startscene").
  std::shared_ptr<StartScene> addStartScene(const std::shared_ptr<OsselSceneManager>& scenes) {
    startWorker();
    auto scene = std::make_shared<StartScene>();
    scene->setName("startscene");
    scene->setModel(model);
    harness.stage().addChild(scene);
    scene->initialize();
    scenes->addScene(scene);
    answerAll();
    harness.stage().addEventListener(Event::ENTER_FRAME, [weak = std::weak_ptr(scenes)](Event&) {
      if (const auto manager = weak.lock()) manager->onUpdate();
    });
    return scene;
  }

  // Runs the main thread's events until the worker has answered every request.
  void answerAll() {
    ASSERT_TRUE(RunLoop::current().runUntil(
        [this] { return worker->waitingResults("dataQuery") == 0; }, std::chrono::seconds(5)));
  }

  // The wheel as the start scene builds it: in a container, the touch area above it.
  std::shared_ptr<RurarudComponent> buildWheel(bool withDomains = true) {
    wheel = std::make_shared<RurarudComponent>(model, UnitList{});
    harness.stage().addChild(wheel);
    wheel->initialize();
    hitArea = harness.stage().addChild(
        std::make_shared<Quad>(harness.stageWidth(), harness.stageHeight(), 0x000000));
    hitArea->setAlpha(0);
    wheel->addHitArea(hitArea);
    if (withDomains) wheel->setDomainList(ScriptedDataRoot::seededSlices());
    // The scene's frame: the animation clock first (the harness), then the wheel.
    harness.stage().addEventListener(Event::ENTER_FRAME, [this](Event&) {
      if (wheel) wheel->onUpdate();
    });
    wheel->onShow();
    return wheel;
  }

  [[nodiscard]] RurarudController& controller() const { return *wheel->rurarudController(); }

  // A stage point at a screen angle (degrees, clockwise from the right) and a
  // distance from the wheel's centre.
  [[nodiscard]] Point pointAt(double degrees, double distance) const {
    const double radians = degrees * std::numbers::pi / 180;
    const Point center = OsselConfig::centerPtRoulette;
    return {center.x + distance * std::cos(radians), center.y + distance * std::sin(radians)};
  }
  // A point well inside the wheel in the direction of a screen angle.
  [[nodiscard]] Point onWheel(double degrees) const { return pointAt(degrees, 0.5 * wheel->radius()); }

  [[nodiscard]] double rotationDegrees() const { return wheel->rurarud()->rotation() * 180 / std::numbers::pi; }

  [[nodiscard]] int count(const std::string& action) const {
    int found = 0;
    for (const auto& entry : sent) found += entry.action == action ? 1 : 0;
    return found;
  }
  [[nodiscard]] const SentAction* last(const std::string& action) const {
    for (auto it = sent.rbegin(); it != sent.rend(); ++it) {
      if (it->action == action) return &*it;
    }
    return nullptr;
  }

  static int setting(const char* key) {
    const Value value = SettingsManager::getInstance().getProperty(key, 0);
    return value.is_number() ? value.get<int>() : (value.is_boolean() ? value.get<bool>() : -1);
  }

  std::shared_ptr<OsselModel> model = std::make_shared<OsselModel>();
  std::shared_ptr<WorkerScript> script = std::make_shared<WorkerScript>();
  std::shared_ptr<WorkerManager> worker;
  std::shared_ptr<RurarudComponent> wheel;
  std::shared_ptr<Quad> hitArea;
  std::vector<SentAction> sent;
  ModelSignal::Connection sentConnection = 0;
  std::chrono::milliseconds previousDelay{};
};

}  // namespace ossel::mainscreen
