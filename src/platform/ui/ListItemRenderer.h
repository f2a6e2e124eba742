#pragma once

#include <string>

#include "platform/Value.h"
#include "platform/display/Sprite.h"

namespace ossel {

class List;

// One row of a List: shows one item of the list's data provider. Subclasses build
// their look and fill it in commitData(); they size themselves (the list stacks the
// rows by their heights). Selecting a row sends Event::CHANGE from the row.
class ListItemRenderer : public Sprite {
 public:
  ListItemRenderer() = default;

  [[nodiscard]] const Value& data() const { return _data; }
  void setData(Value data);
  [[nodiscard]] int index() const { return _index; }
  void setIndex(int index) { _index = index; }
  // The list that shows the row (null while the row is not in one).
  [[nodiscard]] List* owner() const { return _owner; }
  void setOwner(List* owner) { _owner = owner; }
  // Which of the list's factories made the row.
  [[nodiscard]] const std::string& factoryId() const { return _factoryId; }
  void setFactoryId(std::string id) { _factoryId = std::move(id); }

  [[nodiscard]] bool isSelected() const { return _selected; }
  void setSelected(bool selected);

 protected:
  // The data changed: show it.
  virtual void commitData() {}
  // The selection changed: show it.
  virtual void commitSelection() {}

 private:
  Value _data;
  int _index = -1;
  List* _owner = nullptr;
  std::string _factoryId;
  bool _selected = false;
};

}  // namespace ossel
