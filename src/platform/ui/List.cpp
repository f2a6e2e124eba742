/*
 * Shows one renderer per data item in a scrolling column and lets a tap select a row. Changing the
 * items or the factory goes through rebuild(), which replaces the renderers and then calls
 * layoutRows(). A touch is remembered as a pressed row when it begins and selects only when it
 * ends, through setSelectedIndex(), which updates the renderers and sends CHANGE.
 */
#include "platform/ui/List.h"

#include "platform/display/TouchEvent.h"
#include "platform/ui/DefaultListItemRenderer.h"

namespace ossel {
namespace {
constexpr double kDefaultRowWidth = 400;
constexpr double kDefaultRowHeight = 80;
}  // namespace

List::List() {
  setVerticalScrollPolicy(ScrollPolicy::Auto);
  // The width is read when a row is made, so rows built before the list has a width get the
  // default.
  _factory = [this] {
    const double width = viewWidth() > 0 ? viewWidth() : kDefaultRowWidth;
    return std::make_shared<DefaultListItemRenderer>(width, kDefaultRowHeight);
  };
  addEventListener(Event::TOUCH, [this](Event& event) {
    if (auto* touch = event.as<TouchEvent>()) onTouch(*touch);
  });
}

List::~List() {
  // Renderers are shared and may outlive the list, so their pointer back to it is cleared.
  for (auto& renderer : _renderers) renderer->setOwner(nullptr);
}

void List::setItemRendererFactory(RendererFactory factory) {
  if (!factory) return;
  _factory = std::move(factory);
  rebuild();
}

void List::setDataProvider(std::vector<Value> items) {
  _items = std::move(items);
  // Drops the selection without sending CHANGE, unlike setSelectedIndex().
  _selectedIndex = -1;
  rebuild();
  scrollToPosition(0, 0, 0);
}

std::shared_ptr<ListItemRenderer> List::itemRendererAt(int index) const {
  if (index < 0 || index >= static_cast<int>(_renderers.size())) return nullptr;
  return _renderers[static_cast<std::size_t>(index)];
}

void List::rebuild() {
  for (auto& renderer : _renderers) {
    renderer->setOwner(nullptr);
    content()->removeChild(renderer.get());
  }
  _renderers.clear();
  for (std::size_t i = 0; i < _items.size(); ++i) {
    std::shared_ptr<ListItemRenderer> renderer = _factory();
    if (!renderer) continue;
    renderer->setOwner(this);
    renderer->setIndex(static_cast<int>(i));
    renderer->setData(_items[i]);
    // Restores the selection on the new renderers when only the factory changed.
    renderer->setSelected(static_cast<int>(i) == _selectedIndex);
    content()->addChild(renderer);
    _renderers.push_back(std::move(renderer));
  }
  layoutRows();
}

void List::layoutRows() {
  double y = 0;
  for (const auto& renderer : _renderers) {
    const Rectangle box = renderer->bounds();
    renderer->setPosition(renderer->x() - box.x, renderer->y() + y - box.y);
    // Rows 80 high with a gap of 10 start at 0, 90 and 180.
    y += box.height + _gap;
  }
  validate();
}

void List::setGap(double gap) {
  _gap = gap;
  layoutRows();
}

void List::setSelectable(bool selectable) {
  _selectable = selectable;
  if (!selectable) setSelectedIndex(-1);
}

void List::setSelectedIndex(int index) {
  // An index out of range clears the selection instead of being ignored.
  if (index < -1 || index >= numItems()) index = -1;
  if (index == _selectedIndex) return;
  _selectedIndex = index;
  for (const auto& renderer : _renderers) renderer->setSelected(renderer->index() == index);
  dispatchEventWith(Event::CHANGE);
}

Value List::selectedItem() const {
  if (_selectedIndex < 0) return nullptr;
  return _items[static_cast<std::size_t>(_selectedIndex)];
}

// Climbs from the touched object to the direct child of the content that holds it; a null target
// or one outside the rows gives -1.
int List::rowIndexOf(const DisplayObject* target) const {
  while (target != nullptr && target->parent() != content().get()) target = target->parent();
  for (const auto& renderer : _renderers) {
    if (renderer.get() == target) return renderer->index();
  }
  return -1;
}

void List::onTouch(TouchEvent& event) {
  const Touch* touch = event.getTouch(*this);
  if (touch == nullptr) return;
  const auto target = touch->targetObject();
  if (touch->phase == TouchPhase::Began) {
    _pressedRow = rowIndexOf(target.get());
    return;
  }
  if (touch->phase != TouchPhase::Ended) return;
  const int row = _pressedRow;
  // Cleared before the checks below, so a press is used up even when it selects nothing.
  _pressedRow = -1;
  if (!_selectable || row < 0 || touchDragged()) return;
  const auto renderer = itemRendererAt(row);
  // The finger must lift over the row it pressed; lifting elsewhere leaves the selection alone.
  if (renderer && renderer->getBounds(this).contains(touch->getLocation(*this))) setSelectedIndex(row);
}

}  // namespace ossel
