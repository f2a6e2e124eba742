#pragma once

#include <memory>

namespace ossel {

class Component;
class Event;
class IModel;
class TouchEvent;
class vODataObject;

// The contract of every component controller. A view makes its controller in its own
// initialize: the controller is built with the model, its view is set, and then its
// initialize() runs. Every implementer defines every member.
class IComponentController {
 public:
  virtual ~IComponentController() = default;

  // Set-up; called by the view at the end of its own initialize.
  virtual void initialize() = 0;
  // Runs the controller's action.
  virtual void execute() = 0;
  virtual void onTouch(TouchEvent& event) = 0;
  // The handler of a button's "triggered" event.
  virtual void onTrigger(Event& event) = 0;
  // Attach and detach the input listeners.
  virtual void addListeners() = 0;
  virtual void removeListeners() = 0;
  // Clears the controller's state when its view is reused from a pool.
  virtual void reset() = 0;
  // Whether the controller reacts to input.
  [[nodiscard]] virtual bool isActive() const = 0;
  // Puts the view's text field into focus.
  virtual void autoFocus() = 0;
  virtual void onUpdate() = 0;
  // Saves the view's data through the worker.
  virtual void updateData() = 0;

  // The unit record the view shows.
  [[nodiscard]] virtual std::shared_ptr<vODataObject> data() const = 0;
  virtual void setData(std::shared_ptr<vODataObject> data) = 0;
  // The component that owns the controller (a back pointer, valid while it lives).
  [[nodiscard]] virtual Component* view() const = 0;
  virtual void setView(Component* view) = 0;
  [[nodiscard]] virtual std::shared_ptr<IModel> model() const = 0;
  virtual void setModel(std::shared_ptr<IModel> model) = 0;
  // Suspends the controller while its view is pooled or hidden.
  [[nodiscard]] virtual bool sleep() const = 0;
  virtual void setSleep(bool sleep) = 0;
};

}  // namespace ossel
