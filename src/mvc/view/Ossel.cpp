#include "mvc/view/Ossel.h"

#include "configurations/Config.h"
#include "configurations/OsselFormats.h"
#include "lib/LoaderSystem.h"
#include "mvc/view/GraphicEmbed.h"
#include "mvc/view/OsselApplication.h"
#include "mvc/view/OsselStaticPreloader.h"
#include <QFile>

#include "platform/ApplicationDirectory.h"
#include "platform/JsonText.h"
#include "platform/CameraDevice.h"
#include "platform/InstanceLock.h"
#include "platform/PlatformInfo.h"
#include "platform/StorageDirectory.h"
#include "platform/WorkerThread.h"
#include "platform/display/AppLifecycle.h"
#include "platform/display/AssetManager.h"
#include "platform/display/Event.h"
#include "platform/display/KeyboardEvent.h"
#include "platform/display/Quad.h"
#include "platform/display/RasterPrefetch.h"
#include "platform/display/Stage.h"
#include "platform/display/TextField.h"
#include "platform/display/Timer.h"
#include "utils/DebugLog.h"
#include "workers/WorkerManager.h"

namespace ossel {
namespace {

constexpr std::uint32_t FAILURE_BACKGROUND = 0x1E1E1E;
constexpr std::uint32_t FAILURE_TEXT = 0xFFFFFF;
constexpr double FAILURE_FONT_SIZE = 54;
constexpr double FAILURE_MARGIN_SHARE = 0.1;

}  // namespace

Ossel::Ossel() : Ossel(Options{}) {}

Ossel::Ossel(Options options)
    : BaseSprite(options.screenWidth, options.screenHeight), _options(std::move(options)) {
  setName(NAME);
}

Ossel::~Ossel() {
  *_alive = false;
  if (_root && _failureConnection != 0) _root->startUpFailed.remove(_failureConnection);
  if (_myWorker && _workerStateConnection != 0) _myWorker->workerState.remove(_workerStateConnection);
}

// ---------------------------------------------------------------- start-up

void Ossel::init() {
  // On a phone the native stage is aligned top-left, left unscaled and put into
  // full-screen interactive mode here; the desktop window does all of that itself,
  // so only the stage's resizes are noted.
  if (Stage* onStage = hostStage()) {
    _stageResizeListener = onStage->addEventListener(Event::RESIZE, [onStage](Event&) {
      DebugLog::log("stage resized to " + std::to_string(onStage->stageWidth()) + " x " +
                    std::to_string(onStage->stageHeight()));
    });
  }

  const std::string manufacturer = _options.manufacturer.empty() ? PlatformInfo::manufacturer() : _options.manufacturer;
  Config::system = Config::platformNameFromManufacturer(manufacturer);

  setReferenceStage(REFERENCE_WIDTH, REFERENCE_HEIGHT);
  Config::STAGE_WIDTH = REFERENCE_WIDTH;
  Config::STAGE_HEIGHT = REFERENCE_HEIGHT;
  Config::appBounds = {0, 0, fullScreenWidth(), fullScreenHeight()};
  Config::baseRectangle = {0, 0, static_cast<double>(REFERENCE_WIDTH), static_cast<double>(REFERENCE_HEIGHT)};

  setScaleFactor(fullScreenWidth() / REFERENCE_WIDTH);
  setScaleId(Config::calculateScaleId(scaleFactor()));

  // One application at a time on a storage folder: a second one says so and leaves
  // before it opens any of the data.
  _instanceLock = std::make_unique<InstanceLock>(StorageDirectory::root() / InstanceLock::FILE_NAME);
  if (_instanceLock->state() == InstanceLock::State::HeldElsewhere) {
    failStartUp(FAILURE_ALREADY_OPEN);
    return;
  }
  if (_instanceLock->state() == InstanceLock::State::Unavailable) {
    DebugLog::log("the storage folder cannot be locked; going on without the lock");
  }

  // Multi-touch needs no switch: the stage always takes several touches at once.
  // The worker starts first: its state report comes a fixed time after it runs, and
  // the splash is drawn while that time passes.
  startWorker();
  createSplash();
  prepareWhileTheWorkerStarts();
}

void Ossel::prepareWhileTheWorkerStarts() {
  // Nothing may load before the worker runs; the platform draws the pictures of the
  // first frames meanwhile (the animated preloader's and the start scene's laid-out
  // pictures), and starts what the camera question needs, so that both are ready
  // when they are asked for. Every other picture is drawn when it is first shown.
  CameraDevice::instance().prepare();
  std::vector<std::filesystem::path> firstFrames{GraphicEmbed::atlasFolder(GraphicEmbed::PRELOADER_ATLAS_1),
                                                 GraphicEmbed::atlasFolder(GraphicEmbed::PRELOADER_ATLAS_2)};
  for (const std::string& name : startScenePictures()) {
    firstFrames.push_back(ApplicationDirectory::root() / ASSET_FOLDER_TEXTURES / (name + ".svg"));
  }
  RasterPrefetch::instance().prefetch(firstFrames, scaleId());
}

std::vector<std::string> Ossel::startScenePictures() {
  std::vector<std::string> names;
  for (const char* layout : START_SCENE_LAYOUTS) {
    QFile file(QString::fromStdString((ApplicationDirectory::root() / ASSET_FOLDER_DATA / layout).string()));
    if (!file.open(QIODevice::ReadOnly)) continue;
    const QByteArray bytes = file.readAll();
    const auto value = JsonText::parse(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
                                       layout);
    if (!value || !value->is_object()) continue;
    for (const auto& [key, entry] : value->items()) {
      if (entry.is_object() && entry.contains("texturename") && entry["texturename"].is_string()) {
        names.push_back(entry["texturename"].get<std::string>());
      }
    }
  }
  return names;
}

void Ossel::createSplash() {
  _preloader = std::make_shared<OsselStaticPreloader>();
  addChild(_preloader);
}

void Ossel::removeSplash() {
  if (!_preloader) return;
  _preloader->destroy();
  _preloader.reset();
}

void Ossel::startWorker() {
  _myWorker = _options.makeWorker ? _options.makeWorker() : std::make_shared<WorkerManager>();
  _workerStateConnection = _myWorker->workerState.add([this](const std::string& state) { onWorkerState(state); });
  _workerTimeout = std::make_unique<Timer>(_options.workerTimeoutSeconds * 1000.0, 1);
  _workerTimeout->onTimerComplete.add([this] { onWorkerTimeout(); });
  _workerTimeout->start();
  _myWorker->start();
}

void Ossel::onWorkerState(const std::string& state) {
  if (state != WorkerThread::STATE_RUNNING || _initialized || _failed) return;
  _initialized = true;
  if (_workerTimeout) _workerTimeout->stop();
  initialize();
}

void Ossel::onWorkerTimeout() {
  if (_initialized || _failed) return;
  failStartUp("the worker did not start in time");
}

void Ossel::initialize() {
  BaseSprite::initialize();
  auto loader = std::make_shared<LoaderSystem>(assetStore());
  loader->addQue(ASSET_FOLDER_TEXTURES);
  loader->addQue(ASSET_FOLDER_DATA);
  loader->addQue(ASSET_FOLDER_AUDIO);
  setLoaderSystem(loader);
  // The stored jot textures load in the same run; at the first start the folder does
  // not exist yet, and a missing folder adds nothing. They are the user's files: one
  // that does not load is skipped, so it can never keep the application from starting.
  assetStore()->enqueue((StorageDirectory::root() / STORED_JOT_TEXTURES).string(), AssetManager::Origin::Stored);
  startGpuRoot([] { return std::make_shared<OsselApplication>(); }, false);
}

void Ossel::startGpuRoot(RootClass rootClass, bool isDebug) { BaseSprite::startGpuRoot(std::move(rootClass), isDebug); }

void Ossel::onRootCreated() {
  _root = std::dynamic_pointer_cast<OsselApplication>(app());
  if (!_root) return;
  updateViewport(fullScreenWidth(), fullScreenHeight());
  if (_options.runtimeMilliseconds) _root->setRuntimeClock(_options.runtimeMilliseconds);
  _failureConnection = _root->startUpFailed.add([this](const std::string& reason) { failStartUp(reason); });
  _root->startPreloader(loaderSystem(), [this, alive = _alive] {
    if (*alive) startApp();
  });
  removeSplash();
}

void Ossel::startApp() {
  if (_failed) return;
  initNativeEvent();
  _mainApp = _root;
  _mainApp->setWorkerManager(_myWorker);
  _mainApp->start();
}

// ---------------------------------------------------------------- application events

void Ossel::initNativeEvent() {
  BaseSprite::initNativeEvent();
  listenToKeyDown([this](KeyboardEvent& event) { onAppBackButton(event); });
}

void Ossel::onAppBackButton(KeyboardEvent& event) {
  if (event.keyCode() != KeyboardEvent::BACK) return;
  event.preventDefault();
  event.stopImmediatePropagation();
  if (_mainApp) _mainApp->backButtonPressed();
}

void Ossel::onAppActivate() {
  BaseSprite::onAppActivate();
  if (_mainApp) _mainApp->onAppAlive();
}

void Ossel::onAppDeactivate() {
  BaseSprite::onAppDeactivate();
  if (_mainApp) _mainApp->onAppDeactivate();
}

void Ossel::onAppExit() {
  if (_mainApp) _mainApp->onAppDie();
}

void Ossel::onAppInvoked() {
  if (!_mainApp) return;
  _mainApp->onAppAlive();
  _mainApp->onAppInvoke();
}

// ---------------------------------------------------------------- failure

const char* Ossel::failureMessage(const std::string& reason) {
  if (reason == OsselApplication::FAILURE_DATABASE_READ_ONLY) return FAILURE_MESSAGE_READ_ONLY;
  if (reason == OsselApplication::FAILURE_DATABASE_DAMAGED) return FAILURE_MESSAGE_DAMAGED;
  if (reason == FAILURE_ALREADY_OPEN) return FAILURE_MESSAGE_ALREADY_OPEN;
  if (reason == OsselApplication::FAILURE_DATABASE_STORAGE_FULL) return FAILURE_MESSAGE_STORAGE_FULL;
  return FAILURE_MESSAGE;
}

void Ossel::failStartUp(const std::string& reason) {
  if (_failed) return;
  _failed = true;
  if (_workerTimeout) _workerTimeout->stop();
  DebugLog::log("start-up failed: " + reason);

  Stage* onStage = hostStage();
  if (onStage != nullptr) {
    const double width = onStage->stageWidth();
    const double height = onStage->stageHeight();
    _failureScreen = std::make_shared<Sprite>();
    _failureScreen->setName(FAILURE_NAME);
    _failureScreen->addChild(std::make_shared<Quad>(width, height, FAILURE_BACKGROUND));
    TextFormat format;
    format.font = OsselFormats::FONT_SEMIBOLD;
    format.size = FAILURE_FONT_SIZE;
    format.color = FAILURE_TEXT;
    format.horizontalAlign = TextAlign::Center;
    format.verticalAlign = VerticalAlign::Center;
    const double margin = width * FAILURE_MARGIN_SHARE;
    auto message = std::make_shared<TextField>(width - 2 * margin, height, failureMessage(reason), format);
    message->setName(FAILURE_NAME + std::string("Text"));
    message->setX(margin);
    _failureScreen->addChild(message);
    // Over the splash, the preloader and whatever the root has built.
    onStage->addChild(_failureScreen);
  }

  _failureExit = std::make_unique<Timer>(_options.failureExitSeconds * 1000.0, 1);
  _failureExit->onTimerComplete.add([] { AppLifecycle::instance().exit(FAILURE_EXIT_CODE); });
  _failureExit->start();
}

}  // namespace ossel
