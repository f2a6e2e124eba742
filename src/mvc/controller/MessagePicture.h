#pragma once

#include <string>

namespace ossel {

class IModel;

// Shows a message picture in the confirmation popup, with its one confirm button:
// the user reads the picture; the text travels with it as the popup's message.
void showMessagePicture(IModel& model, const std::string& message, const std::string& texture);

}  // namespace ossel
