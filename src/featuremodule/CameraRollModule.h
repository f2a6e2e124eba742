#pragma once

#include <memory>
#include <string>

#include "featuremodule/CameraModule.h"

namespace ossel {

// The gallery module: asks for the gallery permission at start-up and picks pictures
// from the device's gallery for the trays and the photo viewer.
//
// Permission outcomes on eventSignal() (posted, once per check):
// - CAMERA_ROLL_SUCCESS_PERMISSION when the permission is granted (already, or on
//   the platform's answer);
// - CAMERA_ROLL_DENIED_PERMISSION when the device has no gallery picker, asking fails,
//   or the answer is not a grant. The application then goes on without the gallery:
//   isAvailable() stays false.
class CameraRollModule : public CameraModule {
 public:
  static constexpr const char* CAMERA_ROLL_SUCCESS_PERMISSION = "cameraRollSuccessPermission";
  static constexpr const char* CAMERA_ROLL_DENIED_PERMISSION = "cameraRollDeniedPermission";

  explicit CameraRollModule(const std::shared_ptr<IModel>& model);

  void initialize() override;
  void checkPermission() override;
  // Opens the gallery picker for the tray; the picture arrives on urlSignal(), a
  // cancel as PHOTO_CANCELLED. Callers test isAvailable() first; on a device without
  // a picker the request ends with PHOTO_ERROR, so no caller waits for ever.
  void browseImage(int trayId, const std::string& requestType);

 private:
  void attachToPicker();
  void onPermissionAnswer(bool granted);

  bool _attached = false;
  std::shared_ptr<int> _alive = std::make_shared<int>(0);
};

}  // namespace ossel
