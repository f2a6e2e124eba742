#include "mvc/controller/SettingsSingleController.h"

#include "utils/DebugLog.h"

namespace ossel {

SettingsSingleController& SettingsSingleController::getInstance() {
  static SettingsSingleController instance;
  return instance;
}

void SettingsSingleController::executeWithParams(std::int32_t id, const std::string& name, std::int32_t typeId,
                                                 bool flag) {
  DebugLog::log("SettingsSingleController: executeWithParams " + std::to_string(id) + " \"" + name + "\" " +
                std::to_string(typeId) + " " + (flag ? "true" : "false"));
}

}  // namespace ossel
