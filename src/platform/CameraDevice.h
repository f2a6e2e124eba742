#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/MediaFile.h"
#include "platform/PermissionStatus.h"
#include "platform/Signal.h"

namespace ossel {

// The device's camera capture for still pictures, with its runtime permission. Main
// thread only; every answer and every outcome is posted to the calling thread's loop.
class CameraDevice {
 public:
  using PermissionAnswer = std::function<void(PermissionStatus)>;

  virtual ~CameraDevice() = default;

  // Whether the device can capture pictures at all (false: no camera).
  [[nodiscard]] virtual bool isSupported() const = 0;
  [[nodiscard]] virtual PermissionStatus permissionStatus() const = 0;
  // Asks for the permission. False when asking fails at once: then no answer follows.
  virtual bool requestPermission(PermissionAnswer answer) = 0;
  // Takes one still picture; it ends with one `captured`, `cancelled` or `failed`.
  virtual void capturePicture() = 0;
  // Gets ready for the first question about the camera while the application has
  // time (a desktop starts its media backend), so that it is answered at once later.
  virtual void prepare() {}

  Signal<const MediaFile&> captured;
  Signal<> cancelled;
  Signal<const std::string&> failed;  // what went wrong, for the debug log

  // The camera the application uses: the desktop one unless another was installed.
  static CameraDevice& instance();
  // Installs the camera to use from now on (the app harness installs a scripted
  // one); null restores the desktop camera. Listeners of the old one are dropped with it.
  static void setInstance(std::unique_ptr<CameraDevice> camera);
};

}  // namespace ossel
