/*
 * Turns a reason into its message text and picture name and hands both to showMessagePicture. The
 * switch has no default: a new Reason without a case here would show nothing.
 */
#include "mvc/controller/PictureRequestMessage.h"

#include "mvc/controller/MessagePicture.h"

namespace ossel {

void PictureRequestMessage::show(IModel& model, Reason reason) {
  switch (reason) {
    case Reason::Failed: return showMessagePicture(model, PICTURE_FAILED_MESSAGE, PICTURE_FAILED_TEXTURE);
    case Reason::NoPictureAccess: return showMessagePicture(model, NO_PICTURE_ACCESS_MESSAGE, NO_PICTURE_ACCESS_TEXTURE);
    case Reason::NoCamera: return showMessagePicture(model, NO_CAMERA_MESSAGE, NO_CAMERA_TEXTURE);
    case Reason::NoCameraAccess: return showMessagePicture(model, NO_CAMERA_ACCESS_MESSAGE, NO_CAMERA_ACCESS_TEXTURE);
  }
}

}  // namespace ossel
