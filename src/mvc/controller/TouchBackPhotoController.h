#pragma once

#include <memory>

#include "platform/display/DisplayObject.h"

namespace ossel {

class OsselILPhoto;
class Quad;

// Watches the photo viewer's backdrop behind a pinched page: a double tap on it puts
// the current page back (forResetTouch). Without a current page a tap does nothing.
class TouchBackPhotoController {
 public:
  explicit TouchBackPhotoController(std::shared_ptr<Quad> backdrop);
  ~TouchBackPhotoController();
  TouchBackPhotoController(const TouchBackPhotoController&) = delete;
  TouchBackPhotoController& operator=(const TouchBackPhotoController&) = delete;

  // The page being pinched; a plain pointer, cleared by the viewer when the pinch ends.
  [[nodiscard]] OsselILPhoto* currentPhoto() const { return _currentPhoto; }
  void setCurrentPhoto(OsselILPhoto* page) { _currentPhoto = page; }

 private:
  std::shared_ptr<Quad> _backdrop;
  OsselILPhoto* _currentPhoto = nullptr;
  DisplayObject::ListenerId _listener = 0;
};

}  // namespace ossel
