/*
 * Finds the last drawn image that covers the whole stage with opaque pixels, and then answers,
 * object by object, whether a frame still has to draw something. The search walks the display tree
 * with a path of ancestors and saves that path whenever an image qualifies. The saved path becomes
 * the Occlusion, whose draws() depends on being asked in the same order as the walk.
 */
#include "platform/display/Occlusion.h"

#include <algorithm>
#include <cmath>

#include <QTransform>

#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/Image.h"
#include "platform/display/Matrix.h"
#include "platform/display/Stage.h"
#include "platform/display/Texture.h"

namespace ossel {
namespace {

// Slack in stage points for rounding in the accumulated transforms.
constexpr double EDGE_TOLERANCE = 1e-6;

QTransform toQTransform(const Matrix& matrix) {
  return QTransform(matrix.a, matrix.b, matrix.c, matrix.d, matrix.tx, matrix.ty);
}

// Whether the image, drawn with `toStage`, lays opaque pixels on every device pixel
// of a stage of width x height: copied 1:1 onto whole pixels (a scaled picture's
// smoothed edge pixels are not opaque) over the stage's whole device area.
bool hidesTheStage(const Image& image, const Matrix& toStage, const QTransform& stageToDevice, double width,
                   double height, double density) {
  const auto& texture = image.texture();
  if (!texture || texture->isDisposed()) return false;
  // Rotation, skew and mirroring are ruled out here, which lets two opposite corners describe the
  // covered area below.
  if (toStage.b != 0 || toStage.c != 0 || toStage.a <= 0 || toStage.d <= 0) return false;
  const Point topLeft = toStage.transformPoint({0, 0});
  const Point bottomRight = toStage.transformPoint({texture->width(), texture->height()});
  const bool covers = topLeft.x <= EDGE_TOLERANCE && topLeft.y <= EDGE_TOLERANCE &&
                      bottomRight.x >= width - EDGE_TOLERANCE && bottomRight.y >= height - EDGE_TOLERANCE;
  if (!covers) return false;
  const double rasterScale = texture->rasterFor(density).scale;
  // Goes from raster pixels to points, to the stage, to the device. A raster at scale 2 on a stage
  // shown at 2 gives 1/2 * 1 * 2 = 1, a 1:1 copy.
  const QTransform toDevice =
      QTransform::fromScale(1 / rasterScale, 1 / rasterScale) * toQTransform(toStage) * stageToDevice;
  const auto near = [](double value, double target) { return std::abs(value - target) < 1e-6; };
  const auto whole = [&](double value) { return near(value, std::round(value)); };
  const bool straight = toDevice.type() <= QTransform::TxScale && near(toDevice.m11(), 1) && near(toDevice.m22(), 1) &&
                        whole(toDevice.dx()) && whole(toDevice.dy());
  return straight && texture->isOpaqueFor(density);
}

// Collects the path to the current best cover during one walk; occlusion() moves that path out, so
// it is called once at the end.
class CoverSearch {
 public:
  CoverSearch(const Stage& stage, const QTransform& stageToDevice, double density)
      : _stage(stage), _stageToDevice(stageToDevice), _density(density) {}

  // Walks the objects in drawing order, entering only what is drawn at full alpha
  // straight onto the frame; the last hiding picture wins.
  void visit(const DisplayObject& object, const Matrix& parentToStage) {
    // Rejecting an object rejects its whole subtree, because a fade or filter on a container also
    // affects the pictures inside it.
    if (!object.visible() || object.alpha() < 1 || object.filter()) return;
    const Matrix toStage = object.transformationMatrix().then(parentToStage);
    _path.push_back(&object);
    if (const auto* image = dynamic_cast<const Image*>(&object)) {
      if (hidesTheStage(*image, toStage, _stageToDevice, _stage.stageWidth(), _stage.stageHeight(), _density)) {
        // Overwrites an earlier find, since a later picture lies above it.
        _found = _path;
      }
    } else if (const auto* container = dynamic_cast<const DisplayObjectContainer*>(&object);
               container != nullptr && !container->clipRect()) {
      for (const auto& child : container->children()) visit(*child, toStage);
    }
    // Pairs with the push above, so siblings see only their common ancestors on the path.
    _path.pop_back();
  }

  [[nodiscard]] std::unique_ptr<Occlusion> occlusion() {
    if (_found.empty()) return nullptr;
    return std::make_unique<Occlusion>(std::move(_found));
  }

 private:
  const Stage& _stage;
  QTransform _stageToDevice;
  double _density;
  std::vector<const DisplayObject*> _path;
  std::vector<const DisplayObject*> _found;
};

}  // namespace

std::unique_ptr<Occlusion> Occlusion::find(const Stage& stage, const QTransform& stageToDevice, double density) {
  CoverSearch search(stage, stageToDevice, density);
  // The walk starts at the stage's children with an identity matrix, so the saved path does not
  // contain the stage itself.
  for (const auto& child : stage.children()) search.visit(*child, Matrix{});
  return search.occlusion();
}

Occlusion::Occlusion(std::vector<const DisplayObject*> coverAndContainers)
    : _coverAndContainers(std::move(coverAndContainers)) {}

// Keeps state: before the cover is reached only its containers return true, and from the cover on
// everything does. An instance therefore serves a single pass in drawing order, and its path must
// not be empty.
bool Occlusion::draws(const DisplayObject& object) {
  if (_reached) return true;
  if (&object == _coverAndContainers.back()) {
    _reached = true;
    return true;
  }
  return std::find(_coverAndContainers.begin(), _coverAndContainers.end() - 1, &object) !=
         _coverAndContainers.end() - 1;
}

}  // namespace ossel
