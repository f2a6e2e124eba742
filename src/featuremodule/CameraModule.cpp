/*
 * Tracks one picture request from beginRequest() to its single delivery, and posts named outcomes
 * to the run loop.
 */
#include "featuremodule/CameraModule.h"

#include "platform/MediaFile.h"
#include "platform/RunLoop.h"

namespace ossel {

CameraModule::CameraModule(const std::shared_ptr<IModel>& model) : _model(model) {}

CameraModule::~CameraModule() = default;

void CameraModule::dispatchLater(std::string event) {
  const std::weak_ptr<int> alive = _alive;
  RunLoop::current().post([this, alive, event = std::move(event)] {
    // The module may be destroyed between the post and this run, so the token is tested before any
    // member is touched.
    if (alive.expired()) return;
    _eventSignal.dispatch(event);
  });
}

void CameraModule::beginRequest(int trayId, const std::string& requestType) {
  _camObject = CameraObject{};
  _camObject.trayId = trayId;
  _camObject.requestType = requestType;
  _hasDispatched = false;
}

void CameraModule::deliver(const MediaFile& file) {
  _camObject.filename = file.filename;
  _camObject.url = file.url;
  _camObject.extension = file.extension;
  _camObject.nativePath = file.nativePath;
  // The platform may hand the same picture over twice; a request answers once.
  if (_hasDispatched) return;
  _hasDispatched = true;
  // A listener may begin a new request during the dispatch, so the flag is set beforehand and a
  // copy is sent.
  const CameraObject request = _camObject;
  _urlSignal.dispatch(request);
}

}  // namespace ossel
