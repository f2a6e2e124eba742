#pragma once

#include <memory>

#include "mvc/controller/ApplicationController.h"

namespace ossel {

class SceneManager;

// The root application's controller: it shows the first scene.
class OsselController : public ApplicationController {
 public:
  using ApplicationController::ApplicationController;

  void addSceneManager(std::shared_ptr<SceneManager> sceneManager) { _sceneManager = std::move(sceneManager); }
  [[nodiscard]] const std::shared_ptr<SceneManager>& sceneManager() const { return _sceneManager; }
  // Shows the start scene; does nothing before a scene manager is given.
  void start() override;

 private:
  std::shared_ptr<SceneManager> _sceneManager;
};

}  // namespace ossel
