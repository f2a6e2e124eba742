#pragma once

#include <any>
#include <functional>
#include <memory>
#include <string>

#include "mvc/model/IModel.h"

namespace ossel {

// One view's place on the model signal. listen() joins the signal (once, however
// often it is called), stop() leaves it, and the destructor leaves it too, so a
// handler never outlives the view that it calls back into.
class ModelSubscription {
 public:
  using Handler = std::function<void(const std::string& action, const std::string& message,
                                     const std::any& dataObject)>;

  ModelSubscription() = default;
  ~ModelSubscription();
  ModelSubscription(const ModelSubscription&) = delete;
  ModelSubscription& operator=(const ModelSubscription&) = delete;

  // Does nothing without a model or while already listening.
  void listen(const std::shared_ptr<IModel>& model, Handler handler);
  void stop();
  [[nodiscard]] bool isListening() const { return _connection != 0; }

 private:
  std::weak_ptr<IModel> _model;
  ModelSignal::Connection _connection = 0;
};

}  // namespace ossel
