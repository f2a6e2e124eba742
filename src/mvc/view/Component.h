#pragma once

#include <any>
#include <memory>
#include <string>

#include "platform/Signal.h"
#include "platform/display/Sprite.h"

namespace ossel {

class Event;
class IComponentController;
class IModel;

// The base of every view component. A component builds itself and its controller in
// initialize(); pooled components are initialised once and reset when they are reused.
// Like scenes, onShow makes a component visible and onHideComplete invisible; the
// default onHide does nothing.
class Component : public Sprite {
 public:
  // A component's own notifications: a name and an optional value.
  using ComponentSignal = Signal<const std::string&, const std::any&>;

  static constexpr int DEFAULT_ID = 10000;

  Component() = default;
  explicit Component(std::shared_ptr<IModel> model) : _model(std::move(model)) {}
  ~Component() override;

  virtual void initialize() {}
  virtual void onUpdate() {}
  virtual void reset() {}
  virtual void destroy() {}
  virtual void onDelete() {}
  virtual void onShow() { activate(); }
  virtual void onShowComplete(Event* /*event*/ = nullptr) {}
  virtual void onHide() {}
  virtual void onHideComplete(Event* /*event*/ = nullptr) { deactivate(); }
  void activate() { setVisible(true); }
  void deactivate() { setVisible(false); }

  [[nodiscard]] const std::shared_ptr<IModel>& model() const { return _model; }
  virtual void setModel(std::shared_ptr<IModel> model) { _model = std::move(model); }
  // The controller the component made; null before initialize().
  [[nodiscard]] const std::shared_ptr<IComponentController>& controller() const { return _controller; }
  void setController(std::shared_ptr<IComponentController> controller);
  [[nodiscard]] ComponentSignal& signal() { return _signal; }

  virtual void relocate(double xx, double yy) { setPosition(xx, yy); }
  void relocateAndResize(double xx, double yy, double scale = 1);

  // The unit type shown: 0 tray, 1 jot, 2 snippet, 3 photo group (some views use others).
  [[nodiscard]] virtual int type() const { return _type; }
  virtual void setType(int type) { _type = type; }
  virtual void updateChildType() {}
  [[nodiscard]] const std::string& labelString() const { return _labelString; }
  void setLabelString(std::string label) { _labelString = std::move(label); }

  // The sort key of an item inside its tray.
  [[nodiscard]] int orderType() const { return _orderType; }
  void setOrderType(int orderType) { _orderType = orderType; }
  // The id of the shown unit.
  [[nodiscard]] int id() const { return _id; }
  void setId(int id) { _id = id; }

 private:
  std::shared_ptr<IModel> _model;
  std::shared_ptr<IComponentController> _controller;
  ComponentSignal _signal;
  int _type = -1;
  int _orderType = -1;
  std::string _labelString;
  int _id = DEFAULT_ID;
};

}  // namespace ossel
