#include "mvc/controller/SnippetComponentOsselController.h"

#include <utility>

#include "mvc/view/components/SnippetComponentOssel.h"
#include "platform/ui/TextInput.h"

namespace ossel {

SnippetComponentOsselController::SnippetComponentOsselController(std::shared_ptr<IModel> model)
    : BaseComponentController(std::move(model)) {}

void SnippetComponentOsselController::autoFocus() {
  auto* const snippet = dynamic_cast<SnippetComponentOssel*>(view());
  if (snippet != nullptr && snippet->nameField()) snippet->nameField()->setFocus();
}

}  // namespace ossel
