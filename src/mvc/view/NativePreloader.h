#pragma once

#include "platform/display/DisplayObject.h"
#include "platform/display/Sprite.h"

namespace ossel {

// Base of the static splash. This platform has a single display list: the splash
// is an ordinary container that the document class puts on the stage before the
// application's root exists, and it stays below the animated preloader until it
// is destroyed. initialize() runs when the splash joins the stage.
// Make it with std::make_shared.
class NativePreloader : public Sprite {
 public:
  NativePreloader();
  ~NativePreloader() override = default;

  virtual void initialize() {}
  // Takes the load ratio; the splash shows no progress.
  virtual void update(double ratio);
  // Takes the splash off its parent.
  virtual void destroy();

 private:
  DisplayObject::ListenerId _addedListener = 0;
};

}  // namespace ossel
