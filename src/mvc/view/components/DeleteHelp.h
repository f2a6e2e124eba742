#pragma once

#include <memory>

#include "platform/display/Rectangle.h"

namespace ossel {

class IModel;

// The delete help: while tutorials are on and the help has not been seen, the first
// swipe that would delete a tray, a snippet, a jot or a picture shows how deleting
// works instead of deleting.
class DeleteHelp {
 public:
  static constexpr const char* KEY = "deleteHelp";

  // The help is still to be shown.
  [[nodiscard]] static bool isDue();
  // Asks for the help over `area` (stage points).
  static void ask(const std::shared_ptr<IModel>& model, const Rectangle& area);
};

}  // namespace ossel
