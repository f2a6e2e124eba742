#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/Value.h"
#include "platform/ui/ListItemRenderer.h"
#include "platform/ui/ScrollContainer.h"

namespace ossel {

class TouchEvent;

// A vertically scrolling list: one row (an item renderer from the factory) per item
// of the data provider, stacked top to bottom with a gap. A tap on a row that did
// not scroll the list selects it and sends Event::CHANGE from the list. Events that
// rows send with bubbling pass through the list to its parents.
class List : public ScrollContainer {
 public:
  using RendererFactory = std::function<std::shared_ptr<ListItemRenderer>()>;

  List();
  ~List() override;

  // Rows are made again with the new factory.
  void setItemRendererFactory(RendererFactory factory);
  // A new collection: every row is made afresh, the selection is cleared and the
  // list goes back to its top.
  void setDataProvider(std::vector<Value> items);
  [[nodiscard]] const std::vector<Value>& dataProvider() const { return _items; }
  [[nodiscard]] int numItems() const { return static_cast<int>(_items.size()); }
  [[nodiscard]] std::shared_ptr<ListItemRenderer> itemRendererAt(int index) const;

  [[nodiscard]] bool isSelectable() const { return _selectable; }
  void setSelectable(bool selectable);
  // -1 when nothing is selected.
  [[nodiscard]] int selectedIndex() const { return _selectedIndex; }
  void setSelectedIndex(int index);
  // Null when nothing is selected.
  [[nodiscard]] Value selectedItem() const;

  [[nodiscard]] double gap() const { return _gap; }
  void setGap(double gap);
  // Stacks the rows again (after a row changed its height).
  void layoutRows();

 private:
  void rebuild();
  void onTouch(TouchEvent& event);
  [[nodiscard]] int rowIndexOf(const DisplayObject* target) const;

  std::vector<Value> _items;
  std::vector<std::shared_ptr<ListItemRenderer>> _renderers;
  RendererFactory _factory;
  bool _selectable = true;
  int _selectedIndex = -1;
  double _gap = 0;
  int _pressedRow = -1;
};

}  // namespace ossel
