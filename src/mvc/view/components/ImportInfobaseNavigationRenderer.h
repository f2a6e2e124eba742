#pragma once

#include <memory>
#include <string>

#include "platform/Point.h"
#include "platform/ui/ListItemRenderer.h"

namespace ossel {

class Image;
class Quad;
class TextField;
class TouchEvent;

// One row of the import screen's file list: the row plate, a folder or file icon and
// the entry's name, under a transparent hit area that reads the finger. A swipe to
// the left of at least a quarter of the stage width sends "movedLeft" (up a folder);
// anything shorter, a tap included, sends "movedRight" (into the folder, or choose the
// file). Both bubble and carry the row's entry. A gesture that ends while the list
// scrolls sends nothing.
class ImportInfobaseNavigationRenderer : public ListItemRenderer {
 public:
  static constexpr const char* MOVED_LEFT = "movedLeft";
  static constexpr const char* MOVED_RIGHT = "movedRight";
  static constexpr const char* ROW_TEXTURE = "navigator_row";
  static constexpr const char* FOLDER_ICON = "navigator_folder";
  static constexpr const char* FILE_ICON = "navigator_file";

  // A row of the given width (the list's); its height is the row picture's.
  explicit ImportInfobaseNavigationRenderer(double width);

  [[nodiscard]] double swipeThreshold() const { return _threshold; }
  [[nodiscard]] double horizontalDistance() const { return _distance; }
  [[nodiscard]] const std::shared_ptr<TextField>& label() const { return _label; }
  [[nodiscard]] const std::shared_ptr<Image>& icon() const { return _icon; }
  [[nodiscard]] const std::shared_ptr<Quad>& hitArea() const { return _hitArea; }

 protected:
  void commitData() override;

 private:
  void onTouch(TouchEvent& event);
  // The name at the standard size, smaller when it is long, shortened in the middle
  // when it is longer still.
  void fitLabel(const std::string& name);

  double _width;
  double _height = 0;
  double _threshold;
  std::shared_ptr<Image> _background;
  std::shared_ptr<Image> _icon;
  std::shared_ptr<TextField> _label;
  std::shared_ptr<Quad> _hitArea;
  Point _start;
  Point _current;
  double _distance = 0;
};

}  // namespace ossel
