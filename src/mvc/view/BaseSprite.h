#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Signal.h"
#include "platform/display/Rectangle.h"
#include "platform/display/Sprite.h"

namespace ossel {

class AssetManager;
class KeyboardEvent;
class LoaderSystem;
class Stage;

// The base of the document class: the stage values and the default start-up and
// application-event hooks.
//
// The platform has one stage, and it plays both parts that a phone runtime keeps
// apart. As the native layer it holds the document class itself, so the static
// splash is a child of the document class and shows before the root object exists.
// As the GPU root it holds the root object, added to the stage above the document
// class; starting and stopping the GPU root starts and stops the stage's frames.
class BaseSprite : public Sprite {
 public:
  // Makes the root object of the GPU root.
  using RootClass = std::function<std::shared_ptr<DisplayObject>()>;

  static constexpr int REFERENCE_WIDTH = 1080;
  static constexpr int REFERENCE_HEIGHT = 1920;

  // The full screen, in device pixels. init() runs once the object is on the stage.
  BaseSprite(double fullScreenWidth, double fullScreenHeight);
  ~BaseSprite() override;
  BaseSprite(const BaseSprite&) = delete;
  BaseSprite& operator=(const BaseSprite&) = delete;

  [[nodiscard]] int sw() const { return _sw; }
  [[nodiscard]] int sh() const { return _sh; }
  [[nodiscard]] double fullScreenWidth() const { return _fullScreenWidth; }
  [[nodiscard]] double fullScreenHeight() const { return _fullScreenHeight; }
  // Full-screen width / 1080.
  [[nodiscard]] double scaleFactor() const { return _scaleFactor; }
  [[nodiscard]] int scaleId() const { return _scaleId; }
  [[nodiscard]] const std::shared_ptr<AssetManager>& assetStore() const { return _assetStore; }
  [[nodiscard]] const std::shared_ptr<LoaderSystem>& loaderSystem() const { return _loaderSystem; }
  // The screen area that the GPU root draws into.
  [[nodiscard]] const Rectangle& viewPort() const { return _viewPort; }
  // The root object, once the GPU root has reported it.
  [[nodiscard]] const std::shared_ptr<DisplayObject>& app() const { return _app; }
  [[nodiscard]] bool isGpuRootStarted() const { return _gpuRootStarted; }

 protected:
  // The start-up hook, run once the object is on the stage.
  virtual void init() {}
  // Fits the viewport and creates the asset store and the animation clock.
  virtual void initialize();
  // Creates the root object on the stage and starts the frames; the root object is
  // reported on a later turn of the run loop (onRootCreated).
  virtual void startGpuRoot(RootClass rootClass, bool isDebug = true);
  virtual void onRootCreated() {}
  virtual void startApp() {}
  virtual void createSplash() {}
  virtual void removeSplash() {}
  // The GPU stage keeps the screen's aspect ratio with one side equal to the
  // reference side; Config::appBounds takes the same size.
  void updateViewport(double width, double height);
  // Registers "exiting", "deactivate", "activate" and "invoke".
  virtual void initNativeEvent();
  virtual void onAppActivate();
  virtual void onAppDeactivate();
  virtual void onAppExit() {}
  virtual void onAppInvoked() {}

  void setScaleFactor(double factor) { _scaleFactor = factor; }
  void setScaleId(int id) { _scaleId = id; }
  void setLoaderSystem(std::shared_ptr<LoaderSystem> loader) { _loaderSystem = std::move(loader); }
  void setReferenceStage(int width, int height) {
    _sw = width;
    _sh = height;
  }
  // The stage this object was put on (null before).
  [[nodiscard]] Stage* hostStage() const;
  // Registers a listener of the application's key events; removed with this object.
  void listenToKeyDown(std::function<void(KeyboardEvent&)> listener);

 private:
  void disconnectNativeEvents();

  int _sw = REFERENCE_WIDTH;
  int _sh = REFERENCE_HEIGHT;
  double _fullScreenWidth;
  double _fullScreenHeight;
  double _scaleFactor = 1;
  int _scaleId = 0;
  std::shared_ptr<AssetManager> _assetStore;
  std::shared_ptr<LoaderSystem> _loaderSystem;
  Rectangle _viewPort;
  RootClass _rootClass;
  std::shared_ptr<DisplayObject> _app;
  bool _gpuRootStarted = false;
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
  Signal<>::Connection _activate = 0;
  Signal<>::Connection _deactivate = 0;
  Signal<>::Connection _exiting = 0;
  Signal<const std::vector<std::string>&>::Connection _invoke = 0;
  Signal<KeyboardEvent&>::Connection _keyDown = 0;
};

}  // namespace ossel
