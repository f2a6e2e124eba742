#pragma once

#include <memory>

#include "mvc/controller/BaseComponentController.h"

namespace ossel {

// The controller of a jot: puts its edit field into focus.
class JotComponentOsselController : public BaseComponentController {
 public:
  explicit JotComponentOsselController(std::shared_ptr<IModel> model);

  void autoFocus() override;
};

}  // namespace ossel
