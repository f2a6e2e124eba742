#pragma once

#include <memory>

#include "platform/GalleryPicker.h"

namespace ossel {

// The gallery on a desktop: the desktop's file chooser for pictures. It needs no
// permission; a session without a file chooser (no display, or an application
// without widgets) reports the gallery as not supported and its permission refused.
class DesktopGalleryPicker : public GalleryPicker {
 public:
  // The picture types the picture pipeline accepts.
  static constexpr const char* IMAGE_FILTER = "Pictures (*.png *.jpg *.jpeg *.bmp *.gif *.tif *.tiff *.PNG *.JPG *.JPEG *.BMP *.GIF *.TIF *.TIFF)";

  DesktopGalleryPicker();
  ~DesktopGalleryPicker() override;

  [[nodiscard]] bool isSupported() const override;
  [[nodiscard]] PermissionStatus permissionStatus() const override;
  bool requestPermission(PermissionAnswer answer) override;
  void browseForImage() override;

  DesktopGalleryPicker(const DesktopGalleryPicker&) = delete;
  DesktopGalleryPicker& operator=(const DesktopGalleryPicker&) = delete;

 private:
  struct Impl;
  std::unique_ptr<Impl> _impl;
};

}  // namespace ossel
