#pragma once

#include <array>
#include <memory>

#include "platform/display/Rectangle.h"
#include "platform/display/Sprite.h"

namespace ossel {

class AnimationClock;
class ApplicationController;
class IModel;
class MyResource;

// The base of full-screen views. Once the view is on the stage, init() runs; the
// owner then calls initialize(), which takes the resource hub, the animation clock
// and the stage size. The other hooks do nothing until a view overrides them.
class BaseView : public Sprite {
 public:
  BaseView();
  ~BaseView() override = default;

  virtual void initialize();
  virtual void startApp() {}
  virtual void initManagers() {}
  // Adds layer0 to layer3, in that order.
  virtual void initContainers();
  virtual void initUI() {}
  virtual void onEnterFrame(double /*timePassed*/ = 0) {}

  virtual void activate() { setVisible(true); }
  virtual void deactivate() { setVisible(false); }

  [[nodiscard]] const std::shared_ptr<IModel>& model() const { return _model; }
  virtual void setModel(std::shared_ptr<IModel> model) { _model = std::move(model); }
  [[nodiscard]] const std::shared_ptr<ApplicationController>& controller() const { return _controller; }
  virtual void setController(std::shared_ptr<ApplicationController> controller) {
    _controller = std::move(controller);
  }

  virtual void onAppDeactivate() {}
  virtual void onAppDie() {}
  virtual void onAppAlive() {}
  virtual void onAppInvoke() {}
  // The scene manager calls it on the current scene each frame.
  virtual void onUpdate() {}
  virtual void activateDualOrientation() {}

  // Set by initialize().
  [[nodiscard]] MyResource* myResource() const { return _myResource; }
  [[nodiscard]] const std::shared_ptr<AnimationClock>& animationClock() const { return _clock; }
  // The drawing stage's size (Config::appBounds), cut to whole numbers.
  [[nodiscard]] int appWidth() const { return _appWidth; }
  [[nodiscard]] int appHeight() const { return _appHeight; }

  // Null until initContainers() has made them.
  [[nodiscard]] const std::shared_ptr<Sprite>& layer0() const { return _layers[0]; }
  [[nodiscard]] const std::shared_ptr<Sprite>& layer1() const { return _layers[1]; }
  [[nodiscard]] const std::shared_ptr<Sprite>& layer2() const { return _layers[2]; }
  [[nodiscard]] const std::shared_ptr<Sprite>& layer3() const { return _layers[3]; }

 protected:
  // Runs once, when the view first arrives on the stage.
  virtual void init() {}
  // The drawing stage in reference units.
  [[nodiscard]] Rectangle appBounds() const;

 private:
  std::shared_ptr<IModel> _model;
  std::shared_ptr<ApplicationController> _controller;
  MyResource* _myResource = nullptr;
  std::shared_ptr<AnimationClock> _clock;
  int _appWidth = 0;
  int _appHeight = 0;
  std::array<std::shared_ptr<Sprite>, 4> _layers;
};

}  // namespace ossel
