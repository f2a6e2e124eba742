/*
 * Keeps one entry per scene name and switches scenes by calling their hooks in registration order,
 * so a scene registered after the named one is hidden only once that one is shown.
 */
#include "manager/SceneManager.h"

#include <algorithm>

#include "mvc/view/BaseScene.h"

namespace ossel {

void SceneManager::addScene(std::shared_ptr<BaseScene> scene) {
  if (!scene) return;
  const auto sameName = std::find_if(_scenes.begin(), _scenes.end(),
                                     [&scene](const auto& entry) { return entry->name() == scene->name(); });
  // A replacement takes over the old position, so changeScreen keeps its order.
  if (sameName != _scenes.end()) {
    *sameName = scene;
  } else {
    _scenes.push_back(scene);
  }
  scene->deactivate();
}

void SceneManager::changeScreen(const std::string& name) {
  // A hook may register or show scenes; walk a copy of the list.
  const auto scenes = _scenes;
  for (const auto& scene : scenes) {
    if (scene->name() != name) {
      scene->onHide();
    } else {
      scene->onShow();
      // Set after onShow(), so the hook still finds the previous scene in getCurrentScene().
      _currentScene = scene;
    }
  }
}

void SceneManager::onUpdate() {
  if (_currentScene) _currentScene->onUpdate();
}

std::shared_ptr<BaseScene> SceneManager::getScene(const std::string& name) const {
  const auto found = std::find_if(_scenes.begin(), _scenes.end(),
                                  [&name](const auto& scene) { return scene->name() == name; });
  return found == _scenes.end() ? nullptr : *found;
}

}  // namespace ossel
