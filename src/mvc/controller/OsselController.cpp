/*
 * Starts the application by sending the scene manager to the configured start page.
 */
#include "mvc/controller/OsselController.h"

#include "configurations/Config.h"
#include "manager/SceneManager.h"

namespace ossel {

void OsselController::start() {
  if (_sceneManager) _sceneManager->changeScreen(Config::PAGE_START);
}

}  // namespace ossel
