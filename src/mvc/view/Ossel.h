#pragma once

#include <array>
#include <vector>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "mvc/view/BaseSprite.h"

namespace ossel {

class KeyboardEvent;
class OsselApplication;
class OsselStaticPreloader;
class Sprite;
class InstanceLock;
class Timer;
class WorkerManager;

// The document class: the first object of the application. On the stage it fixes the
// 1080 by 1920 portrait reference, tells the platform apart, works out the texture
// scale, shows the static splash and starts the worker. When the worker runs it queues
// the asset folders, makes the root application and lets it show the animated
// preloader; when the assets have loaded it registers the application events and
// starts the root application, and from then on it forwards activation, deactivation,
// exit, invoke and the back key to it.
//
// When the start-up cannot go on (the worker never runs, the assets fail to load, the
// database cannot be opened, another Ossel is open on the same storage) it shows a
// short plain message and exits after a few seconds, so the user is never left in
// front of a spinning preloader.
class Ossel : public BaseSprite {
 public:
  static constexpr const char* NAME = "ossel";
  static constexpr const char* FAILURE_NAME = "startUpFailure";
  static constexpr const char* FAILURE_MESSAGE = "Ossel could not open its data. Please restart the app.";
  static constexpr const char* FAILURE_MESSAGE_READ_ONLY =
      "Ossel cannot save its data: its storage is read-only. Please allow Ossel to write there, then restart the app.";
  static constexpr const char* FAILURE_MESSAGE_DAMAGED =
      "Ossel's data file is damaged, so restarting will not help. The file has been left as it is.";
  static constexpr const char* FAILURE_MESSAGE_STORAGE_FULL =
      "There is no free space left for Ossel's data. Please free some storage, then restart the app.";
  // A second application on the same storage leaves before it touches the data.
  static constexpr const char* FAILURE_ALREADY_OPEN = "Ossel is open already on this storage";
  static constexpr const char* FAILURE_MESSAGE_ALREADY_OPEN = "Ossel is already open.\nPlease go back to it.";
  // The message shown for a reason the root application reports.
  [[nodiscard]] static const char* failureMessage(const std::string& reason);
  static constexpr const char* ASSET_FOLDER_TEXTURES = "assets/textures/";
  static constexpr const char* ASSET_FOLDER_DATA = "assets/data";
  static constexpr const char* ASSET_FOLDER_AUDIO = "assets/audio";
  static constexpr const char* STORED_JOT_TEXTURES = "ossel/jot_textures/";
  // The layouts of the start scene, whose pictures the first frame shows.
  static constexpr std::array<const char*, 2> START_SCENE_LAYOUTS = {"data_startscene.json", "data_startscene2.json"};
  static constexpr int FAILURE_EXIT_CODE = 1;

  struct Options {
    // The full screen in device pixels.
    double screenWidth = REFERENCE_WIDTH;
    double screenHeight = REFERENCE_HEIGHT;
    // Makes the worker handle; a handle over OsselWorker when empty.
    std::function<std::shared_ptr<WorkerManager>()> makeWorker;
    // How long the worker may take to report that it runs.
    double workerTimeoutSeconds = 10;
    // How long the failure message shows before the application exits.
    double failureExitSeconds = 4;
    // The runtime's millisecond clock for the preloader's 3-second rule; the
    // thread's frame clock when empty.
    std::function<std::int64_t()> runtimeMilliseconds;
    // The manufacturer text the platform name comes from; the platform's when empty.
    std::string manufacturer;
  };

  Ossel();
  explicit Ossel(Options options);
  ~Ossel() override;

  // The root application once the assets have loaded; null before.
  [[nodiscard]] const std::shared_ptr<OsselApplication>& mainApp() const { return _mainApp; }
  // The root object from the moment the GPU root reports it (before mainApp).
  [[nodiscard]] const std::shared_ptr<OsselApplication>& rootApplication() const { return _root; }
  // The static splash while it shows; null after its removal.
  [[nodiscard]] const std::shared_ptr<OsselStaticPreloader>& preloader() const { return _preloader; }
  [[nodiscard]] const std::shared_ptr<WorkerManager>& worker() const { return _myWorker; }
  // True once the start-up has failed and the failure message shows.
  [[nodiscard]] bool hasFailed() const { return _failed; }

  void onWorkerState(const std::string& state);
  // The back key (16777238) goes to the root application; other keys pass untouched.
  void onAppBackButton(KeyboardEvent& event);

 protected:
  void init() override;
  void initialize() override;
  void startGpuRoot(RootClass rootClass, bool isDebug = true) override;
  void onRootCreated() override;
  void createSplash() override;
  void removeSplash() override;
  void startApp() override;
  void initNativeEvent() override;
  void onAppActivate() override;
  void onAppDeactivate() override;
  void onAppExit() override;
  void onAppInvoked() override;

 private:
  void startWorker();
  void prepareWhileTheWorkerStarts();
  // The texture names the start scene's layouts lay out.
  [[nodiscard]] static std::vector<std::string> startScenePictures();
  void onWorkerTimeout();
  // Shows the failure message over everything and exits a few seconds later.
  void failStartUp(const std::string& reason);

  Options _options;
  // Held while the application lives (let go after everything else here, the worker
  // included): no second one starts on the same storage.
  std::unique_ptr<InstanceLock> _instanceLock;
  std::shared_ptr<OsselApplication> _root;
  std::shared_ptr<OsselApplication> _mainApp;
  std::shared_ptr<OsselStaticPreloader> _preloader;
  std::shared_ptr<WorkerManager> _myWorker;
  std::unique_ptr<Timer> _workerTimeout;
  std::unique_ptr<Timer> _failureExit;
  std::shared_ptr<Sprite> _failureScreen;
  bool _initialized = false;
  bool _failed = false;
  std::uint64_t _workerStateConnection = 0;
  std::uint64_t _stageResizeListener = 0;
  std::uint64_t _failureConnection = 0;
  // Checked by callbacks that the root application may run after this object is gone.
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace ossel
