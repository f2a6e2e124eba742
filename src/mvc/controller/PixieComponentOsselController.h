#pragma once

#include <memory>

#include "mvc/controller/BaseComponentController.h"

namespace ossel {

// The controller of a photo group.
class PixieComponentOsselController : public BaseComponentController {
 public:
  explicit PixieComponentOsselController(std::shared_ptr<IModel> model);
};

}  // namespace ossel
