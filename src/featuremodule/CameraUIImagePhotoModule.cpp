/*
 * Gets the camera permission and turns captures into events for the module's listeners.
 * initialize() hooks the shared CameraDevice once and then checks the permission; a grant first
 * starts a request left by cacheRequest() and then posts its event. takePicture() records the
 * request, asks for a missing permission itself and opens the capture, whose result comes back
 * through the device's signals. Every callback given to the device holds a weak reference to
 * _alive, so one that arrives after the module is gone does nothing.
 */
#include "featuremodule/CameraUIImagePhotoModule.h"

#include "platform/CameraDevice.h"
#include "utils/DebugLog.h"

namespace ossel {

CameraUIImagePhotoModule::CameraUIImagePhotoModule(const std::shared_ptr<IModel>& model) : CameraModule(model) {}

void CameraUIImagePhotoModule::initialize() {
  attachToCamera();
  checkPermission();
}

void CameraUIImagePhotoModule::attachToCamera() {
  // A second initialize() would otherwise add a second set of listeners, and one capture would be
  // delivered twice.
  if (_attached) return;
  _attached = true;
  CameraDevice& camera = CameraDevice::instance();
  const std::weak_ptr<int> alive = _alive;
  camera.captured.add([this, alive](const MediaFile& file) {
    if (!alive.expired()) deliver(file);
  });
  camera.cancelled.add([this, alive] {
    if (!alive.expired()) dispatchLater(PHOTO_CANCELLED);
  });
  camera.failed.add([this, alive](const std::string& reason) {
    if (alive.expired()) return;
    DebugLog::log("camera: capture failed: " + reason);
    dispatchLater(PHOTO_ERROR);
  });
}

void CameraUIImagePhotoModule::checkPermission() {
  CameraDevice& camera = CameraDevice::instance();
  if (!camera.isSupported()) {
    DebugLog::log("camera: no camera on this device; going on without it");
    setAvailable(false);
    dispatchLater(CAMERA_UNAVAILABLE);
    return;
  }
  if (camera.permissionStatus() == PermissionStatus::Granted) {
    onGranted();
    dispatchLater(CAMERA_SUCCESS_PERMISSION);
    return;
  }
  // Unavailable until the answer comes, so a caller testing isAvailable() meanwhile does not count
  // on the camera.
  setAvailable(false);
  const std::weak_ptr<int> alive = _alive;
  const bool asked = camera.requestPermission([this, alive](PermissionStatus answer) {
    if (!alive.expired()) onPermissionAnswer(answer);
  });
  if (!asked) {
    DebugLog::log("camera: the permission request failed; going on without the camera");
    dispatchLater(CAMERA_UNAVAILABLE);
  }
}

void CameraUIImagePhotoModule::onPermissionAnswer(PermissionStatus answer) {
  const bool granted = answer == PermissionStatus::Granted;
  if (granted) {
    onGranted();
  } else {
    setAvailable(false);
  }
  dispatchLater(granted ? CAMERA_SUCCESS_PERMISSION : CAMERA_DENIED_PERMISSION);
}

void CameraUIImagePhotoModule::onGranted() {
  setAvailable(true);
  if (!_hasPendingRequest) return;
  // The flag is cleared and the request copied before takePicture() runs, so a request cached from
  // within that call stays pending and cannot alter the one being started.
  _hasPendingRequest = false;
  const CameraObject pending = _cacheObject;
  takePicture(pending.trayId, pending.requestType);
}

void CameraUIImagePhotoModule::cacheRequest(int trayId, const std::string& requestType) {
  // A fresh object first, so no other field keeps a value from the request being replaced.
  _cacheObject = CameraObject{};
  _cacheObject.trayId = trayId;
  _cacheObject.requestType = requestType;
  _hasPendingRequest = true;
}

void CameraUIImagePhotoModule::endRequestWithError(const std::string& reason, const char* event) {
  DebugLog::log("camera: " + reason);
  setAvailable(false);
  dispatchLater(event);
}

bool CameraUIImagePhotoModule::hasCamera() const { return CameraDevice::instance().isSupported(); }

void CameraUIImagePhotoModule::takePicture(int trayId, const std::string& requestType) {
  beginRequest(trayId, requestType);
  CameraDevice& camera = CameraDevice::instance();
  if (!camera.isSupported()) return endRequestWithError("no camera to take the picture");
  if (camera.permissionStatus() == PermissionStatus::Granted) {
    setAvailable(true);
    camera.capturePicture();
    return;
  }
  // This answer belongs to the one request: a grant opens the capture directly, without
  // onGranted(), and a refusal ends as PHOTO_REFUSED, not as the start-up's
  // CAMERA_DENIED_PERMISSION.
  setAvailable(false);
  const std::weak_ptr<int> alive = _alive;
  const bool asked = camera.requestPermission([this, alive](PermissionStatus answer) {
    if (alive.expired()) return;
    if (answer != PermissionStatus::Granted) return endRequestWithError("the permission was refused", PHOTO_REFUSED);
    setAvailable(true);
    CameraDevice::instance().capturePicture();
  });
  if (!asked) endRequestWithError("the permission could not be asked for");
}

}  // namespace ossel
