#pragma once

#include <memory>
#include <string>

namespace ossel {

class IModel;

// The base of application controllers: it holds the model and offers the hooks that
// an application's own controller fills.
class ApplicationController {
 public:
  ApplicationController() = default;
  explicit ApplicationController(std::shared_ptr<IModel> model) : _model(std::move(model)) {}
  virtual ~ApplicationController() = default;
  ApplicationController(const ApplicationController&) = delete;
  ApplicationController& operator=(const ApplicationController&) = delete;

  virtual void start() {}
  virtual void execute() {}
  [[nodiscard]] const std::shared_ptr<IModel>& model() const { return _model; }
  virtual void setModel(std::shared_ptr<IModel> model) { _model = std::move(model); }
  virtual void receiveCommands(const std::string& /*command*/, const std::string& /*msg*/ = "") {}

 private:
  std::shared_ptr<IModel> _model;
};

}  // namespace ossel
