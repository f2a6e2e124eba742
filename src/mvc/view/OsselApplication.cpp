/*
 * Drives the application from the animated preloader to the running scenes. The start-up is a
 * chain of answers: the gallery's answer leads to the camera's, that builds containers, managers
 * and global measures, and the worker's database answer then opens the scenes. The worker manager
 * must be set before start(), because the model receives it and the database commands go through
 * it. Failures that end the chain go out through startUpFailed, which Ossel turns into its message
 * and exit. Once running, each frame advances the animation clock and then the scene and popup
 * managers.
 */
#include "mvc/view/OsselApplication.h"

#include <filesystem>
#include <system_error>

#include "configurations/Config.h"
#include "configurations/ModelEvents.h"
#include "configurations/OsselConfig.h"
#include "configurations/OsselFormats.h"
#include "featuremodule/CameraRollModule.h"
#include "featuremodule/CameraUIImagePhotoModule.h"
#include "featuremodule/TutorialModule.h"
#include "lib/AnimationClock.h"
#include "lib/LoaderSystem.h"
#include "lib/QuorAnimator.h"
#include "manager/DesktopRatingPrompt.h"
#include "manager/MailComposerManager.h"
#include "manager/PopupManagerOsselPortrait.h"
#include "manager/OsselPoolManager.h"
#include "platform/display/RasterPrefetch.h"
#include "manager/OsselSceneManager.h"
#include "manager/SettingsManager.h"
#include "manager/SingletonMediator.h"
#include "mvc/controller/OsselController.h"
#include "mvc/controller/SaveFailureMessage.h"
#include "mvc/controller/SettingsSingleController.h"
#include "mvc/model/OsselModel.h"
#include "mvc/model/RecordAliases.h"
#include "mvc/model/User.h"
#include "mvc/view/AboutUsScene.h"
#include "mvc/view/AnimatedPreloader.h"
#include "mvc/view/FontEmbeds.h"
#include "mvc/view/scenes/StartScene.h"
#include "mvc/view/popups/PopupRequest.h"
#include "mvc/view/popups/RatingPromptPopup.h"
#include "platform/RatingPrompt.h"
#include "platform/FileSystem.h"
#include "platform/MessageCodec.h"
#include "platform/StorageDirectory.h"
#include "platform/display/AppLifecycle.h"
#include "platform/display/AssetManager.h"
#include "platform/display/Event.h"
#include "platform/display/FrameClock.h"
#include "platform/display/Image.h"
#include "platform/ui/FocusManager.h"
#include "utils/DebugLog.h"
#include "utils/InfobaseFiles.h"
#include "utils/MyResource.h"
#include "utils/SoundUtility.h"
#include "utils/Utils.h"
#include "workers/OsselWorker.h"
#include "workers/WorkerManager.h"

