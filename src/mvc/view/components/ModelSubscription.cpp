/*
 * Joins a single handler to a model's signal and takes it off again, holding the model only weakly
 * so that a subscription never keeps its model alive.
 */
#include "mvc/view/components/ModelSubscription.h"

#include <utility>

namespace ossel {

ModelSubscription::~ModelSubscription() { stop(); }

void ModelSubscription::listen(const std::shared_ptr<IModel>& model, Handler handler) {
  if (!model || isListening()) return;
  _model = model;
  _connection = model->signal().add(std::move(handler));
}

void ModelSubscription::stop() {
  if (!isListening()) return;
  if (const auto model = _model.lock()) model->signal().remove(_connection);
  _connection = 0;
  _model.reset();
}

}  // namespace ossel
