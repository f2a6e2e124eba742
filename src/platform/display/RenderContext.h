#pragma once

#include <QPainter>
#include <QRegion>
#include <QTransform>

namespace ossel {

// What a display object needs to draw itself: the painter, its full transform from
// its own space to the device, and the accumulated alpha. On a partial redraw
// `dirtyRegion` holds the device area being redrawn; objects outside it are skipped,
// so an object must draw only inside its localBounds() (or its children's bounds).
struct RenderContext {
  QPainter* painter = nullptr;
  QTransform transform;
  double alpha = 1;
  const QRegion* dirtyRegion = nullptr;
};

}  // namespace ossel
