#pragma once

#include <memory>

#include "mvc/view/BaseView.h"
#include "platform/Signal.h"

namespace ossel {

class Event;
class Image;

// The base of scenes. The scene manager shows and hides a scene through its hooks:
// onShow makes it visible and onHideComplete invisible, while the default onHide does
// nothing, so a scene without its own onHide stays visible under the next one.
class BaseScene : public BaseView {
 public:
  BaseScene() = default;

  void initialize() override;
  virtual void getAnimateReference() {}
  // Makes the content container and adds it to the scene.
  void initContainers() override;
  void initUI() override {}
  virtual void initComponents() {}

  virtual void onShow() { activate(); }
  virtual void onShowComplete(Event* /*event*/ = nullptr) {}
  virtual void onHide() {}
  virtual void onHideComplete(Event* /*event*/ = nullptr) { deactivate(); }

  [[nodiscard]] int id() const { return _id; }
  void setId(int id) { _id = id; }
  [[nodiscard]] Signal<>& commandSignal() { return _commandSignal; }

  // Scales the target by scaleWidth and places it at (x, y); when centred, its pivot
  // moves to its centre first.
  static void configureAsset(DisplayObject& target, double scaleWidth, double x, double y,
                             bool isCentered = true);
  virtual void getAnimateSourceCoordinates() {}
  // Moves the scene's content for the soft keyboard; the scene decides how.
  virtual void adjustScene(double /*offsetY*/) {}

  [[nodiscard]] const std::shared_ptr<Image>& background() const { return _background; }
  void setBackground(std::shared_ptr<Image> background) { _background = std::move(background); }
  // Null until initContainers() has made it.
  [[nodiscard]] const std::shared_ptr<Sprite>& container() const { return _container; }

 protected:
  void setContainer(std::shared_ptr<Sprite> container) { _container = std::move(container); }

 private:
  Signal<> _commandSignal;
  std::shared_ptr<Image> _background;
  std::shared_ptr<Sprite> _container;
  int _id = -1;
};

}  // namespace ossel
