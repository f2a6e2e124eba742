#pragma once

#include <memory>
#include <string>

#include "mvc/controller/BaseComponentController.h"

namespace ossel {

class OsselILPhoto;

// The controller of a photo page: it asks the worker for the page's picture at the
// stage width (loadPixies) and puts the answers on the model under the page's tag:
// progress as "pixieLargeProcessLoading", the picture, or its failure, as
// "pixieLargePhotoLoaded". A request that cannot be sent, because the worker does
// not run, is answered as a failure at once, so no page waits for ever.
class OsselILPhotoController : public BaseComponentController {
 public:
  explicit OsselILPhotoController(std::shared_ptr<IModel> model);
  ~OsselILPhotoController() override;

  // `source` names the asker; it changes nothing.
  void loadLargeImage(const std::string& url, const std::string& source);

  [[nodiscard]] bool isActive() const override { return false; }
  [[nodiscard]] bool sleep() const override { return false; }
  [[nodiscard]] std::shared_ptr<vODataObject> data() const override { return nullptr; }

 private:
  [[nodiscard]] OsselILPhoto* page() const;

  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace ossel
