/*
 * Switches scenes, by direct call or on the model's GLOBAL_CHANGE_SCENE action, and passes frames
 * and vertical shifts on to the current scene. One model subscription is held at a time: it starts
 * in the constructor, moves along in setModel and ends in the destructor. The action's data goes
 * through sceneNameOf to changeScreen, and data that is not text is ignored.
 */
#include "manager/OsselSceneManager.h"

#include <optional>

#include "configurations/Config.h"
#include "configurations/ModelEvents.h"
#include "mvc/view/BaseScene.h"

namespace ossel {
namespace {

// any_cast matches the exact stored type, so a name sent as a literal needs its own branch beside
// std::string.
std::optional<std::string> sceneNameOf(const std::any& dataObject) {
  if (const auto* text = std::any_cast<std::string>(&dataObject)) return *text;
  if (const auto* literal = std::any_cast<const char*>(&dataObject); literal != nullptr && *literal != nullptr) {
    return std::string(*literal);
  }
  return std::nullopt;
}

}  // namespace

OsselSceneManager::OsselSceneManager(std::shared_ptr<IModel> model) : SceneManager(std::move(model)) {
  subscribe();
}

OsselSceneManager::~OsselSceneManager() { unsubscribe(); }

void OsselSceneManager::setModel(std::shared_ptr<IModel> model) {
  // Must come before the base swaps the model, because the connection belongs to the old model's
  // signal.
  unsubscribe();
  SceneManager::setModel(std::move(model));
  subscribe();
}

void OsselSceneManager::changeScreen(const std::string& name) {
  // Loops over a copy of the list. An unknown name hides the visible scenes and sets no new
  // current scene.
  const auto all = scenes();
  for (const auto& scene : all) {
    if (scene->name() != name) {
      if (scene->visible()) scene->onHide();
    } else {
      scene->onShow();
      setCurrentScene(scene);
    }
  }
}

void OsselSceneManager::onUpdate() {
  const auto& current = getCurrentScene();
  if (current && current->name() == Config::PAGE_START) current->onUpdate();
}

void OsselSceneManager::adjustScene(double diff) {
  const auto& current = getCurrentScene();
  // At y 100, a diff of 30 asks for 70.
  if (current) current->adjustScene(current->y() - diff);
}

void OsselSceneManager::normalizeScene() {
  const auto& current = getCurrentScene();
  if (current) current->adjustScene(0);
}

void OsselSceneManager::subscribe() {
  if (!model()) return;
  _subscription = model()->signal().add(
      [this](const std::string& action, const std::string&, const std::any& dataObject) {
        onModelAction(action, dataObject);
      });
}

void OsselSceneManager::unsubscribe() {
  if (model() && _subscription != 0) model()->signal().remove(_subscription);
  _subscription = 0;
}

void OsselSceneManager::onModelAction(const std::string& action, const std::any& dataObject) {
  if (action != ModelEvents::GLOBAL_CHANGE_SCENE) return;
  if (const auto name = sceneNameOf(dataObject)) changeScreen(*name);
}

}  // namespace ossel
