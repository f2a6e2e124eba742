#pragma once

#include <memory>

#include "mvc/controller/IComponentController.h"

namespace ossel {

// What every component controller keeps: the model, the back pointer to its view,
// the unit record and the sleep switch. The other members do nothing here; each
// view's controller overrides the ones its view needs.
class BaseComponentController : public IComponentController {
 public:
  explicit BaseComponentController(std::shared_ptr<IModel> model);
  ~BaseComponentController() override;
  BaseComponentController(const BaseComponentController&) = delete;
  BaseComponentController& operator=(const BaseComponentController&) = delete;

  void initialize() override {}
  void execute() override {}
  void onTouch(TouchEvent& /*event*/) override {}
  void onTrigger(Event& /*event*/) override {}
  void addListeners() override {}
  void removeListeners() override {}
  void reset() override {}
  // Awake controllers react to input.
  [[nodiscard]] bool isActive() const override { return !_sleep; }
  void autoFocus() override {}
  void onUpdate() override {}
  void updateData() override {}

  [[nodiscard]] std::shared_ptr<vODataObject> data() const override { return _data; }
  void setData(std::shared_ptr<vODataObject> data) override;
  [[nodiscard]] Component* view() const override { return _view; }
  void setView(Component* view) override { _view = view; }
  [[nodiscard]] std::shared_ptr<IModel> model() const override { return _model; }
  void setModel(std::shared_ptr<IModel> model) override;
  [[nodiscard]] bool sleep() const override { return _sleep; }
  void setSleep(bool sleep) override { _sleep = sleep; }

 private:
  std::shared_ptr<IModel> _model;
  Component* _view = nullptr;
  std::shared_ptr<vODataObject> _data;
  bool _sleep = false;
};

}  // namespace ossel
