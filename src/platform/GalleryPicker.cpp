/*
 * Keeps one picker per thread, built on first use or after a null was installed; replacing it
 * invalidates references that instance() gave out earlier.
 */
#include "platform/GalleryPicker.h"

#include "platform/DesktopGalleryPicker.h"

namespace ossel {

namespace {

thread_local std::unique_ptr<GalleryPicker> installedPicker;

}  // namespace

GalleryPicker& GalleryPicker::instance() {
  if (!installedPicker) installedPicker = std::make_unique<DesktopGalleryPicker>();
  return *installedPicker;
}

void GalleryPicker::setInstance(std::unique_ptr<GalleryPicker> picker) {
  installedPicker = std::move(picker);
}

}  // namespace ossel
