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

  // It has no view of its own.
  [[nodiscard]] Component* view() const override { return nullptr; }
  void setView(Component* /*view*/) override {}

  // Acts on a Settings tray or row the user tapped: its id, name and type, and the
  // row's selection.
  void executeWithParams(std::int32_t /*id*/, const std::string& /*name*/, std::int32_t /*typeId*/, bool /*flag*/) {}

 private:
  SettingsSingleController() : BaseComponentController(nullptr) {}
};

}  // namespace ossel
