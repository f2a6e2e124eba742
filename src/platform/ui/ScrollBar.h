#pragma once

#include <memory>

#include "platform/display/Button.h"
#include "platform/display/DisplayObjectContainer.h"

namespace ossel {

// A scroll bar: the thumb that shows where a scroll container's view stands in its
// content. Hand it to ScrollContainer::setVerticalScrollBar, which moves it beside
// the content's right edge as the view scrolls. The bar is as large as its thumb.
class ScrollBar : public DisplayObjectContainer {
 public:
  enum class Direction { Vertical, Horizontal };

  ScrollBar(Direction direction, std::shared_ptr<Button> thumb);

  [[nodiscard]] Direction direction() const { return _direction; }
  [[nodiscard]] const std::shared_ptr<Button>& thumb() const { return _thumb; }

 private:
  Direction _direction;
  std::shared_ptr<Button> _thumb;
};

}  // namespace ossel
