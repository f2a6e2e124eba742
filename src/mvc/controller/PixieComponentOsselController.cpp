#include "mvc/controller/PixieComponentOsselController.h"

#include <utility>

namespace ossel {

PixieComponentOsselController::PixieComponentOsselController(std::shared_ptr<IModel> model)
    : BaseComponentController(std::move(model)) {}

}  // namespace ossel
