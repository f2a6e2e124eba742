/*
 * Stores the new data or selected state first, then calls the subclass hook that shows it.
 */
#include "platform/ui/ListItemRenderer.h"

namespace ossel {

void ListItemRenderer::setData(Value data) {
  _data = std::move(data);
  commitData();
}

void ListItemRenderer::setSelected(bool selected) {
  if (selected == _selected) return;
  _selected = selected;
  commitSelection();
  dispatchEventWith(Event::CHANGE);
}

}  // namespace ossel
