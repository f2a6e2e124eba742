#include "mvc/controller/JotComponentOsselController.h"

#include <utility>

#include "mvc/view/components/JotComponentOssel.h"
#include "platform/ui/TextArea.h"

namespace ossel {

JotComponentOsselController::JotComponentOsselController(std::shared_ptr<IModel> model)
    : BaseComponentController(std::move(model)) {}

void JotComponentOsselController::autoFocus() {
  auto* const jot = dynamic_cast<JotComponentOssel*>(view());
  if (jot != nullptr && jot->editField()) jot->editField()->setFocus();
}

}  // namespace ossel
