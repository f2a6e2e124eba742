/*
 * Stores the model shared by the managers; setModel replaces it and drops the former share.
 */
#include "manager/Manager.h"

#include <utility>

#include "mvc/model/IModel.h"

namespace ossel {

Manager::Manager(std::shared_ptr<IModel> model) : _model(std::move(model)) {}

Manager::~Manager() = default;

void Manager::setModel(std::shared_ptr<IModel> model) { _model = std::move(model); }

}  // namespace ossel
