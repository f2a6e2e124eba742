#include "mvc/controller/SettingsSingleController.h"

namespace ossel {

SettingsSingleController& SettingsSingleController::getInstance() {
  static SettingsSingleController instance;
  return instance;
}

}  // namespace ossel
