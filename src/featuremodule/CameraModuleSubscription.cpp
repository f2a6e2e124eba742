/*
 * Joins and leaves the two signals of a picture module. Each signal has its own weak module
 * pointer and connection number, with 0 for not joined, so the two may belong to different
 * modules.
 */
#include "featuremodule/CameraModuleSubscription.h"

#include <utility>

namespace ossel {

CameraModuleSubscription::~CameraModuleSubscription() {
  stopPictures();
  stopEvents();
}

void CameraModuleSubscription::listenForPictures(const std::shared_ptr<CameraModule>& module, PictureHandler handler) {
  if (!module || !handler) return;
  // Listening again to the same module keeps the first handler and drops the new one; a different
  // module is joined after the old one is left.
  if (_pictureConnection != 0 && _pictureModule.lock() == module) return;
  stopPictures();
  _pictureModule = module;
  _pictureConnection = module->urlSignal().add(std::move(handler));
}

void CameraModuleSubscription::listenForEvents(const std::shared_ptr<CameraModule>& module, EventHandler handler) {
  if (!module || !handler) return;
  if (_eventConnection != 0 && _eventModule.lock() == module) return;
  stopEvents();
  _eventModule = module;
  _eventConnection = module->eventSignal().add(std::move(handler));
}

void CameraModuleSubscription::stopPictures() {
  if (auto module = _pictureModule.lock(); module && _pictureConnection != 0) {
    module->urlSignal().remove(_pictureConnection);
  }
  // The number has meaning only for the module that gave it, so both are cleared together, even
  // when that module is already gone.
  _pictureModule.reset();
  _pictureConnection = 0;
}

void CameraModuleSubscription::stopEvents() {
  if (auto module = _eventModule.lock(); module && _eventConnection != 0) {
    module->eventSignal().remove(_eventConnection);
  }
  _eventModule.reset();
  _eventConnection = 0;
}

}  // namespace ossel
