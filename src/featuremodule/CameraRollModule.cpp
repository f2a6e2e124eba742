/*
 * Ties the shared gallery picker to the base module's requests and outcomes. initialize() hooks
 * the picker's signals before it settles the permission. browseImage() then starts a request and
 * opens the picker, whose signals come back through deliver() or dispatchLater().
 */
#include "featuremodule/CameraRollModule.h"

#include "platform/GalleryPicker.h"
#include "utils/DebugLog.h"

namespace ossel {

CameraRollModule::CameraRollModule(const std::shared_ptr<IModel>& model) : CameraModule(model) {}

void CameraRollModule::initialize() {
  attachToPicker();
  checkPermission();
}

void CameraRollModule::attachToPicker() {
  // Without this guard a second initialize() would add the listeners again, and one cancellation
  // would be posted twice.
  if (_attached) return;
  _attached = true;
  GalleryPicker& picker = GalleryPicker::instance();
  const std::weak_ptr<int> alive = _alive;
  picker.selected.add([this, alive](const MediaFile& file) {
    // The picker can outlive this module, so the captured token is tested before this is used.
    if (!alive.expired()) deliver(file);
  });
  picker.cancelled.add([this, alive] {
    if (!alive.expired()) dispatchLater(PHOTO_CANCELLED);
  });
}

void CameraRollModule::checkPermission() {
  GalleryPicker& picker = GalleryPicker::instance();
  if (!picker.isSupported()) {
    DebugLog::log("gallery: no picker on this device; going on without it");
    setAvailable(false);
    dispatchLater(CAMERA_ROLL_DENIED_PERMISSION);
    return;
  }
  if (picker.permissionStatus() == PermissionStatus::Granted) {
    setAvailable(true);
    dispatchLater(CAMERA_ROLL_SUCCESS_PERMISSION);
    return;
  }
  // Keeps isAvailable() false while the answer is pending; onPermissionAnswer() sets the final
  // state.
  setAvailable(false);
  const std::weak_ptr<int> alive = _alive;
  const bool asked = picker.requestPermission([this, alive](PermissionStatus answer) {
    if (!alive.expired()) onPermissionAnswer(answer == PermissionStatus::Granted);
  });
  // A request that could not be made is reported as a denial, so listeners still hear an outcome.
  if (!asked) {
    DebugLog::log("gallery: the permission request failed");
    dispatchLater(CAMERA_ROLL_DENIED_PERMISSION);
  }
}

void CameraRollModule::onPermissionAnswer(bool granted) {
  setAvailable(granted);
  dispatchLater(granted ? CAMERA_ROLL_SUCCESS_PERMISSION : CAMERA_ROLL_DENIED_PERMISSION);
}

void CameraRollModule::browseImage(int trayId, const std::string& requestType) {
  // The request must exist before the picker opens, since deliver() fills the current one and
  // would otherwise tie the picture to the previous tray or drop it as already sent.
  beginRequest(trayId, requestType);
  GalleryPicker& picker = GalleryPicker::instance();
  if (!picker.isSupported()) {
    DebugLog::log("gallery: no picker to open");
    setAvailable(false);
    dispatchLater(PHOTO_ERROR);
    return;
  }
  picker.browseForImage();
}

}  // namespace ossel
