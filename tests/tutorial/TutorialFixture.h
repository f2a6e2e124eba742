#pragma once

// The tutorial module on an offscreen stage: the project's assets, a fresh settings
// store, a model, and a worker whose getImageShot is the real cut-out, a null answer
// or no answer at all, as the test scripts it.

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "configurations/ModelEvents.h"
#include "configurations/OsselConfig.h"
#include "featuremodule/TutorialModule.h"
#include "featuremodule/TutorialRequest.h"
#include "manager/SettingsManager.h"
#include "mvc/model/OsselModel.h"
#include "platform/MessageCodec.h"
#include "platform/RunLoop.h"
#include "platform/WorkerThread.h"
#include "platform/display/Image.h"
#include "platform/display/Quad.h"
#include "platform/display/Sprite.h"
#include "shell/SceneNeighboursTestSupport.h"
#include "workers/OsselWorker.h"
#include "platform/SharedPixels.h"
#include "workers/WorkerImageShot.h"
#include "workers/WorkerManager.h"

namespace ossel::tutorialtest {

using namespace std::chrono_literals;

// How the worker answers getImageShot, and what it was sent; shared with its thread.
// A held request is answered (with its cut-out) only when the next request comes,
// as a busy worker would: late, but in order.
struct ShotScript {
  enum class Answer { CutOut, Null, Held };
  std::atomic<Answer> answer{Answer::CutOut};
  std::mutex mutex;
  std::vector<Value> payloads;  // the decoded requests, in order
  std::vector<Value> sizes;     // [snapshot width, snapshot height] of each

  std::vector<Value> received() {
    std::lock_guard lock(mutex);
    return payloads;
  }
};

class ShotWorkerRoot : public WorkerRoot {
 public:
  ShotWorkerRoot(WorkerChannel& channel, std::shared_ptr<ShotScript> script)
      : _channel(channel), _script(std::move(script)) {}

  void onMessage(const Value& message) override {
    const std::string name = message.empty() ? "" : message[0].get<std::string>();
    if (name != OsselWorker::GET_IMAGE_SHOT) {
      _channel.send(Value::array({name, nullptr}));
      return;
    }
    Value arguments = Value::array();
    for (std::size_t i = 1; i < message.size(); ++i) arguments.push_back(message[i]);
    {
      std::lock_guard lock(_script->mutex);
      _script->payloads.push_back(MessageCodec::fromByteArray(arguments[0]).value_or(Value()));
      _script->sizes.push_back(Value::array({arguments[1], arguments[2]}));
    }
    const ShotScript::Answer answer = _script->answer.load();
    // The snapshot is taken now, while its message is delivered; a held request keeps it.
    const auto cutOut = [&arguments]() -> std::function<std::optional<WorkerImageShot::Answer>()> {
      const auto request = MessageCodec::fromByteArray(arguments[0]);
      const auto snapshot = SharedPixels::fromMessageValue(arguments[3]);
      return [request, snapshot]() -> std::optional<WorkerImageShot::Answer> {
        if (!request || !snapshot) return std::nullopt;
        return WorkerImageShot::cutOut(*request, *snapshot);
      };
    }();
    if (answer == ShotScript::Answer::Held) {
      _held.push_back(cutOut);
      return;
    }
    for (const auto& held : _held) reply(name, held());
    _held.clear();
    reply(name, answer == ShotScript::Answer::CutOut ? cutOut() : std::nullopt);
  }

 private:
  void reply(const std::string& name, const std::optional<WorkerImageShot::Answer>& answer) {
    if (!answer) {
      _channel.send(Value::array({name, nullptr}));
      return;
    }
    _channel.send(Value::array({name, answer->description, answer->shot.toMessageValue(), answer->layer.toMessageValue()}));
  }

  WorkerChannel& _channel;
  std::shared_ptr<ShotScript> _script;
  std::vector<std::function<std::optional<WorkerImageShot::Answer>()>> _held;
};

class TutorialFixture : public shelltest::ShellFixture {
 protected:
  explicit TutorialFixture(double screenWidth = 1080, double screenHeight = 1920)
      : ShellFixture(screenWidth, screenHeight) {}

