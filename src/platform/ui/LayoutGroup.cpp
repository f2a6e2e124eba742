/*
 * Collects the visible children and hands them to arrange(), which a subclass supplies. Setters
 * and added children lay out at once, while invalidateLayout() waits for the next frame through a
 * listener that layout() removes again.
 */
#include "platform/ui/LayoutGroup.h"

namespace ossel {

LayoutGroup::LayoutGroup() {
  addEventListener(Event::ADDED, [this](Event& event) {
    // Reacts to direct children only, not to objects added deeper down.
    if (event.target() != nullptr && event.target()->parent() == this) layout();
  });
  // A removed child is still here while the event runs: lay out on the next frame.
  addEventListener(Event::REMOVED, [this](Event& event) {
    if (event.target() != nullptr && event.target()->parent() == this) invalidateLayout();
  });
}

void LayoutGroup::setGap(double gap) {
  _gap = gap;
  layout();
}

void LayoutGroup::setPadding(double top, double right, double bottom, double left) {
  _padding[0] = top;
  _padding[1] = right;
  _padding[2] = bottom;
  _padding[3] = left;
  layout();
}

void LayoutGroup::setCrossAlign(LayoutAlign align) {
  _crossAlign = align;
  layout();
}

void LayoutGroup::layout() {
  // Removing the listener makes it run once, and an earlier direct layout() also cancels the
  // pending one.
  if (_frameListener != 0) {
    removeEventListener(Event::ENTER_FRAME, _frameListener);
    _frameListener = 0;
  }
  std::vector<DisplayObject*> shown;
  for (const auto& child : children()) {
    if (child->visible()) shown.push_back(child.get());
  }
  arrange(shown);
}

void LayoutGroup::invalidateLayout() {
  // A non-zero id means a layout is already pending, so repeated calls share it.
  if (_frameListener != 0) return;
  _frameListener = addEventListener(Event::ENTER_FRAME, [this](Event&) { layout(); });
}

void LayoutGroup::placeAt(DisplayObject& child, double x, double y) {
  const Rectangle box = child.bounds();
  child.setPosition(child.x() + x - box.x, child.y() + y - box.y);
}

}  // namespace ossel
