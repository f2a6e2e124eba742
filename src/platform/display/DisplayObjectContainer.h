#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/display/DisplayObject.h"

namespace ossel {

// A display object with an ordered list of children; the last child is drawn on
// top and is hit first. The container owns its children (see DisplayObject.h).
class DisplayObjectContainer : public DisplayObject {
 public:
  DisplayObjectContainer() = default;
  ~DisplayObjectContainer() override;

  // Adds (or moves) a child on top; a child of another container is taken from it.
  template <typename T>
  std::shared_ptr<T> addChild(std::shared_ptr<T> child) {
    addChildAt(child, numChildren());
    return child;
  }
  // Throws std::out_of_range for an index outside 0..numChildren(), and
  // std::invalid_argument for a null child, the container itself or one of its ancestors.
  void addChildAt(std::shared_ptr<DisplayObject> child, int index);

  // Returns the removed child (null when it is not a child here).
  std::shared_ptr<DisplayObject> removeChild(const DisplayObject* child, bool dispose = false);
  template <typename T>
  std::shared_ptr<DisplayObject> removeChild(const std::shared_ptr<T>& child, bool dispose = false) {
    return removeChild(static_cast<const DisplayObject*>(child.get()), dispose);
  }
  std::shared_ptr<DisplayObject> removeChildAt(int index, bool dispose = false);
  // Removes the children from `beginIndex` up to `endIndex` inclusive (-1: the last).
  void removeChildren(int beginIndex = 0, int endIndex = -1, bool dispose = false);

  // Null for an index out of range.
  [[nodiscard]] std::shared_ptr<DisplayObject> getChildAt(int index) const;
  // The first direct child with that name, or null.
  [[nodiscard]] std::shared_ptr<DisplayObject> getChildByName(const std::string& name) const;
  // -1 when it is not a child here.
  [[nodiscard]] int getChildIndex(const DisplayObject* child) const;
  void setChildIndex(const DisplayObject* child, int index);
  void swapChildren(const DisplayObject* first, const DisplayObject* second);
  void sortChildren(const std::function<bool(const DisplayObject&, const DisplayObject&)>& less);
  [[nodiscard]] int numChildren() const { return static_cast<int>(_children.size()); }
  [[nodiscard]] const std::vector<std::shared_ptr<DisplayObject>>& children() const { return _children; }
  [[nodiscard]] bool contains(const DisplayObject* object) const override;

  // A clip rectangle in this container's space: children are drawn and hit only inside it.
  [[nodiscard]] const std::optional<Rectangle>& clipRect() const { return _clipRect; }
  void setClipRect(std::optional<Rectangle> clip);

  [[nodiscard]] Rectangle getBounds(const DisplayObject* targetSpace) const override;
  [[nodiscard]] DisplayObject* hitTest(const Point& localPoint) override;
  void broadcastEvent(Event& event) override;
  void render(const RenderContext& context) override;
  void dispose() override;

 private:
  std::vector<std::shared_ptr<DisplayObject>> _children;
  std::optional<Rectangle> _clipRect;
};

}  // namespace ossel
