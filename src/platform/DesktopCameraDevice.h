#pragma once

#include <chrono>
#include <filesystem>
#include <memory>

#include "platform/CameraDevice.h"

namespace ossel {

// The camera on a desktop: the default video input of Qt Multimedia. A desktop needs
// no camera permission; one without a camera reports capture as not supported and
// the permission refused. A capture starts the camera, takes one picture as soon as
// it is ready and saves it as a JPEG file in the pictures folder under the storage
// directory; there is no capture screen, so a desktop capture is never cancelled.
class DesktopCameraDevice : public CameraDevice {
 public:
  static constexpr const char* PICTURES_FOLDER = "ossel/camera";
  // How long a capture waits for the camera before it reports an error.
  static constexpr std::chrono::seconds CAPTURE_TIME_OUT{15};

  DesktopCameraDevice();
  ~DesktopCameraDevice() override;

  [[nodiscard]] bool isSupported() const override;
  [[nodiscard]] PermissionStatus permissionStatus() const override;
  bool requestPermission(PermissionAnswer answer) override;
  void capturePicture() override;
  // Starts Qt Multimedia's backend on a later turn of the loop.
  void prepare() override;

  DesktopCameraDevice(const DesktopCameraDevice&) = delete;
  DesktopCameraDevice& operator=(const DesktopCameraDevice&) = delete;

 private:
  struct Impl;
  void finishCapture();
  void reportFailure(const std::string& reason);
  [[nodiscard]] static std::filesystem::path nextPicturePath();

  std::unique_ptr<Impl> _impl;
};

}  // namespace ossel
