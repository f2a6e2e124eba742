#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "mvc/model/IModel.h"
#include "mvc/view/ApplicationView.h"
#include "platform/Signal.h"
#include "platform/Value.h"

namespace ossel {

class AboutUsScene;
class AnimatedPreloader;
class CameraRollModule;
class CameraUIImagePhotoModule;
class LoaderSystem;
class OsselController;
class OsselModel;
class OsselPoolManager;
class OsselSceneManager;
class PopupManagerOsselPortrait;
class StartScene;
class TutorialModule;
class WorkerManager;

// The root object of the display list and the owner of everything the main thread
// builds. While the assets load it shows the animated preloader; start() then runs
// the start-up chain: fonts and record aliases, the model, the gallery and camera
// permissions, the containers, managers and shared geometry, and the start-up
// handshake with the worker. When the worker reports the database ready it writes
// the master export, builds the popups, scenes and tutorial overlay, shows the start
// scene, starts the per-frame loop and the notification service, and removes the
// preloader no earlier than 3 seconds after it appeared.
class OsselApplication : public ApplicationView {
 public:
  static constexpr const char* NAME = "osselApplication";
  static constexpr const char* APP_CONTAINER = "appContainer";
  static constexpr const char* POPUP_CONTAINER = "popupContainer";
  static constexpr const char* TUTORIAL_CONTAINER = "tutorialContainer";
  static constexpr const char* EXIT_QUESTION = "Are you sure you\n\nwant to close Ossel?";
  static constexpr const char* EXIT_QUESTION_TEXTURE = "Messages/message_close";
  static constexpr const char* DELAYED_START = "delayedStart";
  // The named call that lets go of the pictures drawn ahead once the start scene has
  // been drawn, and how long after the preloader's removal it comes.
  static constexpr const char* DROP_PREFETCH = "dropPrefetch";
  static constexpr double PREFETCH_GRACE_SECONDS = 0.5;
  static constexpr double PRELOADER_HOLD_SECONDS = 3;
  static constexpr const char* HEAVY_TASK_DONE = "HEAVY TASK DONE";
  // Why the start-up could not go on, as startUpFailed reports it.
  static constexpr const char* FAILURE_WORKER_NOT_RUNNING = "the worker is not running";
  static constexpr const char* FAILURE_DATABASE = "the database could not be opened";
  static constexpr const char* FAILURE_DATABASE_READ_ONLY = "the database cannot be written";
  static constexpr const char* FAILURE_DATABASE_DAMAGED = "the database file is damaged";
  static constexpr const char* FAILURE_DATABASE_STORAGE_FULL = "the storage has no room to make the database";

  OsselApplication();
  ~OsselApplication() override;

  // --- called by the document class
  // Notes the start time and shows the animated preloader over the loader; the
  // preloader calls nativeCallback once the assets have loaded.
  void startPreloader(std::shared_ptr<LoaderSystem> loader, std::function<void()> nativeCallback);
  [[nodiscard]] const std::shared_ptr<WorkerManager>& workerManager() const { return _workerManager; }
  void setWorkerManager(std::shared_ptr<WorkerManager> worker) { _workerManager = std::move(worker); }
  void start() override;
  void initialize() override;
  void initManagers() override;
  // The application, popup and tutorial containers, in that stacking order.
  void initContainers() override;
  // The back key: ends a field's edit if one is edited, else closes the popups, else goes
  // back in the current scene.
  void backButtonPressed();
  void onAppAlive() override;
  void onAppDeactivate() override;
  void onAppDie() override {}
  void onAppInvoke() override {}
  // One frame: the animation clock, then the scene manager, then the popup manager.
  void onEnterFrame(double timePassed = 0) override;

  // Reported once when the start-up cannot go on (the worker is not running, or it
  // answered the database start-up with null). The document class tells the user.
  Signal<const std::string&> startUpFailed;

  // The runtime's millisecond clock behind preloadTime and the 3-second rule; the
  // frame clock of the thread unless replaced.
  void setRuntimeClock(std::function<std::int64_t()> clock) { _runtimeClock = std::move(clock); }
  [[nodiscard]] std::int64_t preloadTime() const { return _preloadTime; }

