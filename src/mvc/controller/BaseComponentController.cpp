/*
 * Moves the shared model and unit record into the controller; a setter gives up the controller's
 * share of the old object, and null leaves the field empty.
 */
#include "mvc/controller/BaseComponentController.h"

#include <utility>

#include "mvc/model/IModel.h"
#include "mvc/model/vODataObject.h"

namespace ossel {

BaseComponentController::BaseComponentController(std::shared_ptr<IModel> model)
    : _model(std::move(model)) {}

BaseComponentController::~BaseComponentController() = default;

void BaseComponentController::setData(std::shared_ptr<vODataObject> data) { _data = std::move(data); }

void BaseComponentController::setModel(std::shared_ptr<IModel> model) { _model = std::move(model); }

}  // namespace ossel
