#include "AppHarness.h"

#include <unistd.h>

#include <atomic>
#include <system_error>

#include "EmptyPools.h"
#include "configurations/Config.h"
#include "configurations/OsselConfig.h"
#include "manager/LocalNotificationManager.h"
#include "manager/MailComposerManager.h"
#include "manager/RatingPromptManager.h"
#include "manager/OsselPoolManager.h"
#include "manager/SettingsManager.h"
#include "mvc/controller/SettingsSingleController.h"
#include "mvc/view/Ossel.h"
#include "mvc/view/OsselApplication.h"
#include "mvc/view/components/IntroAnimationComponent.h"
#include "mvc/view/scenes/StartScene.h"
#include "platform/BrowserLauncher.h"
#include "platform/CameraDevice.h"
#include "platform/GalleryPicker.h"
#include "platform/RunLoop.h"
#include "platform/ScriptedCameraDevice.h"
#include "platform/ScriptedGalleryPicker.h"
#include "platform/ScriptedLocalNotifications.h"
#include "platform/ScriptedSoundPlayer.h"
#include "platform/LocalNotifications.h"
#include "platform/MailComposer.h"
#include "platform/RatingPrompt.h"
#include "platform/ScriptedMailComposer.h"
#include "platform/SoundPlayer.h"
#include "platform/StorageDirectory.h"
#include "platform/WorkerThread.h"
#include "platform/display/AppLifecycle.h"
#include "platform/display/FrameClock.h"
#include "utils/MyResource.h"
#include "utils/SoundUtility.h"
#include "workers/WorkerManager.h"

