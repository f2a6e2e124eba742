#pragma once

#include "platform/ui/TextEditor.h"

namespace ossel {

// The text editor of the snippet's two fields and of the jot: the platform's editor
// with the character under a touched point, so that an edit starts at the character
// the user touched (textWidth() measures the current text).
class CustomTextFieldTextEditor : public TextEditor {
 public:
  explicit CustomTextFieldTextEditor(double width = 200, double height = 40);

  // The index of the character at a point of the editor's own space, as the platform
  // reports it; negative where there is no character.
  [[nodiscard]] int getIndexOnCoordinates(double x, double y) const;
  // The same for a point on the stage.
  [[nodiscard]] int getIndexOnStagePoint(const Point& stagePoint) const;
};

}  // namespace ossel
