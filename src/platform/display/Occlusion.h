#pragma once

#include <memory>
#include <vector>

class QTransform;

namespace ossel {

class DisplayObject;
class Stage;

// What a frame need not draw: everything beneath the top-most picture that hides
// the whole stage. A picture hides the stage only when it is an image of fully
// opaque pixels (at the density the frame draws it), copied 1:1 onto whole device
// pixels over every point of the stage, and drawn at full alpha: visible, with no
// ancestor faded, filtered (drawn through an offscreen picture) or clipped. A
// half-faded backdrop, a picture with one translucent pixel, one a point short of an
// edge or one scaled (its smoothed edges show what is beneath) hides nothing.
class Occlusion {
 public:
  // The top-most hiding picture of `stage` drawn with `stageToDevice` at `density`;
  // null when there is none.
  [[nodiscard]] static std::unique_ptr<Occlusion> find(const Stage& stage, const QTransform& stageToDevice,
                                                       double density);

  // Whether the frame draws `object`, asked in drawing order: the hiding picture,
  // the containers it lies in and everything drawn after it.
  [[nodiscard]] bool draws(const DisplayObject& object);

  explicit Occlusion(std::vector<const DisplayObject*> coverAndContainers);

 private:
  // The hiding picture last, after the containers it lies in.
  std::vector<const DisplayObject*> _coverAndContainers;
  bool _reached = false;
};

}  // namespace ossel