namespace ossel {
namespace {

using namespace std::chrono_literals;

// Worker state reports come quickly in tests; the application's own delay is kept
// as the platform's default everywhere else.
constexpr auto TEST_STATE_REPORT_DELAY = 10ms;

std::filesystem::path freshStorageFolder() {
  static std::atomic<int> counter{0};
  auto folder = std::filesystem::temp_directory_path() /
                ("ossel-app-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  std::filesystem::create_directories(folder);
  return folder;
}

StageHarness::Options stageOptions(const AppHarness::Options& options) {
  StageHarness::Options stage;
  stage.screenWidth = options.screenWidth;
  stage.screenHeight = options.screenHeight;
  // The application advances its own animation clock once its frame loop runs.
  stage.driveAnimationClock = false;
  return stage;
}

}  // namespace

AppHarness::AppHarness() : AppHarness(Options{}) {}

AppHarness::AppHarness(Options options) : _options(std::move(options)) {
  _storage = _options.storage;
  if (_storage.empty()) {
    _storage = freshStorageFolder();
    _ownsStorage = true;
  }
  prepareProcessState();
  installStandIns();
  _stage = std::make_unique<StageHarness>(stageOptions(_options));
  AppLifecycle::instance().setExitHandler([this](int code) { _exitRequests.push_back(code); });
  if (_options.bootNow) boot();
}

AppHarness::~AppHarness() {
  // The worker goes first, so that no reply arrives while the rest is torn down.
  if (_ossel && _ossel->worker()) _ossel->worker()->stop();
  pump();
  _ossel.reset();
  _stage.reset();
  restoreProcessState();
  if (_ownsStorage) {
    std::error_code ignored;
    std::filesystem::remove_all(_storage, ignored);
  }
}

void AppHarness::prepareProcessState() {
  StorageDirectory::setRoot(_storage);
  SettingsManager::resetInstance();
  _previousReportDelay = WorkerThread::stateReportDelay();
  WorkerThread::setStateReportDelay(TEST_STATE_REPORT_DELAY);

  // What an earlier application in this test program left in the per-thread
  // configuration: the start-up computes some of it only while it is still unset.
  Config::appBounds = Config::baseRectangle;
  Config::scaleWidth = 1;
  OsselConfig::trayConfigObject = Value();
  OsselConfig::actualTrayArea.reset();
  OsselConfig::trayTextAreaRegular.reset();
  OsselConfig::trayTextAreaShort.reset();
  OsselConfig::trayTextAreaPrice.reset();
  OsselConfig::sliceWidth = 0;
  OsselConfig::sliceHeight = 0;
  OsselConfig::hasTutorial = true;
  OsselConfig::hasTriggeredTutorial = false;
  OsselConfig::hasCurrentObjectInFocus = false;
  OsselConfig::searchMode = false;
  OsselConfig::searchKeyword.clear();
  OsselConfig::searchObject.reset();
  OsselConfig::currentTrayId = -1;
  OsselConfig::currentTrayName.clear();
  OsselConfig::currentSubTrayId = -1;
  OsselConfig::currentSubTrayName.clear();
  emptyThePools();
}

void AppHarness::installStandIns() {
  auto gallery = std::make_unique<ScriptedGalleryPicker>();
  _gallery = gallery.get();
  GalleryPicker::setInstance(std::move(gallery));
  auto camera = std::make_unique<ScriptedCameraDevice>();
  _camera = camera.get();
  CameraDevice::setInstance(std::move(camera));
  auto notifications = std::make_unique<ScriptedLocalNotifications>();
  _notifications = notifications.get();
  LocalNotifications::setInstance(std::move(notifications));
  // The notification service sets itself up again over the scripted platform.
  LocalNotificationManager::resetInstance();
  auto mail = std::make_unique<ScriptedMailComposer>(_storage / "outbox");
  _mail = mail.get();
  MailComposer::setInstance(std::move(mail));
  MailComposerManager::resetInstance();
  // The application installs its own rating dialog over the unsupported prompt.
  RatingPrompt::setInstance(nullptr);
  RatingPromptManager::resetInstance();
  BrowserLauncher::setOpener([pages = _openedPages](const std::string& url) {
    pages->push_back(url);
    return true;
  });
  ScriptedSoundPlayer::install();
}

void AppHarness::restoreProcessState() {
  // The pooled views belong to this application (its model, its worker): the next
  // application builds its own.
  emptyThePools();
  auto& pools = OsselPoolManager::getInstance();
  // The singletons let go of this application's model (and with it the worker handle).
  pools.setModel(nullptr);
  SettingsSingleController::getInstance().setModel(nullptr);
  LocalNotificationManager::resetInstance();
  MailComposerManager::resetInstance();
  RatingPromptManager::resetInstance();
  SoundUtility::reset();
  SoundPlayer::setFactory({});
  GalleryPicker::setInstance(nullptr);
  CameraDevice::setInstance(nullptr);
  LocalNotifications::setInstance(nullptr);
  MailComposer::setInstance(nullptr);
  RatingPrompt::setInstance(nullptr);
  BrowserLauncher::setOpener({});
  _gallery = nullptr;
  _camera = nullptr;
  _notifications = nullptr;
  _mail = nullptr;
  MyResource::setAssetStore(nullptr);
  MyResource::setAnimationClock(nullptr);
  WorkerThread::setStateReportDelay(_previousReportDelay);
  SettingsManager::resetInstance();
}

void AppHarness::boot() {
  if (_ossel) return;
  Ossel::Options options;
  options.screenWidth = _options.screenWidth;
  options.screenHeight = _options.screenHeight;
  options.makeWorker = _options.makeWorker;
  options.workerTimeoutSeconds = _options.workerTimeoutSeconds;
  options.runtimeMilliseconds = [this] { return runtimeMs; };
  // The window has the focus when the application launches.
  AppLifecycle::instance().dispatchActivate();
  _ossel = std::make_shared<Ossel>(std::move(options));
  _stage->stage().addChild(_ossel);
  pump();
}

OsselApplication* AppHarness::app() const { return _ossel ? _ossel->rootApplication().get() : nullptr; }

// ---------------------------------------------------------------- time

void AppHarness::pump() { RunLoop::current().runPending(); }

void AppHarness::advanceFrames(int frames) {
  for (int frame = 0; frame < frames; ++frame) {
    pump();
    _stage->advanceFrames(1);
  }
  pump();
}

void AppHarness::advanceSeconds(double seconds) {
  const double until = FrameClock::current()->seconds() + seconds - 1e-9;
  while (FrameClock::current()->seconds() < until) advanceFrames(1);
}

bool AppHarness::waitUntil(const std::function<bool()>& predicate, double maxClockSeconds,
                           std::chrono::milliseconds realTimeout) {
  const auto deadline = std::chrono::steady_clock::now() + realTimeout;
  const double clockLimit = FrameClock::current()->seconds() + maxClockSeconds;
  while (std::chrono::steady_clock::now() < deadline && FrameClock::current()->seconds() < clockLimit) {
    // A short real wait per frame, so that the worker's work costs few clock frames;
    // while a request waits for its answer the clock goes no faster than real time,
    // as in the app, so a time-out on the clock never outruns a busy worker.
    const bool workerBusy = _ossel && _ossel->worker() && _ossel->worker()->hasWaitingResults();
    if (RunLoop::current().runUntil(predicate, workerBusy ? 17ms : 2ms)) return true;
    _stage->advanceFrames(1);
  }
  pump();
  return predicate();
}

bool AppHarness::waitForStart() {
  return waitUntil([this] { return app() != nullptr && app()->hasStarted(); });
}

bool AppHarness::passIntro() {
  StartScene* scene = app() != nullptr ? app()->startScene().get() : nullptr;
  if (scene == nullptr) return false;
  const auto intro = scene->introAnimation();
  if (!intro) return true;
  if (!waitUntil([&] { return !intro->hasAnimation(); }, IntroAnimationComponent::ANIMATION_SECONDS + 1)) return false;
  tap(stage().stageWidth() / 2, 0.8 * stage().stageHeight());
  return waitUntil([&] { return !scene->introAnimation(); }, IntroAnimationComponent::FLY_OUT_SECONDS + 1);
}

// ---------------------------------------------------------------- input

void AppHarness::tap(double x, double y) {
  _stage->tap(x, y);
  pump();
}

void AppHarness::tap(const DisplayObject& object) {
  _stage->tap(object);
  pump();
}

void AppHarness::drag(const Point& from, const Point& to, int steps) {
  _stage->drag(from, to, steps);
  pump();
}

bool AppHarness::back() {
  const bool consumed = _stage->pressBack();
  pump();
  return consumed;
}

void AppHarness::activate() {
  _stage->activate();
  pump();
}

void AppHarness::deactivate() {
  _stage->deactivate();
  pump();
}

// ---------------------------------------------------------------- looking

DisplayObject* AppHarness::findByName(const std::string& nameOrPath) const { return _stage->findByName(nameOrPath); }

std::string AppHarness::screenshot(const std::string& name) { return _stage->screenshot(name); }

}  // namespace ossel
