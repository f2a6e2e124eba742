#pragma once

// The retained display list.
//
// Ownership: every display object lives in a std::shared_ptr and must be created
// with std::make_shared (touches, event dispatch and views keep handles through
// shared_from_this). A container owns its children through those shared_ptrs;
// parent() is a plain back pointer that is valid while the child is attached. A
// view may keep its own shared_ptr to a child (pooled objects): removing the
// child from its parent then only detaches it. Nothing uses raw new/delete.
//
// Events: addEventListener(type, listener) returns an id for
// removeEventListener(type, id). dispatchEvent(event) runs the target's listeners
// in the order they were added; when event.bubbles() it then runs those of each
// ancestor up to the stage, until a listener calls stopPropagation() (the rest of
// the current object's listeners still run) or stopImmediatePropagation().
// Listeners added or removed during a dispatch take effect from the next one (a
// removed listener is not called again). A container sends "added" (bubbling) to a
// new child, and "addedToStage" to the child and all its descendants when it joins
// the stage; "removed" and "removedFromStage" in the same way, while the child is
// still attached. A running stage sends "enterFrame" (EnterFrameEvent) to every
// object on it that listens to it.
//
// Coordinates: an object's transform maps its own space into its parent's:
// translate(-pivot), scale, rotate (radians, clockwise on screen), translate(x, y).

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Point.h"
#include "platform/Signal.h"
#include "platform/Value.h"
#include "platform/display/Event.h"
#include "platform/display/Matrix.h"
#include "platform/display/Rectangle.h"

namespace ossel {

class DisplayObjectContainer;
class Stage;
class Filter;
struct RenderContext;
struct FilterCache;

class DisplayObject : public std::enable_shared_from_this<DisplayObject> {
 public:
  using Listener = std::function<void(Event&)>;
  using ListenerId = std::uint64_t;

  DisplayObject();
  virtual ~DisplayObject();
  DisplayObject(const DisplayObject&) = delete;
  DisplayObject& operator=(const DisplayObject&) = delete;

  // --- transform and appearance
  [[nodiscard]] double x() const { return _x; }
  [[nodiscard]] double y() const { return _y; }
  void setX(double x);
  void setY(double y);
  void setPosition(double x, double y);
  [[nodiscard]] double pivotX() const { return _pivotX; }
  [[nodiscard]] double pivotY() const { return _pivotY; }
  void setPivotX(double pivotX);
  void setPivotY(double pivotY);
  void setPivot(double pivotX, double pivotY);
  // Puts the pivot at the centre of the object's own bounds.
  void alignPivotToCenter();
  [[nodiscard]] double scaleX() const { return _scaleX; }
  [[nodiscard]] double scaleY() const { return _scaleY; }
  void setScaleX(double scaleX);
  void setScaleY(double scaleY);
  void setScale(double scale);
  // Radians, kept in (-pi, pi].
  [[nodiscard]] double rotation() const { return _rotation; }
  void setRotation(double radians);
  [[nodiscard]] double alpha() const { return _alpha; }
  void setAlpha(double alpha);  // clamped to 0..1
  [[nodiscard]] bool visible() const { return _visible; }
  void setVisible(bool visible);
  [[nodiscard]] bool touchable() const { return _touchable; }
  void setTouchable(bool touchable);
  [[nodiscard]] const std::string& name() const { return _name; }
  void setName(std::string name) { _name = std::move(name); }

  // Width and height of the bounds in the parent's space (scale and rotation
  // included). Setting them changes the scale; text fields and controls may
  // override to resize their box instead.
  [[nodiscard]] virtual double width() const;
  [[nodiscard]] virtual double height() const;
  virtual void setWidth(double width);
  virtual void setHeight(double height);

  // Bounds in the parent's space.
  [[nodiscard]] Rectangle bounds() const { return getBounds(parentObject()); }
  // Bounds in another object's space; null means the root's (the stage's) space.
  [[nodiscard]] virtual Rectangle getBounds(const DisplayObject* targetSpace) const;