  // --- what the application holds (null until the start-up has made it)
  [[nodiscard]] const std::shared_ptr<OsselModel>& osselModel() const { return _osselModel; }
  [[nodiscard]] const std::shared_ptr<Sprite>& appContainer() const { return _appContainer; }
  [[nodiscard]] const std::shared_ptr<Sprite>& popupContainer() const { return _popupContainer; }
  [[nodiscard]] const std::shared_ptr<Sprite>& tutorialContainer() const { return _tutorialContainer; }
  [[nodiscard]] const std::shared_ptr<OsselSceneManager>& sceneManager() const { return _sceneManager; }
  [[nodiscard]] const std::shared_ptr<PopupManagerOsselPortrait>& popupManager() const { return _popupManager; }
  [[nodiscard]] const std::shared_ptr<TutorialModule>& tutorialModule() const { return _tutorialModule; }
  [[nodiscard]] const std::shared_ptr<AnimatedPreloader>& animatedPreloader() const { return _preloader; }
  [[nodiscard]] const std::shared_ptr<CameraRollModule>& cameraRoll() const { return _cameraRoll; }
  [[nodiscard]] const std::shared_ptr<CameraUIImagePhotoModule>& camera() const { return _camera; }
  [[nodiscard]] const std::shared_ptr<StartScene>& startScene() const { return _startScene; }
  [[nodiscard]] const std::shared_ptr<AboutUsScene>& aboutUsScene() const { return _aboutUsScene; }
  // True once the start scene is shown and the frame loop runs.
  [[nodiscard]] bool hasStarted() const { return _started; }

 private:
  // --- permissions
  void requestGalleryPermission();
  void onGalleryPermission(const std::string& event);
  void requestCameraPermission();
  void onCameraPermission(const std::string& event);
  // --- building and the handshake
  void buildAndStartUp();
  void initGlobals();
  void initTrayGeometry();
  void initMasterName();
  void initDirectories();
  void initTutorialSwitch();
  void initSounds();
  void tellUnsavedChoicesOnce();
  void sendStartUpCommands();
  void onUserDatabase(const Value& values);
  void onStartUpDatabase(const Value& values);
  void exportDefaults();
  void onStartApp();
  void installRatingPrompt();
  void initScenes();
  void initTutorialModule();
  void startFrameLoop();
  void scheduleDelayedStart();
  void delayedStart();
  void failStartUp(const std::string& reason);
  // --- running
  void onModelAction(const std::string& action, const std::any& dataObject);
  void exitPopup();
  [[nodiscard]] std::int64_t runtimeMilliseconds() const;
  [[nodiscard]] bool isWorkerRunning() const;

  // First, so that it ends last: the views it pools end with the application.
  std::unique_ptr<OsselPoolManager> _poolManager;
  std::shared_ptr<OsselModel> _osselModel;
  std::shared_ptr<OsselController> _osselController;
  std::shared_ptr<WorkerManager> _workerManager;
  std::shared_ptr<Sprite> _appContainer;
  std::shared_ptr<Sprite> _popupContainer;
  std::shared_ptr<Sprite> _tutorialContainer;
  std::shared_ptr<OsselSceneManager> _sceneManager;
  std::shared_ptr<PopupManagerOsselPortrait> _popupManager;
  std::shared_ptr<TutorialModule> _tutorialModule;
  std::shared_ptr<StartScene> _startScene;
  std::shared_ptr<AboutUsScene> _aboutUsScene;
  std::shared_ptr<CameraRollModule> _cameraRoll;
  std::shared_ptr<CameraUIImagePhotoModule> _camera;
  std::shared_ptr<AnimatedPreloader> _preloader;
  std::function<std::int64_t()> _runtimeClock;
  std::int64_t _preloadTime = 0;
  ModelSignal::Connection _modelConnection = 0;
  Signal<const std::string&>::Connection _galleryConnection = 0;
  Signal<const std::string&>::Connection _cameraConnection = 0;
  ListenerId _frameListener = 0;
  bool _startUpAnswered = false;
  bool _failed = false;
  bool _started = false;
  bool _toldUnsavedChoice = false;
  // Checked by callbacks that may outlive the application (worker replies).
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace ossel