namespace ossel {
namespace {

constexpr const char* BACKGROUND_TEXTURE = "background_app";
constexpr const char* TRAY_TEXTURE = "tray_0";
constexpr const char* SLICE_TEXTURE = "Computing/slice";
constexpr const char* TRAY_DATA = "data_trays";
// The same layout that Ossel::startScenePictures() reads from disk as data_startscene2.json; here
// it is asked for by its name in the asset store, without the extension.
constexpr const char* START_SCENE_DATA = "data_startscene2";
constexpr const char* DB_SCRIPT_DATA = "dbScript";
constexpr const char* WHEEL_ENTRY = "rurarud";

// A data asset by base name; null when it is not loaded.
Value dataAsset(const std::string& name) {
  // The result is a copy, so a caller may keep it or change it without touching what the store
  // holds. Having no store at all gives null just as a missing asset does.
  const auto store = MyResource::assetStore();
  const Value* value = store ? store->getObject(name) : nullptr;
  return value != nullptr ? *value : Value();
}

// The number in an action's payload. std::any_cast matches the exact type and converts nothing, so
// each type a sender may use needs its own test: an int 40 fails the double and float tests and
// comes back as 40.0 from the third. A payload of another type, an unsigned or a string for
// example, gives nullopt.
std::optional<double> numberOf(const std::any& dataObject) {
  if (const auto* real = std::any_cast<double>(&dataObject)) return *real;
  if (const auto* single = std::any_cast<float>(&dataObject)) return static_cast<double>(*single);
  if (const auto* whole = std::any_cast<int>(&dataObject)) return static_cast<double>(*whole);
  if (const auto* value = std::any_cast<Value>(&dataObject); value != nullptr && value->is_number()) {
    return value->get<double>();
  }
  return std::nullopt;
}

// The reason the worker gives after its null answer to the database start-up.
const char* databaseFailure(const Value& values) {
  // The answer has the form [null, reason]. With a single entry the reason stays null, matches
  // none of the known ones and ends as the general FAILURE_DATABASE, for which Ossel shows its
  // general message.
  const Value reason = values.size() > 1 ? values[1] : Value();
  if (reason == WorkerStartUp::FAILURE_READ_ONLY) return OsselApplication::FAILURE_DATABASE_READ_ONLY;
  if (reason == WorkerStartUp::FAILURE_DAMAGED) return OsselApplication::FAILURE_DATABASE_DAMAGED;
  if (reason == WorkerStartUp::FAILURE_STORAGE_FULL) return OsselApplication::FAILURE_DATABASE_STORAGE_FULL;
  return OsselApplication::FAILURE_DATABASE;
}

// The type is checked after the read because the fallback given to getProperty() covers a missing
// key, while a stored value of another type, such as the text "true", has to be turned into the
// fallback here.
bool settingFlag(const char* key, bool fallback) {
  const Value stored = SettingsManager::getInstance().getProperty(key, fallback);
  return stored.is_boolean() ? stored.get<bool>() : fallback;
}

// An empty result stands for both a missing setting and one that is not text, so callers need a
// single empty() test for "nothing usable stored".
std::string settingText(const char* key) {
  const Value stored = SettingsManager::getInstance().getProperty(key, "");
  return stored.is_string() ? stored.get<std::string>() : std::string();
}

}  // namespace

// The pool manager exists from construction on, but it has no model until initManagers() hands it
// over.
OsselApplication::OsselApplication() : _poolManager(OsselPoolManager::create()) { setName(NAME); }

// The handlers connected below capture this, while the model and the two modules are shared
// objects that may outlive it, so each live connection is cut here. An id of 0 means "not
// connected"; the permission handlers reset theirs to 0 after disconnecting. Callbacks that cannot
// be disconnected hold a copy of the _alive flag and test it before they touch the object.
OsselApplication::~OsselApplication() {
  *_alive = false;
  if (_osselModel && _modelConnection != 0) _osselModel->signal().remove(_modelConnection);
  if (_cameraRoll && _galleryConnection != 0) _cameraRoll->eventSignal().remove(_galleryConnection);
  if (_camera && _cameraConnection != 0) _camera->eventSignal().remove(_cameraConnection);
}

// Ossel can supply this clock through its options; it does so before startPreloader(), so that the
// start time and the later reading in scheduleDelayedStart() come from the same clock.
std::int64_t OsselApplication::runtimeMilliseconds() const {
  return _runtimeClock ? _runtimeClock() : FrameClock::current()->milliseconds();
}

// False as well while no worker manager has been set, so callers need no null check before they
// send a command.
bool OsselApplication::isWorkerRunning() const { return _workerManager && _workerManager->isRunning(); }

// ---------------------------------------------------------------- preloading

void OsselApplication::startPreloader(std::shared_ptr<LoaderSystem> loader, std::function<void()> nativeCallback) {
  // Taken before the preloader is built, so its set-up counts towards the time it has been
  // showing.
  _preloadTime = runtimeMilliseconds();
  _preloader = std::make_shared<AnimatedPreloader>(std::move(loader));
  _preloader->setStartCallback(std::move(nativeCallback));
  // A failed asset load would leave the preloader spinning for ever.
  _preloader->setFailCallback([this, alive = _alive] {
    if (*alive) failStartUp("the assets could not be loaded");
  });
  // Added last, with both callbacks in place, so an outcome reported as soon as the preloader is
  // on the display list still finds its receiver.
  addChild(_preloader);
}

// ---------------------------------------------------------------- the start-up chain

void OsselApplication::start() {
  FontEmbeds::registerFonts();
  RecordAliases::registerAll();
  initialize();
}

void OsselApplication::initialize() {
  ApplicationView::initialize();
  // The animator binds to the application's clock; every tween and delayed call
  // runs on it from here on.
  QuorAnimator::getInstance();
  _osselModel = std::make_shared<OsselModel>();
  _osselModel->setWorkerManager(_workerManager);
  // From here model() returns the new model; the controller and the modules below are constructed
  // with it, so this has to come before them.
  setModel(_osselModel);

  setBackground(myResource()->getImage(BACKGROUND_TEXTURE));
  const double backgroundWidth = background()->width();
  const double backgroundHeight = background()->height();
  // The scale is worked out first because setAddPixels() takes it as an argument, and the slice,
  // tray and font measures in initGlobals() are multiplied by it later.
  Config::scaleWidth = Config::scaleForBackground(appWidth(), appHeight(), backgroundWidth, backgroundHeight);
  OsselConfig::setAddPixels(appWidth(), appHeight(), backgroundWidth, backgroundHeight, Config::scaleWidth);

  _osselController = std::make_shared<OsselController>(model());
  setController(_osselController);
  _modelConnection = _osselModel->signal().add(
      [this](const std::string& action, const std::string&, const std::any& dataObject) {
        onModelAction(action, dataObject);
      });
  // The rest of the start-up hangs on the permission answers: nothing after this point is built
  // until onGalleryPermission() is called.
  requestGalleryPermission();
}

void OsselApplication::requestGalleryPermission() {
  _cameraRoll = std::make_shared<CameraRollModule>(model());
  // The handler is connected before initialize(), so that an answer given during that call is not
  // lost. requestCameraPermission() keeps the same order.
  _galleryConnection = _cameraRoll->eventSignal().add([this](const std::string& event) { onGalleryPermission(event); });
  _cameraRoll->initialize();
}

void OsselApplication::onGalleryPermission(const std::string& event) {
  const bool granted = event == CameraRollModule::CAMERA_ROLL_SUCCESS_PERMISSION;
  // The signal carries other events too. They are passed over with the connection left in place,
  // so the chain goes on waiting for one of the two answers.
  if (!granted && event != CameraRollModule::CAMERA_ROLL_DENIED_PERMISSION) return;
  // Disconnected at the first answer: a second one would ask for the camera again and build the
  // containers and managers twice.
  _cameraRoll->eventSignal().remove(_galleryConnection);
  _galleryConnection = 0;
  // Without the gallery the application goes on: the module reports itself
  // unavailable to the views that would use it.
  _osselModel->setCameraRoll(_cameraRoll);
  if (!granted) DebugLog::log("the gallery is not available; going on without it");
  if (!granted && Config::system == Config::SYSTEM_WINDOWS) {
    // The desktop does not wait for the camera's answer.
    _camera = std::make_shared<CameraUIImagePhotoModule>(model());
    // No handler is connected on this path, so the camera's answer cannot reach
    // onCameraPermission() and neither holds up nor ends the start. When the gallery is granted,
    // Windows takes the ordinary path through the camera question.
    _camera->initialize();
    _osselModel->setCamera(_camera);
    buildAndStartUp();
    return;
  }
  requestCameraPermission();
}

void OsselApplication::requestCameraPermission() {
  _camera = std::make_shared<CameraUIImagePhotoModule>(model());
  _cameraConnection = _camera->eventSignal().add([this](const std::string& event) { onCameraPermission(event); });
  _camera->initialize();
}

void OsselApplication::onCameraPermission(const std::string& event) {
  const bool granted = event == CameraUIImagePhotoModule::CAMERA_SUCCESS_PERMISSION;
  const bool unavailable = event == CameraUIImagePhotoModule::CAMERA_UNAVAILABLE;
  const bool refused = event == CameraUIImagePhotoModule::CAMERA_DENIED_PERMISSION;
  // Three answers move the chain: granted and unavailable both continue with the module handed to
  // the model, refused ends the application. Anything else leaves the handler waiting.
  if (!granted && !unavailable && !refused) return;
  _camera->eventSignal().remove(_cameraConnection);
  _cameraConnection = 0;
  if (refused) {
    // The user said no to the camera: the application ends, as it always has.
    DebugLog::log("the camera permission was refused: exiting");
    AppLifecycle::instance().exit(0);
    return;
  }
  // A device without a camera goes on without it.
  if (unavailable) DebugLog::log("no camera on this device; going on without it");
  _osselModel->setCamera(_camera);
  buildAndStartUp();
}

// The order matters. The popup manager takes the popup container, so containers come first; the
// commands send the folder paths and the export name, so the globals come before them.
void OsselApplication::buildAndStartUp() {
  initContainers();
  initManagers();
  initGlobals();
  sendStartUpCommands();
}

void OsselApplication::initContainers() {
  _appContainer = std::make_shared<Sprite>();
  _appContainer->setName(APP_CONTAINER);
  _popupContainer = std::make_shared<Sprite>();
  _popupContainer->setName(POPUP_CONTAINER);
  _tutorialContainer = std::make_shared<Sprite>();
  _tutorialContainer->setName(TUTORIAL_CONTAINER);
  // A later child lies over an earlier one: scenes at the bottom, popups over them and the
  // tutorial on top.
  addChild(_appContainer);
  addChild(_popupContainer);
  addChild(_tutorialContainer);
}

void OsselApplication::initManagers() {
  // Without an asset store the sound list is simply empty, and the sound utility is still
  // initialized with it.
  initSounds();
  _poolManager->setModel(model());
  _sceneManager = std::make_shared<OsselSceneManager>(model());
  MailComposerManager::getInstance();
  _popupManager = std::make_shared<PopupManagerOsselPortrait>(model(), _popupContainer);
  _popupManager->addSceneManager(_sceneManager);
  SettingsSingleController::getInstance().setModel(model());
  tellUnsavedChoicesOnce();
}

// A full storage refuses every later write as well: one message a run says why what
// the user chose is not kept, instead of one per tap.
void OsselApplication::tellUnsavedChoicesOnce() {
  SettingsManager::getInstance().onChoiceNotSaved([this, alive = std::weak_ptr<bool>(_alive)](bool storageFull) {
    // A failure reported while there is no model leaves the flag unset, so the one message of the
    // run is not used up by a call that could not show it.
    if (alive.expired() || _toldUnsavedChoice || !model()) return;
    _toldUnsavedChoice = true;
    SaveFailureMessage::show(*model(), storageFull);
  });
}

void OsselApplication::initGlobals() {
  initTrayGeometry();
  // The name is settled before initDirectories(), which reads the setting back into
  // XML_DEFAULT_NAME for the start-up command.
  initMasterName();
  initDirectories();
  OsselConfig::standardFontSize = OsselFormats::DEFAULT_FONT_SIZE * Config::scaleWidth;
  OsselFormats::build();
  // The sizes are static and measured once per process: a later application object finds them set
  // and keeps them.
  if (OsselConfig::sliceWidth == 0 && OsselConfig::sliceHeight == 0) {
    auto slice = myResource()->getImage(SLICE_TEXTURE);
    OsselConfig::sliceWidth = slice->width() * Config::scaleWidth;
    OsselConfig::sliceHeight = slice->height() * Config::scaleWidth;
  }
  initTutorialSwitch();
  SoundUtility::readSettings();
}

void OsselApplication::initTrayGeometry() {
  OsselConfig::trayConfigObject = dataAsset(TRAY_DATA);
  const Value startScene = dataAsset(START_SCENE_DATA);
  // Stays 0 when the layout or its entry is missing or y is not a number, which puts the wheel's
  // centre on the top edge instead of stopping the start.
  double wheelY = 0;
  if (startScene.is_object() && startScene.contains(WHEEL_ENTRY) && startScene[WHEEL_ENTRY].contains("y") &&
      startScene[WHEEL_ENTRY]["y"].is_number()) {
    wheelY = startScene[WHEEL_ENTRY]["y"].get<double>();
  }
  // The layout's y is a share of the application's height, not a pixel position: 0.4 at a height
  // of 1920 gives 768. The x is always the middle of the screen bounds.
  OsselConfig::centerPtRoulette = {Config::appBounds.width * 0.5, wheelY * appHeight()};

  auto tray = myResource()->getImage(TRAY_TEXTURE);
  // The scale is set before the size is read, so that the tray areas are worked out from the tray
  // as it is shown.
  tray->setScale(Config::scaleWidth);
  OsselConfig::setTrayAreas(OsselConfig::trayConfigObject, tray->width(), tray->height());
}

// The master export's name is used as a file name in the Infobase folder, so only a
// plain file name is kept. When the setting is lost, the master export that the folder
// still holds gives it back; otherwise (the first start, or a stored name with a
// folder part) a fresh name is made.
void OsselApplication::initMasterName() {
  const std::string stored = settingText(SettingsManager::KEY_DEFAULT_XML);
  if (InfobaseFiles::isPlainFileName(stored)) return;
  std::string name;
  if (stored.empty()) {
    const auto found = InfobaseFiles::newestMasterName(StorageDirectory::root() / OsselConfig::XMLSOURCE_FOLDER);
    if (found) {
      name = *found;
      DebugLog::log("settings: the master export name " + name + " is recovered from the Infobase folder");
    }
  } else {
    DebugLog::log("settings: the master export name is not a plain file name; a fresh one replaces it");
  }
  // Reached with an empty name in two cases: no stored name and nothing found in the folder, or a
  // stored name that was turned down.
  if (name.empty()) name = Utils::getXMLDefaultName(true);
  SettingsManager::getInstance().saveProperty(SettingsManager::KEY_DEFAULT_XML, name);
}

// The folders exist, open to the user alone; what writes that a crash interrupted
// left in them goes.
void OsselApplication::initDirectories() {
  const std::filesystem::path root = StorageDirectory::root();
  std::size_t leftOvers = FileSystem::removeStaleTemporaries(root);
  for (const char* folder : {OsselConfig::DEFAULT_DIRECTORY, OsselConfig::XMLSOURCE_FOLDER, OsselConfig::IMAGES_FOLDER,
                             OsselConfig::JOTTEXTURES_FOLDER}) {
    // With an error code the call does not throw: a folder that cannot be made is logged and the
    // loop goes on to the next. A folder that exists already is not an error.
    std::error_code error;
    std::filesystem::create_directories(root / folder, error);
    if (error) DebugLog::log("could not create the folder " + (root / folder).string() + ": " + error.message());
    FileSystem::restrictMode(root / folder, FileSystem::PRIVATE_FOLDER_MODE);
    leftOvers += FileSystem::removeStaleTemporaries(root / folder);
  }
  if (leftOvers > 0) DebugLog::log(std::to_string(leftOvers) + " files of interrupted writes removed");
  OsselConfig::setStoragePaths(root);
  OsselConfig::XML_DEFAULT_NAME = settingText(SettingsManager::KEY_DEFAULT_XML);
}

void OsselApplication::initTutorialSwitch() {
  // On a first start the flag is missing and the fallback makes it true. onStartUpDatabase()
  // stores false after a good database answer, so a first start that failed earlier counts as the
  // first again and switches the tutorial on again.
  if (settingFlag(SettingsManager::KEY_AS_FIRST_INSTALL, true)) {
    OsselConfig::hasTutorial = true;
    SettingsManager::getInstance().saveProperty(SettingsManager::KEY_TUTORIAL, true);
    return;
  }
  OsselConfig::retrieveSettingCount();
  OsselConfig::hasTutorial = settingFlag(SettingsManager::KEY_TUTORIAL, OsselConfig::hasTutorial);
}

void OsselApplication::initSounds() {
  SoundUtility::SoundList sounds;
  if (const auto store = MyResource::assetStore()) {
    for (const auto& name : store->getSoundNames(SoundUtility::SOUND_PREFIX)) {
      sounds.emplace_back(name, store->getSoundPath(name));
    }
  }
  SoundUtility::initialize(sounds);
}

void OsselApplication::sendStartUpCommands() {
  if (!isWorkerRunning()) return failStartUp(FAILURE_WORKER_NOT_RUNNING);
  auto alive = _alive;
  const auto ignoreProgress = [](const Value&) {};
  // Both answers may arrive after this object is gone, hence the flag in each. The user's answer
  // is optional for the start; the second command's answer decides whether it goes on.
  _workerManager->command(OsselWorker::START_UP_USER_DATABASE, ignoreProgress, [this, alive](const Value& values) {
    if (*alive) onUserDatabase(values);
  });
  _workerManager->command(
      OsselWorker::START_UP_DATABASE, ignoreProgress,
      [this, alive](const Value& values) {
        if (*alive) onStartUpDatabase(values);
      },
      dataAsset(DB_SCRIPT_DATA), OsselConfig::URL_DATABASE, OsselConfig::URL_XMLSOURCE, OsselConfig::XML_DEFAULT_NAME,
      OsselConfig::URL_IMAGES);
}

void OsselApplication::onUserDatabase(const Value& values) {
  // An answer without values is treated as null. The reference is bound to a temporary here, which
  // lives until the end of the function.
  const Value& answer = values.empty() ? Value() : values[0];
  const auto packed = MessageCodec::fromByteArray(answer);
  if (!packed || packed->is_null()) {
    DebugLog::log("no device account from the worker; going on without it");
    return;
  }
  _osselModel->setUser(std::make_shared<User>(Utils::unPackUser(*packed)));
}

void OsselApplication::onStartUpDatabase(const Value& values) {
  // A repeated answer is dropped, since running on would create the scenes and connect the
  // controller a second time.
  if (_startUpAnswered) return;
  _startUpAnswered = true;
  const bool ready = !values.empty() && values[0].is_string() && values[0].get<std::string>() == HEAVY_TASK_DONE;
  if (!ready) return failStartUp(databaseFailure(values));
  // The start scene asks for its domain list first: the master export follows it in
  // the worker's queue and is written beside whatever the user asks for next.
  onStartApp();
  exportDefaults();
  // The first start is complete: later starts keep the user's tutorial choice.
  SettingsManager::getInstance().saveProperty(SettingsManager::KEY_AS_FIRST_INSTALL, false);
}

void OsselApplication::exportDefaults() {
  // initMasterName() has normally stored a name by now; this covers a setting that cannot be read
  // back, so that the export is not started without one.
  if (settingText(SettingsManager::KEY_DEFAULT_XML).empty()) {
    SettingsManager::getInstance().saveProperty(SettingsManager::KEY_DEFAULT_XML, Utils::getXMLDefaultName(true));
  }
  if (!isWorkerRunning()) return;
  _workerManager->command(
      OsselWorker::EXPORT_FILES, [](const Value&) {},
      [](const Value& values) {
        // A failed export is logged and nothing more: the application is already running at this
        // point.
        const bool written = !values.empty() && !values[0].is_null();
        DebugLog::log(written ? "the master export is written" : "the master export failed");
      },
      true, false);
}

void OsselApplication::onStartApp() {
  _popupManager->initialize();
  installRatingPrompt();
  initScenes();
  initTutorialModule();
  // The scenes are registered with the scene manager by now, so the controller starts with the
  // complete set.
  _osselController->addSceneManager(_sceneManager);
  _osselController->start();
  startFrameLoop();
  SingletonMediator::getInstance().startNotificationService();
  scheduleDelayedStart();
  _started = true;
}

void OsselApplication::installRatingPrompt() {
  // A device's own prompt (or a test's) stays; a desktop asks with the app's dialog.
  if (RatingPrompt::isInstalled()) return;
  // The prompt is installed globally and may outlive this object, so it holds weak references and
  // does not keep the popup manager or the model alive.
  const std::weak_ptr<PopupManagerOsselPortrait> popups = _popupManager;
  const std::weak_ptr<IModel> weakModel = model();
  RatingPrompt::setInstance(std::make_unique<DesktopRatingPrompt>(
      [popups, weakModel](const RatingPromptTexts& texts, DesktopRatingPrompt::Answers answers) {
        const auto manager = popups.lock();
        const auto model = weakModel.lock();
        const auto dialog = manager ? std::dynamic_pointer_cast<RatingPromptPopup>(manager->getPopup(
                                          PopupManagerOsselPortrait::POPUPNAME_RATING_PROMPT))
                                    : nullptr;
        // Returning false tells the caller that no dialog was shown. The check comes before the
        // answers are moved out, so they are still whole in that case.
        if (!dialog || !model) return false;
        dialog->prepare(texts, std::move(answers.rate), std::move(answers.later), std::move(answers.never));
        PopupRequest request;
        request.name = PopupManagerOsselPortrait::POPUPNAME_RATING_PROMPT;
        model->broadcastAction(ModelEvents::POPUPEVENT_SHOW_POPUP, texts.message, request);
        return true;
      }));
}

void OsselApplication::initScenes() {
  _startScene = std::make_shared<StartScene>();
  // backButtonPressed() tells the scenes apart by these names, so they have to stay the Config
  // page names.
  _startScene->setName(Config::PAGE_START);
  _startScene->setModel(model());
  _appContainer->addChild(_startScene);
  _startScene->initialize();
  _sceneManager->addScene(_startScene);

  _aboutUsScene = std::make_shared<AboutUsScene>();
  _aboutUsScene->setName(Config::PAGE_ABOUT_US);
  _aboutUsScene->setModel(model());
  _aboutUsScene->addSceneManager(_sceneManager);
  _appContainer->addChild(_aboutUsScene);
  _aboutUsScene->initialize();
  _sceneManager->addScene(_aboutUsScene);
}

void OsselApplication::initTutorialModule() {
  _tutorialModule = std::make_shared<TutorialModule>(model(), _tutorialContainer);
  _tutorialModule->initialize();
  _tutorialModule->onHide();
}

void OsselApplication::startFrameLoop() {
  // A second listener would advance the animation clock twice in each frame and run every tween at
  // double speed.
  if (_frameListener != 0) return;
  _frameListener = addEventListener(Event::ENTER_FRAME, [this](Event& event) {
    if (auto* frame = event.as<EnterFrameEvent>()) onEnterFrame(frame->passedTime());
  });
}

void OsselApplication::scheduleDelayedStart() {
  // With the preloader started at 1000 ms, a call at 4500 ms gives 3.5 and removes it at once. A
  // call at 2800 ms gives 1.8 and waits 3 more seconds, 4.8 in all. Exactly 3.0 still waits,
  // because the comparison is strict.
  const double secondsSincePreloader = static_cast<double>(runtimeMilliseconds() - _preloadTime) / 1000.0;
  if (secondsSincePreloader > PRELOADER_HOLD_SECONDS) return delayedStart();
  // A full 3 seconds of the animation clock from now, whatever has passed already.
  QuorAnimator::delayedCall(
      DELAYED_START,
      [this, alive = _alive] {
        if (*alive) delayedStart();
      },
      PRELOADER_HOLD_SECONDS);
}

void OsselApplication::delayedStart() {
  QuorAnimator::deleteDelayedCall(DELAYED_START);
  // The preloader doubles as the "not done yet" mark: after the reset below, another call returns
  // here and does not schedule the clean-up again.
  if (!_preloader) return;
  _preloader->destroy();
  removeChild(_preloader, true);
  _preloader.reset();
  // The start scene shows from the next frame on and takes what was drawn ahead for
  // it then; what it leaves goes once that frame is drawn. The dialogs' first pictures
  // are drawn then, in the background, for the first dialog to open without a pause.
  const std::weak_ptr<PopupManagerOsselPortrait> popups = _popupManager;
  QuorAnimator::delayedCall(
      DROP_PREFETCH,
      [popups] {
        RasterPrefetch::instance().clear();
        if (const auto manager = popups.lock()) {
          manager->drawDialogPicturesAhead(RasterPrefetch::instance().displayDensity());
        }
      },
      PREFETCH_GRACE_SECONDS);
}

// Only the first reason is passed on; later ones are dropped without a log entry. Ossel listens to
// the signal, shows the message that fits the reason and exits after a delay.
void OsselApplication::failStartUp(const std::string& reason) {
  if (_failed) return;
  _failed = true;
  DebugLog::log("the start-up cannot go on: " + reason);
  startUpFailed.dispatch(reason);
}

// ---------------------------------------------------------------- running

void OsselApplication::onEnterFrame(double timePassed) {
  // The clock goes first, so tweens and delayed calls have taken effect before the scene and popup
  // managers update in the same frame.
  if (const auto& clock = animationClock()) clock->update(timePassed);
  if (_sceneManager) _sceneManager->onUpdate();
  if (_popupManager) _popupManager->onUpdate();
}

void OsselApplication::onModelAction(const std::string& action, const std::any& dataObject) {
  if (!_sceneManager) return;
  if (action == ModelEvents::GLOBAL_LIFT_YPOS_SCENE) {
    // A lift without a usable number is ignored, and the scene stays where it is.
    if (const auto lift = numberOf(dataObject)) _sceneManager->adjustScene(*lift);
  } else if (action == ModelEvents::GLOBAL_NORMALIZE_YPOS_SCENE) {
    _sceneManager->normalizeScene();
  }
}

void OsselApplication::backButtonPressed() {
  // The key is handled by the first layer that wants it: tutorial, edited field, popup, then
  // scene. A showing tutorial swallows it, so nothing beneath reacts.
  if (_tutorialModule && _tutorialModule->hasModuleShowed()) return;
  // As on a phone, the back key first puts the keyboard away: the field being edited
  // ends its edit as when the user leaves it, and nothing else happens.
  if (FocusManager::focusedEditor()) {
    FocusManager::clearFocus();
    return;
  }
  if (_popupManager && _popupManager->hasPopup()) {
    _popupManager->forceCloseOnBackPress();
    return;
  }
  if (!_sceneManager) return;
  const auto& current = _sceneManager->getCurrentScene();
  if (!current) return;
  if (current->name() == Config::PAGE_START) {
    // The start scene decides what the key means there; it receives the exit question as a
    // callback to run when it has nothing of its own to close.
    if (_startScene) _startScene->backButtonPressed([this, alive = _alive] {
        if (*alive) exitPopup();
      });
  } else if (current->name() == Config::PAGE_ABOUT_US) {
    _sceneManager->changeScreen(Config::PAGE_START);
  }
}

void OsselApplication::exitPopup() {
  PopupRequest request;
  request.name = PopupManagerOsselPortrait::POPUPNAME_UNIVERSAL_CONFIRMATION;
  // Leaves with code 0, a normal end, where a failed start-up exits with Ossel::FAILURE_EXIT_CODE.
  request.acceptCallback = [] { AppLifecycle::instance().exit(0); };
  request.exitCallback = nullptr;
  request.textureName = EXIT_QUESTION_TEXTURE;
  model()->broadcastAction(ModelEvents::POPUPEVENT_SHOW_POPUP, EXIT_QUESTION, request);
}

// The counterpart of onAppDeactivate(): local notifications are started when the application goes
// to the background and cancelled when it is activated or invoked again.
void OsselApplication::onAppAlive() { SingletonMediator::getInstance().cancelAllNotifications(); }

void OsselApplication::onAppDeactivate() { SingletonMediator::getInstance().startLocalNotification(); }

}  // namespace ossel
