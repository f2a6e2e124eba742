/*
 * Lets a splash container run its own set-up once, when it first reaches the stage itself, and
 * detach itself on request.
 */
#include "mvc/view/NativePreloader.h"

namespace ossel {

NativePreloader::NativePreloader() {
  _addedListener = addEventListener(Event::ADDED_TO_STAGE, [this](Event& event) {
    if (event.target() != this) return;
    removeEventListener(Event::ADDED_TO_STAGE, _addedListener);
    initialize();
  });
}

void NativePreloader::update(double /*ratio*/) {}

void NativePreloader::destroy() { removeFromParent(); }

}  // namespace ossel
