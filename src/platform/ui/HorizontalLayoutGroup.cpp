/*
 * Places children in a row, aligning each one vertically against the tallest.
 */
#include "platform/ui/HorizontalLayoutGroup.h"

#include <algorithm>

namespace ossel {

void HorizontalLayoutGroup::arrange(const std::vector<DisplayObject*>& children) {
  double tallest = 0;
  for (const DisplayObject* child : children) tallest = std::max(tallest, child->bounds().height);
  double x = paddingLeft();
  for (DisplayObject* child : children) {
    const Rectangle box = child->bounds();
    double y = paddingTop();
    // With the tallest at 80 and a child of 50, Center adds 15 and End adds 30; Start adds
    // nothing.
    if (crossAlign() == LayoutAlign::Center) y += (tallest - box.height) / 2;
    if (crossAlign() == LayoutAlign::End) y += tallest - box.height;
    placeAt(*child, x, y);
    x += box.width + gap();
  }
}

}  // namespace ossel
