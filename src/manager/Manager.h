#pragma once

#include <memory>

namespace ossel {

class IModel;

// The base of the managers that hold the model.
class Manager {
 public:
  Manager() = default;
  explicit Manager(std::shared_ptr<IModel> model);
  virtual ~Manager();
  Manager(const Manager&) = delete;
  Manager& operator=(const Manager&) = delete;

  [[nodiscard]] const std::shared_ptr<IModel>& model() const { return _model; }
  virtual void setModel(std::shared_ptr<IModel> model);

 private:
  std::shared_ptr<IModel> _model;
};

}  // namespace ossel
