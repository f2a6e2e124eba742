#pragma once

#include <QPainter>
#include <QTransform>

namespace ossel {

// What a display object needs to draw itself: the painter, its full transform from
// its own space to the device, and the accumulated alpha.
struct RenderContext {
  QPainter* painter = nullptr;
  QTransform transform;
  double alpha = 1;
};

}  // namespace ossel
