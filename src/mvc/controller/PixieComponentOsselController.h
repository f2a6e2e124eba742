#pragma once

#include <memory>

#include "mvc/controller/BaseComponentController.h"

namespace ossel {

class vODataObject;

// The controller of a photo group: it deletes the group's row once its last
// picture is gone. Its other operations do nothing.
class PixieComponentOsselController : public BaseComponentController {
 public:
  explicit PixieComponentOsselController(std::shared_ptr<IModel> model);

  // dataQuery "requestDeleteUnit" with the record, only while the worker runs and
  // only for a stored group; the answer is only logged.
  void deletePix(const vODataObject& record);
};

}  // namespace ossel
