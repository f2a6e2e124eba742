#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "manager/Manager.h"

namespace ossel {

class BaseScene;

// Registers scenes by name, shows one at a time and updates the current one each frame.
class SceneManager : public Manager {
 public:
  using Manager::Manager;

  // Registers the scene under its name (a later scene of the same name takes the
  // entry) and hides it, so a registered scene stays hidden until it is shown.
  void addScene(std::shared_ptr<BaseScene> scene);
  // Every other scene gets onHide(), the named one onShow() and becomes the current
  // scene. A name that matches no scene keeps the current scene.
  virtual void changeScreen(const std::string& name);
  // onUpdate() of the current scene, if there is one.
  virtual void onUpdate();
  [[nodiscard]] const std::shared_ptr<BaseScene>& getCurrentScene() const { return _currentScene; }
  [[nodiscard]] std::shared_ptr<BaseScene> getScene(const std::string& name) const;

 protected:
  [[nodiscard]] const std::vector<std::shared_ptr<BaseScene>>& scenes() const { return _scenes; }
  void setCurrentScene(std::shared_ptr<BaseScene> scene) { _currentScene = std::move(scene); }

 private:
  // In the order of registration.
  std::vector<std::shared_ptr<BaseScene>> _scenes;
  std::shared_ptr<BaseScene> _currentScene;
};

}  // namespace ossel
