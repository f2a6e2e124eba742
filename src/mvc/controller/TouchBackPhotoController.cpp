/*
 * Holds one touch listener on the backdrop from construction to destruction and passes a finished
 * double tap to the current photo.
 */
#include "mvc/controller/TouchBackPhotoController.h"

#include <utility>

#include "mvc/view/components/OsselILPhoto.h"
#include "platform/display/Quad.h"
#include "platform/display/TouchEvent.h"

namespace ossel {

TouchBackPhotoController::TouchBackPhotoController(std::shared_ptr<Quad> backdrop) : _backdrop(std::move(backdrop)) {
  if (!_backdrop) return;
  _listener = _backdrop->addEventListener(Event::TOUCH, [this](Event& event) {
    auto* touches = event.as<TouchEvent>();
    if (touches == nullptr || _backdrop == nullptr) return;
    const Touch* touch = touches->getTouch(*_backdrop);
    // Acts on the release of the second tap only, so a single tap, a third tap (tapCount 3) or a
    // moving finger leaves the photo as it is.
    if (touch == nullptr || touch->phase != TouchPhase::Ended || touch->tapCount != 2) return;
    if (_currentPhoto != nullptr) _currentPhoto->forResetTouch();
  });
}

TouchBackPhotoController::~TouchBackPhotoController() {
  if (_backdrop) _backdrop->removeEventListener(Event::TOUCH, _listener);
}

}  // namespace ossel
