#pragma once

#include <vector>

#include "platform/display/DisplayObjectContainer.h"

namespace ossel {

enum class LayoutAlign { Start, Center, End };

// A container that places its visible children in a row or a column with a gap and
// padding. It lays out when a child is added, on layout(), and on the next frame
// after invalidateLayout() (or a child's removal).
class LayoutGroup : public DisplayObjectContainer {
 public:
  LayoutGroup();

  [[nodiscard]] double gap() const { return _gap; }
  void setGap(double gap);
  void setPadding(double top, double right, double bottom, double left);
  void setPadding(double all) { setPadding(all, all, all, all); }
  [[nodiscard]] double paddingTop() const { return _padding[0]; }
  [[nodiscard]] double paddingRight() const { return _padding[1]; }
  [[nodiscard]] double paddingBottom() const { return _padding[2]; }
  [[nodiscard]] double paddingLeft() const { return _padding[3]; }
  // How children sit across the flow (left/centre/right in a column, top/middle/bottom in a row).
  [[nodiscard]] LayoutAlign crossAlign() const { return _crossAlign; }
  void setCrossAlign(LayoutAlign align);

  void layout();
  void invalidateLayout();

 protected:
  // Places the children; `children` are the visible ones in order.
  virtual void arrange(const std::vector<DisplayObject*>& children) = 0;
  // Moves a child so that its bounds' top-left corner is at (x, y) of the group.
  static void placeAt(DisplayObject& child, double x, double y);

 private:
  double _gap = 0;
  double _padding[4] = {0, 0, 0, 0};
  LayoutAlign _crossAlign = LayoutAlign::Start;
  ListenerId _frameListener = 0;
};

}  // namespace ossel