  void SetUp() override {
    ShellFixture::SetUp();
    previousDelay = WorkerThread::stateReportDelay();
    WorkerThread::setStateReportDelay(0ms);
    OsselConfig::sliceWidth = 476 * Config::scaleWidth;
    OsselConfig::sliceHeight = 309 * Config::scaleWidth;
    // Something to take a picture of: a light screen with a dark band in it.
    screen = harness.stage().addChild(std::make_shared<Sprite>());
    screen->addChild(std::make_shared<Quad>(harness.stageWidth(), harness.stageHeight(), 0xDCE5EF));
    band = screen->addChild(std::make_shared<Quad>(harness.stageWidth(), 200, 0x00468C));
    band->setY(1500);
    harness.stage().addChild(layer);
  }

  void TearDown() override {
    module.reset();
    if (worker) worker->stop();
    WorkerThread::setStateReportDelay(previousDelay);
    OsselConfig::hasTriggeredTutorial = false;
    ShellFixture::TearDown();
  }

  void startWorker() {
    worker = std::make_shared<WorkerManager>(
        [script = script](WorkerChannel& channel) { return std::make_unique<ShotWorkerRoot>(channel, script); });
    worker->start();
    ASSERT_TRUE(RunLoop::current().runUntil([this] { return worker->isRunning(); }));
    model->setWorkerManager(worker);
  }

  // The module as the root makes it: built, then faded out once.
  TutorialModule& startModule() {
    module = std::make_unique<TutorialModule>(model, layer);
    module->initialize();
    module->onHide();
    harness.advanceSeconds(TutorialModule::FADE_SECONDS + 0.05);
    return *module;
  }

  void ask(std::int32_t id, const Rectangle& rectangle = {}, double radius = 0) {
    TutorialRequest request;
    request.id = id;
    request.rectangle = rectangle;
    request.radius = radius;
    const auto* entry = OsselConfig::getTutorialDataById(id);
    model->broadcastAction(ModelEvents::GLOBAL_SHOW_TUTORIAL, entry != nullptr ? entry->name : "", request);
  }
  // The wheel's request shape: (0, 0, radius, 0).
  void askWheelShaped(std::int32_t id) {
    const double radius = 1.15 * OsselConfig::sliceWidth;
    ask(id, {0, 0, radius, 0}, radius);
  }

  // Runs the main thread's events until the worker has answered.
  bool answered() {
    return RunLoop::current().runUntil([this] { return worker->waitingResults(OsselWorker::GET_IMAGE_SHOT) == 0; },
                                       std::chrono::seconds(10));
  }
  // Waits for the answer, then lets the picture spring open.
  void showFully() {
    ASSERT_TRUE(answered());
    harness.advanceSeconds(TutorialModule::TOOLTIP_SECONDS + 0.05);
    ASSERT_TRUE(module->canClick());
  }
  // Runs the main thread's events until the blur and the glow, made in the
  // background, have replaced the pictures of the answer.
  bool softened() {
    return RunLoop::current().runUntil([&] { return module->isSoftened(); }, std::chrono::seconds(10));
  }
  void dismiss() {
    harness.tap(60, 60);
    harness.advanceSeconds(TutorialModule::FADE_SECONDS + 0.05);
  }

  static Value key(const std::string& name) { return SettingsManager::getInstance().getProperty(name, -7); }
  static void setKey(const std::string& name, int value) { SettingsManager::getInstance().saveProperty(name, value); }
  static void setAllKeys(int value) {
    for (const auto& entry : OsselConfig::TUTORIAL_LIST) setKey(entry.name, value);
  }
  [[nodiscard]] bool gatesClosed() const { return OsselConfig::hasTriggeredTutorial && module->hasModuleShowed(); }
  [[nodiscard]] bool gatesOpen() const { return !OsselConfig::hasTriggeredTutorial && !module->hasModuleShowed(); }

  std::shared_ptr<ShotScript> script = std::make_shared<ShotScript>();
  std::shared_ptr<WorkerManager> worker;
  std::shared_ptr<OsselModel> model = std::make_shared<OsselModel>();
  std::shared_ptr<Sprite> screen;
  std::shared_ptr<Quad> band;
  std::shared_ptr<Sprite> layer = std::make_shared<Sprite>();
  std::unique_ptr<TutorialModule> module;
  std::chrono::milliseconds previousDelay{0};
};

}  // namespace ossel::tutorialtest
