#pragma once

#include <memory>
#include <vector>

#include "platform/display/Matrix.h"

class QTransform;

namespace ossel {

class DisplayObject;
class Stage;

// What a frame need not draw: everything beneath the top-most picture that hides
// the whole stage. A picture hides the stage only when it is an image of fully
// opaque pixels (at the density the frame draws it), unturned, covering every point
// of the stage, and drawn at full alpha: visible, with no ancestor faded, filtered
// (drawn through an offscreen picture) or clipped. A half-faded backdrop, a picture
// with one translucent pixel or one a point short of an edge hides nothing.
class Occlusion {
 public:
  // The top-most hiding picture of `stage` drawn at `density`; null when there is none.
  [[nodiscard]] static std::unique_ptr<Occlusion> find(const Stage& stage, double density);

  // Whether the frame draws `object`, asked in drawing order: the hiding picture,
  // the containers it lies in and everything drawn after it.
  [[nodiscard]] bool draws(const DisplayObject& object);
  // Whether the hiding picture is copied 1:1 onto whole device pixels, so that it
  // lays every pixel of the stage anew (nothing needs clearing beneath it).
  [[nodiscard]] bool copiesOntoWholePixels(const QTransform& stageToDevice) const;

  Occlusion(std::vector<const DisplayObject*> coverAndContainers, const Matrix& coverToStage, double rasterScale);

 private:
  // The hiding picture last, after the containers it lies in.
  std::vector<const DisplayObject*> _coverAndContainers;
  Matrix _coverToStage;
  double _rasterScale;
  bool _reached = false;
};

}  // namespace ossel
