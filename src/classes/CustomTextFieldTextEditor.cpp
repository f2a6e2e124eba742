/*
 * Converts a stage point to the editor's own space before asking the platform for the character,
 * so both lookups share one path and one result.
 */
#include "classes/CustomTextFieldTextEditor.h"

namespace ossel {

CustomTextFieldTextEditor::CustomTextFieldTextEditor(double width, double height) : TextEditor(width, height) {}

int CustomTextFieldTextEditor::getIndexOnCoordinates(double x, double y) const { return getCharIndexAtPoint(x, y); }

int CustomTextFieldTextEditor::getIndexOnStagePoint(const Point& stagePoint) const {
  const Point local = globalToLocal(stagePoint);
  return getIndexOnCoordinates(local.x, local.y);
}

}  // namespace ossel
