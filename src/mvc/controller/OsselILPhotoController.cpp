#include "mvc/controller/OsselILPhotoController.h"

#include <utility>

namespace ossel {

OsselILPhotoController::OsselILPhotoController(std::shared_ptr<IModel> model)
    : BaseComponentController(std::move(model)) {}

}  // namespace ossel
