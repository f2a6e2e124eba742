#pragma once

#include <memory>
#include <string>

#include "featuremodule/CameraModule.h"
#include "platform/PermissionStatus.h"

namespace ossel {

// The camera module: asks for the camera permission at start-up and takes pictures
// for the trays and the photo viewer.
//
// Permission outcomes on eventSignal() (posted, once per check):
// - CAMERA_SUCCESS_PERMISSION when the permission is granted (already, or on the
//   platform's answer);
// - CAMERA_DENIED_PERMISSION when the user refused it (the start-up ends the
//   application on it);
// - CAMERA_UNAVAILABLE when the device has no camera or asking for the permission
//   fails: nobody refused anything, so the application goes on without the camera
//   (isAvailable() stays false).
class CameraUIImagePhotoModule : public CameraModule {
 public:
  static constexpr const char* CAMERA_SUCCESS_PERMISSION = "cameraSuccessPermission";
  static constexpr const char* CAMERA_DENIED_PERMISSION = "cameraDeniedPermission";
  static constexpr const char* CAMERA_UNAVAILABLE = "cameraUnavailable";

  explicit CameraUIImagePhotoModule(const std::shared_ptr<IModel>& model);

  void initialize() override;
  void checkPermission() override;
  // Opens the capture screen for the tray, asking for the permission first when it
  // is missing; the picture arrives on urlSignal(), a cancel as PHOTO_CANCELLED and a
  // failure as PHOTO_ERROR. A device without a camera also ends the request with
  // PHOTO_ERROR, a refused permission with PHOTO_REFUSED.
  void takePicture(int trayId, const std::string& requestType);
  // Leaves one request (replacing an earlier one) that starts as soon as the camera
  // permission is granted, before the grant is reported.
  void cacheRequest(int trayId, const std::string& requestType);
  // Whether the device has a camera at all (a desktop may have none).
  [[nodiscard]] bool hasCamera() const;
  [[nodiscard]] bool hasPendingRequest() const { return _hasPendingRequest; }
  [[nodiscard]] const CameraObject& cacheObject() const { return _cacheObject; }

 private:
  void attachToCamera();
  void onPermissionAnswer(PermissionStatus answer);
  // Marks the module available and starts the pending request, if any.
  void onGranted();
  void endRequestWithError(const std::string& reason, const char* event = PHOTO_ERROR);

  bool _attached = false;
  CameraObject _cacheObject;
  bool _hasPendingRequest = false;
  std::shared_ptr<int> _alive = std::make_shared<int>(0);
};

}  // namespace ossel
