/*
 * Keeps one camera per thread, made on first use; a reference from instance() is good only until
 * the next setInstance on that thread.
 */
#include "platform/CameraDevice.h"

#include "platform/DesktopCameraDevice.h"

namespace ossel {

namespace {

thread_local std::unique_ptr<CameraDevice> installedCamera;

}  // namespace

CameraDevice& CameraDevice::instance() {
  if (!installedCamera) installedCamera = std::make_unique<DesktopCameraDevice>();
  return *installedCamera;
}

void CameraDevice::setInstance(std::unique_ptr<CameraDevice> camera) {
  installedCamera = std::move(camera);
}

}  // namespace ossel
