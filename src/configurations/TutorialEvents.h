#pragma once

namespace ossel {

// Model actions of the tutorial flow.
struct TutorialEvents {
  // Sent by the aligner after a layer changed height; trays then check their tutorials.
  static constexpr const char* TUTORIAL_EVENT_SHOW_ADDTAB_TUTORIAL = "showAddTabTutorial";
};

}  // namespace ossel