  // This object's own space into its parent's.
  [[nodiscard]] Matrix transformationMatrix() const;
  // This object's space into `targetSpace` (null: the root's space).
  [[nodiscard]] Matrix getTransformationMatrix(const DisplayObject* targetSpace) const;
  [[nodiscard]] Point localToGlobal(const Point& local) const;
  [[nodiscard]] Point globalToLocal(const Point& global) const;

  // The top-most visible, touchable object under a point of this object's own
  // space (this object for a leaf), or null.
  [[nodiscard]] virtual DisplayObject* hitTest(const Point& localPoint);

  // --- the tree
  [[nodiscard]] DisplayObjectContainer* parent() const { return _parent; }
  [[nodiscard]] const DisplayObject* root() const;
  [[nodiscard]] DisplayObject* root();
  // The stage this object is on, or null.
  [[nodiscard]] Stage* stage() const;
  // Detaches the object; the returned handle keeps it alive if the parent held the last one.
  std::shared_ptr<DisplayObject> removeFromParent(bool dispose = false);
  // Whether `object` is this object or one of its descendants.
  [[nodiscard]] virtual bool contains(const DisplayObject* object) const { return object == this; }

  // --- events
  ListenerId addEventListener(const std::string& type, Listener listener);
  void removeEventListener(const std::string& type, ListenerId id);
  // All listeners of one type, or of every type when `type` is empty.
  void removeEventListeners(const std::string& type = {});
  [[nodiscard]] bool hasEventListener(const std::string& type) const;
  void dispatchEvent(Event& event);
  void dispatchEventWith(const std::string& type, bool bubbles = false, Value data = nullptr);
  // Runs only this object's listeners for the event (no bubbling, target unchanged).
  void notifyListeners(Event& event) { invokeListeners(event); }
  // Sends a non-bubbling event to this object and then to all its descendants.
  virtual void broadcastEvent(Event& event);

  // --- filter (drop shadow, blur, glow); null removes it
  [[nodiscard]] const std::shared_ptr<Filter>& filter() const { return _filter; }
  void setFilter(std::shared_ptr<Filter> filter);

  // Releases resources and listeners; the object should not be used afterwards.
  virtual void dispose();

  // --- drawing (used by the stage and by subclasses)
  // Draws the object and its descendants; `parentContext` holds the parent's
  // transform to the device and the accumulated alpha.
  void renderTree(const RenderContext& parentContext);
  // Draws this object's own content with `context.transform` as its full transform.
  virtual void render(const RenderContext& context);
  // Marks the stage for a redraw after a change that is not a property of this class.
  void setRequiresRedraw();

 protected:
  // The object's own rectangle in its own space (leaves override).
  [[nodiscard]] virtual Rectangle localBounds() const { return {}; }
  // The object's look changed: its own filter cache and those of its ancestors go stale.
  void invalidateContent();
  // Its place changed: only the ancestors' caches go stale.
  void invalidateTransform();
  // Hook for the stage: called on the root after a change below it.
  virtual void onTreeChanged() {}

 private:
  friend class DisplayObjectContainer;

  struct ListenerSlot {
    ListenerId id;
    Listener listener;
    bool active = true;
  };

  [[nodiscard]] const DisplayObject* parentObject() const;
  void setParent(DisplayObjectContainer* parent) { _parent = parent; }
  void invokeListeners(Event& event);
  void markAncestorsChanged();
  void renderFiltered(const RenderContext& context);

  double _x = 0;
  double _y = 0;
  double _pivotX = 0;
  double _pivotY = 0;
  double _scaleX = 1;
  double _scaleY = 1;
  double _rotation = 0;
  double _alpha = 1;
  bool _visible = true;
  bool _touchable = true;
  std::string _name;
  DisplayObjectContainer* _parent = nullptr;
  std::map<std::string, std::vector<std::shared_ptr<ListenerSlot>>> _listeners;
  ListenerId _nextListenerId = 0;
  std::shared_ptr<Filter> _filter;
  std::unique_ptr<FilterCache> _filterCache;
  Signal<>::Connection _filterConnection = 0;
};

}  // namespace ossel
