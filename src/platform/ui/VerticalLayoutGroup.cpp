/*
 * Stacks the children in two passes, because aligning any of them across the column needs the
 * width of the widest first.
 */
#include "platform/ui/VerticalLayoutGroup.h"

#include <algorithm>

namespace ossel {

void VerticalLayoutGroup::arrange(const std::vector<DisplayObject*>& children) {
  double widest = 0;
  for (const DisplayObject* child : children) widest = std::max(widest, child->bounds().width);
  double y = paddingTop();
  for (DisplayObject* child : children) {
    const Rectangle box = child->bounds();
    double x = paddingLeft();
    // With widest 100 and a box 40 wide, Center adds 30 and End 60.
    if (crossAlign() == LayoutAlign::Center) x += (widest - box.width) / 2;
    if (crossAlign() == LayoutAlign::End) x += widest - box.width;
    placeAt(*child, x, y);
    y += box.height + gap();
  }
}

}  // namespace ossel
