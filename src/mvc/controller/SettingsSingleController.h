#pragma once

#include <memory>

#include "mvc/controller/IComponentController.h"

namespace ossel {

// The router of the Settings rows: one instance without a view. The root application
// gives it the model at start-up; the rows' actions come with the Settings domain.
class SettingsSingleController : public IComponentController {
 public:
  static SettingsSingleController& getInstance();

  void initialize() override {}
  void execute() override {}
  void onTouch(TouchEvent& /*event*/) override {}
  void onTrigger(Event& /*event*/) override {}
  void addListeners() override {}
  void removeListeners() override {}
  void reset() override {}
  [[nodiscard]] bool isActive() const override { return !_sleep; }
  void autoFocus() override {}
  void onUpdate() override {}
  void updateData() override {}

  [[nodiscard]] std::shared_ptr<vODataObject> data() const override { return _data; }
  void setData(std::shared_ptr<vODataObject> data) override { _data = std::move(data); }
  // It has no view of its own.
  [[nodiscard]] Component* view() const override { return nullptr; }
  void setView(Component* /*view*/) override {}
  [[nodiscard]] std::shared_ptr<IModel> model() const override { return _model; }
  void setModel(std::shared_ptr<IModel> model) override { _model = std::move(model); }
  [[nodiscard]] bool sleep() const override { return _sleep; }
  void setSleep(bool sleep) override { _sleep = sleep; }

  SettingsSingleController(const SettingsSingleController&) = delete;
  SettingsSingleController& operator=(const SettingsSingleController&) = delete;

 private:
  SettingsSingleController() = default;

  std::shared_ptr<IModel> _model;
  std::shared_ptr<vODataObject> _data;
  bool _sleep = false;
};

}  // namespace ossel
