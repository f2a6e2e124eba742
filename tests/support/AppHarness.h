#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "StageHarness.h"

namespace ossel {

class Ossel;
class OsselApplication;
class ScriptedCameraDevice;
class ScriptedGalleryPicker;
class ScriptedLocalNotifications;
class ScriptedMailComposer;
class WorkerManager;

// The real application, booted offscreen the way main() boots it: the document class
// on a stage at a chosen screen size, the real worker thread, a storage folder of its
// own (a fresh temporary one unless given), the scriptable gallery, camera,
// notification and mail stand-ins, a browser that only records the pages it is asked
// to open, the manual frame clock, and an exit that is recorded
// instead of ending the test.
//
// Time: frames move only when the harness advances them, and every advance also
// runs the Qt events that are waiting, so worker replies arrive in between. The
// runtime clock behind the preloader's 3-second rule is the harness's own number
// (runtimeMs), 0 unless a test moves it, so a start-up takes no time unless a test
// says otherwise.
class AppHarness {
 public:
  struct Options {
    double screenWidth = 1080;
    double screenHeight = 1920;
    // The storage folder; a fresh temporary folder, removed afterwards, when empty.
    std::filesystem::path storage;
    // Makes the worker handle; the real worker when empty.
    std::function<std::shared_ptr<WorkerManager>()> makeWorker;
    // Longer than the application's 10 seconds by default, so that a slow machine
    // does not fail a test in which the worker starts; the time-out's own test sets it.
    double workerTimeoutSeconds = 60;
    // Boot in the constructor; otherwise script the stand-ins first and call boot().
    bool bootNow = true;
  };

  AppHarness();
  explicit AppHarness(Options options);
  ~AppHarness();
  AppHarness(const AppHarness&) = delete;
  AppHarness& operator=(const AppHarness&) = delete;

  // Makes the document class and puts it on the stage: the start-up begins.
  void boot();

  // --- the parts
  [[nodiscard]] StageHarness& stageHarness() { return *_stage; }
  [[nodiscard]] Stage& stage() { return _stage->stage(); }
  [[nodiscard]] Ossel& ossel() { return *_ossel; }
  // The root application from the moment it exists; null before.
  [[nodiscard]] OsselApplication* app() const;
  [[nodiscard]] const std::filesystem::path& storage() const { return _storage; }
  [[nodiscard]] ScriptedGalleryPicker& gallery() { return *_gallery; }
  [[nodiscard]] ScriptedCameraDevice& camera() { return *_camera; }
  [[nodiscard]] ScriptedLocalNotifications& notifications() { return *_notifications; }
  // The mail outbox (in the storage folder's "outbox").
  [[nodiscard]] ScriptedMailComposer& mail() { return *_mail; }
  // The web pages the application asked the browser to open.
  [[nodiscard]] const std::vector<std::string>& openedPages() const { return *_openedPages; }

  // --- time
  // Runs the Qt events that are waiting (worker replies, posted callbacks).
  void pump();
  void advanceFrames(int frames = 1);
  void advanceSeconds(double seconds);
  // Pumps and advances frame by frame until the predicate holds; false when it still
  // does not after `maxClockSeconds` of the frame clock or `realTimeout` of real time.
  bool waitUntil(const std::function<bool()>& predicate, double maxClockSeconds = 30,
                 std::chrono::milliseconds realTimeout = std::chrono::seconds(30));
  // Waits until the start scene is shown and the frame loop runs.
  bool waitForStart();
  // A first run plays the logo intro over the start scene: lets it play out, taps it
  // away as a new user does and waits until it has flown out; false when it does not
  // go. Runs after the first pass at once.
  bool passIntro();
  // The runtime clock the preloader's 3-second rule reads, in milliseconds.
  std::int64_t runtimeMs = 0;

  // --- input (each pumps the events afterwards)
  void tap(double x, double y);
  void tap(const DisplayObject& object);
  void drag(const Point& from, const Point& to, int steps = 10);
  // The back key; returns whether the application consumed it.
  bool back();
  void activate();
  void deactivate();

  // --- looking
  [[nodiscard]] DisplayObject* findByName(const std::string& nameOrPath) const;
  template <typename T>
  [[nodiscard]] T* find(const std::string& nameOrPath) const {
    return dynamic_cast<T*>(findByName(nameOrPath));
  }
  // Writes the stage at the screen's resolution as <name>.png into the test output folder.
  std::string screenshot(const std::string& name);

  // --- the exit
  // The codes the application asked to exit with, in order.
  [[nodiscard]] const std::vector<int>& exitRequests() const { return _exitRequests; }
  [[nodiscard]] bool hasExited() const { return !_exitRequests.empty(); }

 private:
  void prepareProcessState();
  void installStandIns();
  void restoreProcessState();

  Options _options;
  std::filesystem::path _storage;
  bool _ownsStorage = false;
  std::unique_ptr<StageHarness> _stage;
  std::shared_ptr<Ossel> _ossel;
  ScriptedGalleryPicker* _gallery = nullptr;
  ScriptedCameraDevice* _camera = nullptr;
  ScriptedLocalNotifications* _notifications = nullptr;
  ScriptedMailComposer* _mail = nullptr;
  std::shared_ptr<std::vector<std::string>> _openedPages = std::make_shared<std::vector<std::string>>();
  std::vector<int> _exitRequests;
  std::chrono::milliseconds _previousReportDelay{0};
};

}  // namespace ossel
