/*
 * Implements the base node of the display tree: its transform, bounds, event dispatch and drawing.
 * A setter that really changes something walks up the parents, marks their filter caches stale and
 * notifies the root. Drawing goes down the tree with an accumulated transform and alpha; an object
 * with a filter is first rendered into a cached image, which is reused until its content, filter
 * or resolution changes. Events are run over a chain of parents recorded at the start, so
 * listeners may alter the tree meanwhile.
 */
#include "platform/display/DisplayObject.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <QPainter>

#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/Filter.h"
#include "platform/display/FilterCache.h"
#include "platform/display/Occlusion.h"
#include "platform/display/RenderContext.h"
#include "platform/display/Stage.h"

namespace ossel {

namespace {

// Both types list their six coefficients in the same order, so they are passed straight through.
QTransform toQTransform(const Matrix& m) { return {m.a, m.b, m.c, m.d, m.tx, m.ty}; }

// Brings an angle into (-pi, pi]. fmod keeps the sign and leaves less than a full turn, so one
// correction is enough: 3pi/2 becomes -pi/2, and -pi becomes pi.
double normalizedAngle(double radians) {
  constexpr double twoPi = 2 * std::numbers::pi;
  radians = std::fmod(radians, twoPi);
  if (radians <= -std::numbers::pi) radians += twoPi;
  if (radians > std::numbers::pi) radians -= twoPi;
  return radians;
}

// The largest pixels-per-point of a transform, for offscreen rendering.
double resolutionOf(const QTransform& t) {
  // The length of each mapped unit axis does not depend on rotation: a uniform scale of 2 gives 2
  // at any angle, so turning an object keeps its cached image usable.
  const double sx = std::hypot(t.m11(), t.m12());
  const double sy = std::hypot(t.m21(), t.m22());
  // The lower limit keeps the resolution above zero, and the upper one bounds the memory of the
  // offscreen image when an object is greatly enlarged.
  return std::clamp(std::max(sx, sy), 0.05, 8.0);
}

}  // namespace

DisplayObject::DisplayObject() = default;
DisplayObject::~DisplayObject() {
  // The filter is shared and may outlive this object, while its callback captures a raw this
  // pointer, so the connection has to be cut here.
  if (_filter) _filter->onChange.remove(_filterConnection);
}

void DisplayObject::setX(double x) {
  if (x == _x) return;
  _x = x;
  invalidateTransform();
}

void DisplayObject::setY(double y) {
  if (y == _y) return;
  _y = y;
  invalidateTransform();
}

void DisplayObject::setPosition(double x, double y) {
  if (x == _x && y == _y) return;
  _x = x;
  _y = y;
  invalidateTransform();
}

void DisplayObject::setPivotX(double pivotX) {
  if (pivotX == _pivotX) return;
  _pivotX = pivotX;
  invalidateTransform();
}

void DisplayObject::setPivotY(double pivotY) {
  if (pivotY == _pivotY) return;
  _pivotY = pivotY;
  invalidateTransform();
}

void DisplayObject::setPivot(double pivotX, double pivotY) {
  setPivotX(pivotX);
  setPivotY(pivotY);
}

void DisplayObject::alignPivotToCenter() {
  // Bounds in the object's own space do not depend on the pivot, so calling this twice gives the
  // same pivot. x and y stay as they are, so the picture shifts on screen when the pivot changes.
  const Rectangle own = getBounds(this);
  setPivot(own.x + own.width / 2, own.y + own.height / 2);
}

void DisplayObject::setScaleX(double scaleX) {
  if (scaleX == _scaleX) return;
  _scaleX = scaleX;
  invalidateTransform();
}

void DisplayObject::setScaleY(double scaleY) {
  if (scaleY == _scaleY) return;
  _scaleY = scaleY;
  invalidateTransform();
}

void DisplayObject::setScale(double scale) {
  setScaleX(scale);
  setScaleY(scale);
}

void DisplayObject::setRotation(double radians) {
  // Normalized before the comparison, so a full turn from 0 counts as no change and causes no
  // redraw.
  radians = normalizedAngle(radians);
  if (radians == _rotation) return;
  _rotation = radians;
  invalidateTransform();
}

void DisplayObject::setAlpha(double alpha) {
  alpha = std::clamp(alpha, 0.0, 1.0);
  if (alpha == _alpha) return;
  _alpha = alpha;
  // Alpha is applied when the cached image is drawn, not while it is made, so the object's own
  // cache stays valid.
  invalidateTransform();
}

void DisplayObject::setVisible(bool visible) {
  if (visible == _visible) return;
  _visible = visible;
  invalidateTransform();
}

void DisplayObject::setTouchable(bool touchable) { _touchable = touchable; }

double DisplayObject::width() const { return getBounds(parentObject()).width; }
double DisplayObject::height() const { return getBounds(parentObject()).height; }

void DisplayObject::setWidth(double width) {
  // Divides the present scale out of the measured width to get the width at scale 1. The sign
  // survives: at scale -2 and width 200 this is -100, so setting 50 gives scale -0.5 and the
  // object stays mirrored. With a zero scale or no width there is nothing to derive from, and the
  // call does nothing.
  const double unscaled = _scaleX != 0 ? this->width() / _scaleX : 0;
  if (unscaled != 0) setScaleX(width / unscaled);
}

void DisplayObject::setHeight(double height) {
  const double unscaled = _scaleY != 0 ? this->height() / _scaleY : 0;
  if (unscaled != 0) setScaleY(height / unscaled);
}

// Maps the four corners of the local rectangle and takes the upright box around them, so a 10 by
// 20 object turned a quarter way reports 20 by 10.
Rectangle DisplayObject::getBounds(const DisplayObject* targetSpace) const {
  const Rectangle own = localBounds();
  const Matrix m = getTransformationMatrix(targetSpace);
  const Point corners[] = {m.transformPoint({own.x, own.y}), m.transformPoint({own.right(), own.y}),
                           m.transformPoint({own.x, own.bottom()}),
                           m.transformPoint({own.right(), own.bottom()})};
  double left = corners[0].x, right = corners[0].x, top = corners[0].y, bottom = corners[0].y;
  for (const Point& p : corners) {
    left = std::min(left, p.x);
    right = std::max(right, p.x);
    top = std::min(top, p.y);
    bottom = std::max(bottom, p.y);
  }
  return {left, top, right - left, bottom - top};
}

Matrix DisplayObject::transformationMatrix() const {
  // Zero rotation skips the trigonometry, giving exact coefficients for the common unrotated case.
  const double cs = _rotation == 0 ? 1 : std::cos(_rotation);
  const double sn = _rotation == 0 ? 0 : std::sin(_rotation);
  Matrix m{cs * _scaleX, sn * _scaleX, -sn * _scaleY, cs * _scaleY, _x, _y};
  // Chooses the translation so that the pivot lands on (x, y). With x = 100, pivotX = 10, scaleX =
  // 2 and no rotation, tx is 80, and local x 10 maps to 2 * 10 + 80 = 100.
  m.tx = _x - (_pivotX * m.a + _pivotY * m.c);
  m.ty = _y - (_pivotX * m.b + _pivotY * m.d);
  return m;
}

Matrix DisplayObject::getTransformationMatrix(const DisplayObject* targetSpace) const {
  if (targetSpace == this) return {};
  Matrix toAncestor;
  const DisplayObject* current = this;
  while (current != nullptr) {
    // Tested before this level's matrix is added, since the target's own transform leads out of
    // its space. For a null target the loop runs to the end, and the root's transform is included.
    if (current == targetSpace) return toAncestor;
    toAncestor = toAncestor.then(current->transformationMatrix());
    current = current->parentObject();
  }
  if (targetSpace == nullptr) return toAncestor;
  // Not an ancestor: go through the root's space.
  const Matrix targetToRoot = targetSpace->getTransformationMatrix(nullptr);
  // Goes up from this object to the root and back down into the target, which is meaningful when
  // both hang under the same root.
  return toAncestor.then(targetToRoot.inverted());
}

Point DisplayObject::localToGlobal(const Point& local) const {
  return getTransformationMatrix(nullptr).transformPoint(local);
}

Point DisplayObject::globalToLocal(const Point& global) const {
  return getTransformationMatrix(nullptr).inverted().transformPoint(global);
}

DisplayObject* DisplayObject::hitTest(const Point& localPoint) {
  if (!_visible || !_touchable) return nullptr;
  return localBounds().contains(localPoint) ? this : nullptr;
}

const DisplayObject* DisplayObject::parentObject() const { return _parent; }

const DisplayObject* DisplayObject::root() const {
  const DisplayObject* current = this;
  while (current->_parent != nullptr) current = current->_parent;
  return current;
}

DisplayObject* DisplayObject::root() {
  DisplayObject* current = this;
  while (current->_parent != nullptr) current = current->_parent;
  return current;
}

Stage* DisplayObject::stage() const {
  // The cast yields null when the topmost object is not a Stage, which is how a detached tree is
  // recognised.
  return dynamic_cast<Stage*>(const_cast<DisplayObject*>(root()));
}

std::shared_ptr<DisplayObject> DisplayObject::removeFromParent(bool dispose) {
  if (_parent == nullptr) return weak_from_this().lock();
  return _parent->removeChild(this, dispose);
}

DisplayObject::ListenerId DisplayObject::addEventListener(const std::string& type, Listener listener) {
  const ListenerId id = ++_nextListenerId;
  // Slots are shared pointers so that a running dispatch and this list see the same active flag.
  _listeners[type].push_back(std::make_shared<ListenerSlot>(ListenerSlot{id, std::move(listener)}));
  return id;
}

void DisplayObject::removeEventListener(const std::string& type, ListenerId id) {
  const auto found = _listeners.find(type);
  if (found == _listeners.end()) return;
  // The slot is flagged inactive before it is erased, because a dispatch in progress may still
  // hold it in its snapshot.
  auto& entries = found->second;
  const auto slot = std::find_if(entries.begin(), entries.end(), [id](const auto& s) { return s->id == id; });
  if (slot == entries.end()) return;
  (*slot)->active = false;
  entries.erase(slot);
  // Empty lists are dropped, as hasEventListener looks for the key alone.
  if (entries.empty()) _listeners.erase(found);
}

void DisplayObject::removeEventListeners(const std::string& type) {
  if (type.empty()) {
    for (auto& [name, entries] : _listeners)
      for (auto& slot : entries) slot->active = false;
    // Clearing the map does not reach snapshots already taken; the flags set above stop those from
    // calling the removed listeners.
    _listeners.clear();
    return;
  }
  const auto found = _listeners.find(type);
  if (found == _listeners.end()) return;
  for (auto& slot : found->second) slot->active = false;
  _listeners.erase(found);
}

bool DisplayObject::hasEventListener(const std::string& type) const {
  return _listeners.find(type) != _listeners.end();
}

void DisplayObject::invokeListeners(Event& event) {
  const auto found = _listeners.find(event.type());
  if (found == _listeners.end()) return;
  // A copy of the list, since a listener may add or remove entries or erase the whole list, which
  // would invalidate the iteration. Slots added meanwhile are not in the copy and wait for the
  // next dispatch.
  const auto snapshot = found->second;
  event.setCurrentTarget(this);
  for (const auto& slot : snapshot) {
    if (!slot->active) continue;
    slot->listener(event);
    if (event.isImmediatePropagationStopped()) break;
  }
}

void DisplayObject::dispatchEvent(Event& event) {
  // Listeners may detach or drop objects of the chain: hold them while dispatching.
  std::vector<std::shared_ptr<DisplayObject>> chain;
  // The route is fixed before the first listener runs, so an object moved to another parent during
  // the dispatch still bubbles through its former ancestors. The shared handles keep these raw
  // pointers valid until the end.
  std::vector<DisplayObject*> rawChain;
  for (DisplayObject* current = this; current != nullptr; current = current->_parent) {
    chain.push_back(current->weak_from_this().lock());
    rawChain.push_back(current);
    if (!event.bubbles()) break;
  }
  event.setTarget(this);
  for (DisplayObject* object : rawChain) {
    object->invokeListeners(event);
    if (event.isPropagationStopped()) break;
  }
}

void DisplayObject::dispatchEventWith(const std::string& type, bool bubbles, Value data) {
  Event event(type, bubbles, std::move(data));
  dispatchEvent(event);
}

void DisplayObject::broadcastEvent(Event& event) {
  // Keeps the object alive if one of its listeners drops the last outside handle.
  const auto keepAlive = weak_from_this().lock();
  event.setTarget(this);
  invokeListeners(event);
}

void DisplayObject::setFilter(std::shared_ptr<Filter> filter) {
  if (filter == _filter) return;
  // Disconnects from the old filter while _filter still points to it; otherwise its changes would
  // keep invalidating this object.
  if (_filter) _filter->onChange.remove(_filterConnection);
  _filter = std::move(filter);
  _filterConnection = 0;
  // A change in the filter's settings counts as a content change, so this object's cache and those
  // of its ancestors go stale.
  if (_filter) _filterConnection = _filter->onChange.add([this] { invalidateContent(); });
  else _filterCache.reset();
  invalidateContent();
}

void DisplayObject::dispose() {
  // Clears the listeners of every type, through the empty default argument. The filter itself
  // stays attached, and only its cached image is released.
  removeEventListeners();
  _filterCache.reset();
}

void DisplayObject::invalidateContent() {
  if (_filterCache) _filterCache->valid = false;
  markAncestorsChanged();
}

// The object's own cache is kept because it holds a picture in local space, which remains right
// wherever the object is placed.
void DisplayObject::invalidateTransform() { markAncestorsChanged(); }

void DisplayObject::setRequiresRedraw() { invalidateContent(); }

// Starts at the parent, leaving this object's own cache to the caller. An ancestor's cached image
// contains this object, so each one on the way up must be redrawn. The loop ends at the root,
// which gets the hook even when it is this object itself.
void DisplayObject::markAncestorsChanged() {
  DisplayObject* current = this;
  while (current->_parent != nullptr) {
    current = current->_parent;
    if (current->_filterCache) current->_filterCache->valid = false;
  }
  current->onTreeChanged();
}

void DisplayObject::renderTree(const RenderContext& parentContext) {
  // A zero scale would collapse the object to nothing, so the whole subtree is skipped, as for a
  // hidden or fully transparent one.
  if (!_visible || _alpha <= 0 || _scaleX == 0 || _scaleY == 0) return;
  if (parentContext.occlusion != nullptr && !parentContext.occlusion->draws(*this)) return;
  // Own transform first, then the parent's: QTransform applies the left factor first, so the order
  // of this product matters. Alpha multiplies down the tree, 0.5 inside 0.5 giving 0.25.
  RenderContext context{parentContext.painter, toQTransform(transformationMatrix()) * parentContext.transform,
                        parentContext.alpha * _alpha, parentContext.deviceScale, parentContext.occlusion};
  if (_filter) {
    renderFiltered(context);
    return;
  }
  render(context);
}
void DisplayObject::render(const RenderContext&) {}

void DisplayObject::renderFiltered(const RenderContext& context) {
  if (!_filterCache) _filterCache = std::make_unique<FilterCache>();
  FilterCache& cache = *_filterCache;
  // Taken from the full device transform, so that the offscreen image has about as many pixels as
  // the object covers on screen.
  const double resolution = resolutionOf(context.transform);
  // The filter's version is compared as well as its address, since the same filter can change its
  // settings. The small tolerance on the resolution keeps rounding noise in a rotating transform
  // from forcing a new image every frame.
  const bool stale = !cache.valid || cache.filter != _filter.get() ||
                     cache.filterVersion != _filter->version() ||
                     std::abs(cache.resolution - resolution) > 1e-3;
  if (stale) {
    const Rectangle own = getBounds(this);
    const double pad = _filter->padding();
    // Padding on all sides leaves room for what the filter spreads beyond the bounds; the origin
    // is the image's top left corner in local points.
    cache.originX = own.x - pad;
    cache.originY = own.y - pad;
    // Rounded up so that no edge is cut, and at least 1 so that an empty object still gets a valid
    // image. A width of 100 with padding 6 at resolution 2 gives 224 pixels.
    const int w = std::max(1, static_cast<int>(std::ceil((own.width + 2 * pad) * resolution)));
    const int h = std::max(1, static_cast<int>(std::ceil((own.height + 2 * pad) * resolution)));
    cache.image = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
    cache.image.fill(Qt::transparent);
    {
      // The inner scope ends the painter before the filter works on the image's pixels.
      QPainter painter(&cache.image);
      painter.setRenderHint(QPainter::Antialiasing);
      painter.setRenderHint(QPainter::SmoothPixmapTransform);
      // Shifts the origin to pixel (0, 0) and then scales points to pixels. Alpha starts at 1
      // because the accumulated alpha is applied once, when the finished image is drawn; using it
      // here too would fade the object twice.
      RenderContext offscreen{&painter,
                              QTransform::fromTranslate(-cache.originX, -cache.originY) *
                                  QTransform::fromScale(resolution, resolution),
                              1.0, resolution};
      render(offscreen);
    }
    _filter->apply(cache.image, resolution);
    cache.resolution = resolution;
    cache.filter = _filter.get();
    cache.filterVersion = _filter->version();
    // Set last, after the image and its keys are complete.
    cache.valid = true;
  }
  QPainter& painter = *context.painter;
  painter.setOpacity(context.alpha);
  // The origin offset undoes the shift made when the image was rendered, so the picture lands
  // where the unfiltered object would, with the padding around it.
  drawImageMapped(painter, QTransform::fromTranslate(cache.originX, cache.originY) * context.transform, cache.image,
                  QRectF(cache.image.rect()), cache.resolution, _filter->smoothsCachedImage());
}

}  // namespace ossel
