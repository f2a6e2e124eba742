/*
 * Packs the texture into a universal confirmation request and broadcasts it on the model together
 * with the text; showing the popup is left to the event's listeners.
 */
#include "mvc/controller/MessagePicture.h"

#include "configurations/ModelEvents.h"
#include "manager/PopupManagerOsselPortrait.h"
#include "mvc/model/IModel.h"
#include "mvc/view/popups/PopupRequest.h"

namespace ossel {

void showMessagePicture(IModel& model, const std::string& message, const std::string& texture) {
  PopupRequest request;
  request.name = PopupManagerOsselPortrait::POPUPNAME_UNIVERSAL_CONFIRMATION;
  request.textureName = texture;
  model.broadcastAction(ModelEvents::POPUPEVENT_SHOW_POPUP, message, request);
}

}  // namespace ossel
