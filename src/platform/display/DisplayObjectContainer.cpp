/*
 * Keeps an ordered list of shared children in step with each child's pointer to its parent, and
 * passes bounds, hit tests, broadcasts, rendering and disposal on to the children. Additions and
 * removals dispatch events midway, and their listeners may change the tree again, so the state is
 * checked anew after dispatching. A child has one parent at a time: adding it here first takes it
 * out of its old container. List order is drawing order, so hit tests walk it backwards.
 */
#include "platform/display/DisplayObjectContainer.h"

#include <algorithm>
#include <stdexcept>

#include <QPainter>

#include "platform/display/RenderContext.h"
#include "platform/display/Stage.h"

namespace ossel {

DisplayObjectContainer::~DisplayObjectContainer() {
  // Children may outlive the container through other shared pointers, so their plain pointer back
  // to it must be cleared.
  for (auto& child : _children) child->setParent(nullptr);
}

void DisplayObjectContainer::addChildAt(std::shared_ptr<DisplayObject> child, int index) {
  if (!child) throw std::invalid_argument("addChildAt: null child");
  // For a container, contains() walks up the parents from this object, so it is true when the
  // child is this object or sits anywhere above it. A cycle would make that walk endless.
  if (child->contains(this)) throw std::invalid_argument("addChildAt: a container cannot hold itself or an ancestor");
  if (index < 0 || index > numChildren()) throw std::out_of_range("addChildAt: index out of range");
  if (child->parent() == this) {
    // addChild() passes numChildren(), which is one past the last slot for a child already here:
    // with three children, index 3 becomes 2.
    setChildIndex(child.get(), std::min(index, numChildren() - 1));
    return;
  }
  if (child->parent() != nullptr) {
    DisplayObjectContainer* oldParent = child->parent();
    oldParent->removeChild(child.get());
    // Listeners run by the removal may have shrunk this list, so the index is capped again before
    // it is used for the insertion.
    index = std::min(index, numChildren());
  }
  _children.insert(_children.begin() + index, child);
  child->setParent(this);
  child->invalidateContent();
  child->dispatchEventWith(Event::ADDED, true);
  // An ADDED listener may already have moved the child elsewhere; it then gets no ADDED_TO_STAGE
  // from here.
  if (stage() != nullptr && child->parent() == this) {
    Event addedToStage(Event::ADDED_TO_STAGE);
    child->broadcastEvent(addedToStage);
  }
}

std::shared_ptr<DisplayObject> DisplayObjectContainer::removeChild(const DisplayObject* child, bool dispose) {
  const int index = getChildIndex(child);
  if (index < 0) return nullptr;
  return removeChildAt(index, dispose);
}

std::shared_ptr<DisplayObject> DisplayObjectContainer::removeChildAt(int index, bool dispose) {
  if (index < 0 || index >= numChildren()) throw std::out_of_range("removeChildAt: index out of range");
  // This reference keeps the child alive through the listeners and the erase, until the caller
  // receives it.
  std::shared_ptr<DisplayObject> child = _children[index];
  // Both events go out before the erase, while the child still has its parent, so listeners can
  // see where it was and REMOVED has a way to bubble up.
  child->dispatchEventWith(Event::REMOVED, true);
  if (stage() != nullptr) {
    Event removedFromStage(Event::REMOVED_FROM_STAGE);
    child->broadcastEvent(removedFromStage);
  }
  // Listeners may have moved the child meanwhile.
  const auto found = std::find(_children.begin(), _children.end(), child);
  // If the child is already gone from the list, its parent is left alone, since that may be
  // another container by now. Disposal and the return value apply either way.
  if (found != _children.end()) {
    _children.erase(found);
    child->setParent(nullptr);
    invalidateContent();
  }
  if (dispose) child->dispose();
  return child;
}

void DisplayObjectContainer::removeChildren(int beginIndex, int endIndex, bool dispose) {
  if (endIndex < 0 || endIndex >= numChildren()) endIndex = numChildren() - 1;
  // Each removal closes the gap, so the same index is removed again while `i` merely counts. With
  // five children and the range 1 to 3, index 1 is removed three times and the old children 0 and
  // 4 remain. The second condition ends the loop if listeners have emptied that slot.
  for (int i = beginIndex; i <= endIndex && beginIndex < numChildren(); ++i) removeChildAt(beginIndex, dispose);
}

std::shared_ptr<DisplayObject> DisplayObjectContainer::getChildAt(int index) const {
  if (index < 0 || index >= numChildren()) return nullptr;
  return _children[index];
}

std::shared_ptr<DisplayObject> DisplayObjectContainer::getChildByName(const std::string& name) const {
  for (const auto& child : _children)
    if (child->name() == name) return child;
  return nullptr;
}

int DisplayObjectContainer::getChildIndex(const DisplayObject* child) const {
  for (int i = 0; i < numChildren(); ++i)
    if (_children[i].get() == child) return i;
  return -1;
}

void DisplayObjectContainer::setChildIndex(const DisplayObject* child, int index) {
  const int current = getChildIndex(child);
  if (current < 0) throw std::invalid_argument("setChildIndex: not a child");
  if (index < 0 || index >= numChildren()) throw std::out_of_range("setChildIndex: index out of range");
  if (current == index) return;
  auto moved = _children[current];
  _children.erase(_children.begin() + current);
  // The index is the final position, counted after the erase: moving A in A, B, C, D to index 2
  // gives B, C, A, D.
  _children.insert(_children.begin() + index, std::move(moved));
  invalidateContent();
}

void DisplayObjectContainer::swapChildren(const DisplayObject* first, const DisplayObject* second) {
  const int a = getChildIndex(first);
  const int b = getChildIndex(second);
  if (a < 0 || b < 0) throw std::invalid_argument("swapChildren: not a child");
  std::swap(_children[a], _children[b]);
  invalidateContent();
}

void DisplayObjectContainer::sortChildren(
    const std::function<bool(const DisplayObject&, const DisplayObject&)>& less) {
  // Children that compare equal keep their drawing order, so repeated sorts do not shuffle them.
  // `less` must be a strict weak ordering, false for equal children.
  std::stable_sort(_children.begin(), _children.end(),
                   [&less](const auto& a, const auto& b) { return less(*a, *b); });
  invalidateContent();
}

bool DisplayObjectContainer::contains(const DisplayObject* object) const {
  for (const DisplayObject* current = object; current != nullptr; current = current->parent())
    if (current == this) return true;
  return false;
}

void DisplayObjectContainer::setClipRect(std::optional<Rectangle> clip) {
  if (clip == _clipRect) return;
  _clipRect = clip;
  invalidateContent();
}

Rectangle DisplayObjectContainer::getBounds(const DisplayObject* targetSpace) const {
  if (_children.empty() || (_clipRect && _clipRect->isEmpty())) {
    // With nothing to show, the result is a rectangle of zero size at the container's own origin,
    // expressed in the target space.
    const Point origin = getTransformationMatrix(targetSpace).transformPoint({0, 0});
    return {origin.x, origin.y, 0, 0};
  }
  if (_clipRect) {
    // The clip bounds what can be seen: transform its corners.
    const Matrix m = getTransformationMatrix(targetSpace);
    const Rectangle& c = *_clipRect;
    // All four corners are needed, because under a rotation any of them can become the outermost
    // one on a side.
    const Point corners[] = {m.transformPoint({c.x, c.y}), m.transformPoint({c.right(), c.y}),
                             m.transformPoint({c.x, c.bottom()}), m.transformPoint({c.right(), c.bottom()})};
    Rectangle result{corners[0].x, corners[0].y, 0, 0};
    for (const Point& p : corners) result = result.united({p.x, p.y, 0, 0});
    return result;
  }
  Rectangle result = _children.front()->getBounds(targetSpace);
  for (std::size_t i = 1; i < _children.size(); ++i) result = result.united(_children[i]->getBounds(targetSpace));
  return result;
}

DisplayObject* DisplayObjectContainer::hitTest(const Point& localPoint) {
  if (!visible() || !touchable()) return nullptr;
  if (_clipRect && !_clipRect->contains(localPoint)) return nullptr;
  for (auto it = _children.rbegin(); it != _children.rend(); ++it) {
    DisplayObject& child = **it;
    if (!child.visible() || !child.touchable()) continue;
    // The matrix maps child space to this space, so its inverse takes the point down: for a child
    // moved by (10, 0), the point (15, 5) becomes (5, 5). The container never returns itself, so a
    // point that misses the children falls through.
    const Point childPoint = child.transformationMatrix().inverted().transformPoint(localPoint);
    if (DisplayObject* hit = child.hitTest(childPoint)) return hit;
  }
  return nullptr;
}

void DisplayObjectContainer::broadcastEvent(Event& event) {
  // A listener may drop the last outside reference to this container; the lock holds it until the
  // loop ends. It is null, and harmless, for an object not owned by a shared pointer.
  const auto keepAlive = weak_from_this().lock();
  DisplayObject::broadcastEvent(event);
  // Listeners may change the list during the loop, so a copy is walked: a child removed meanwhile
  // still exists and still gets the event. The copy is taken after the base call, so it includes
  // children added there.
  const auto snapshot = _children;
  for (const auto& child : snapshot) child->broadcastEvent(event);
}

void DisplayObjectContainer::render(const RenderContext& context) {
  if (_children.empty()) return;
  QPainter& painter = *context.painter;
  if (_clipRect) {
    painter.save();
    // The clip rectangle is in local coordinates, so the transform must be set before it.
    // Intersecting keeps the clip of an outer container in force.
    painter.setTransform(context.transform);
    painter.setClipRect(QRectF(_clipRect->x, _clipRect->y, _clipRect->width, _clipRect->height),
                        painter.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
  }
  for (const auto& child : _children) child->renderTree(context);
  if (_clipRect) painter.restore();
}

void DisplayObjectContainer::dispose() {
  for (auto& child : _children) child->dispose();
  DisplayObject::dispose();
}

}  // namespace ossel
