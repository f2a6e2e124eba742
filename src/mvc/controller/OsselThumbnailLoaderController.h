#pragma once

#include <memory>

#include "mvc/controller/BaseComponentController.h"
#include "platform/display/DisplayObject.h"

namespace ossel {

// The controller of one thumbnail: a tap on an awake thumbnail tells its photo
// group that it was selected ("selected", with the thumbnail as the target).
class OsselThumbnailLoaderController : public BaseComponentController {
 public:
  explicit OsselThumbnailLoaderController(std::shared_ptr<IModel> model);
  ~OsselThumbnailLoaderController() override;

  void initialize() override;
  void addListeners() override;
  void removeListeners() override;
  void onTouch(TouchEvent& event) override;

  [[nodiscard]] bool hasTouchListener() const { return _listening; }

 private:
  DisplayObject::ListenerId _touchListener = 0;
  bool _listening = false;
};

}  // namespace ossel
