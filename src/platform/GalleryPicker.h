#pragma once

#include <functional>
#include <memory>

#include "platform/MediaFile.h"
#include "platform/PermissionStatus.h"
#include "platform/Signal.h"

namespace ossel {

// The device's photo gallery picker with its runtime permission. Main thread only;
// every answer and every outcome is posted to the calling thread's loop.
class GalleryPicker {
 public:
  using PermissionAnswer = std::function<void(PermissionStatus)>;

  virtual ~GalleryPicker() = default;

  // Whether this device or session can browse pictures at all.
  [[nodiscard]] virtual bool isSupported() const = 0;
  [[nodiscard]] virtual PermissionStatus permissionStatus() const = 0;
  // Asks for the permission. False when asking fails at once: then no answer follows.
  virtual bool requestPermission(PermissionAnswer answer) = 0;
  // Opens the picker; it ends with one `selected` or one `cancelled`.
  virtual void browseForImage() = 0;

  Signal<const MediaFile&> selected;
  Signal<> cancelled;

  // The picker the application uses: the desktop one unless another was installed.
  static GalleryPicker& instance();
  // Installs the picker to use from now on (the app harness installs a scripted
  // one); null restores the desktop picker. Listeners of the old one are dropped with it.
  static void setInstance(std::unique_ptr<GalleryPicker> picker);
};

}  // namespace ossel
