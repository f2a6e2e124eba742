#pragma once

#include <memory>

#include "mvc/controller/BaseComponentController.h"

namespace ossel {

// The controller of a snippet: puts its name field into focus.
class SnippetComponentOsselController : public BaseComponentController {
 public:
  explicit SnippetComponentOsselController(std::shared_ptr<IModel> model);

  void autoFocus() override;
};

}  // namespace ossel
