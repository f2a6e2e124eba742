#pragma once

#include <cstdint>
#include <string>

#include "mvc/controller/BaseComponentController.h"

namespace ossel {

// The router of the Settings rows: one instance without a view. The root application
// gives it the model at start-up; the rows' actions come with the Settings domain.
class SettingsSingleController : public BaseComponentController {
 public:
  static SettingsSingleController& getInstance();

  // A tap on a Settings row or tray: its record's id, name and type id, and for the
  // on/off rows their new state. The rows' actions are not built yet: the call is
  // only written to the debug log.
  void executeWithParams(std::int32_t id, const std::string& name, std::int32_t typeId, bool flag);

  // It has no view of its own.
  [[nodiscard]] Component* view() const override { return nullptr; }
  void setView(Component* /*view*/) override {}

 private:
  SettingsSingleController() : BaseComponentController(nullptr) {}
};

}  // namespace ossel
