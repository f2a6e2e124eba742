#pragma once

#include <memory>

#include "mvc/view/Component.h"

namespace ossel {

class RurarudHitterController;
class TextInput;
class vODataObject;

// The label of one wheel slice: a one-line text input that shows the slice's name
// along the slice and lets the user rename it. The wheel places it at its centre and
// turns it onto its slice; the text starts `radius` out from the centre. Touches
// never reach it (the wheel's touch surface lies above): the wheel opens it after a
// long press on the selected slice, or for a selected slice without a name.
class RurarudHitterComponent : public Component {
 public:
  static constexpr int MAX_CHARS = 12;
  static constexpr double FONT_SCALE = 1.1;  // x the standard font size
  static constexpr double LINE_SPACING = 12;
  static constexpr std::uint32_t TEXT_COLOR = 0xFFFFFF;

  explicit RurarudHitterComponent(std::shared_ptr<IModel> model);
  ~RurarudHitterComponent() override;

  // The text input's size; set before initialize().
  void setTextWidthHeight(double width, double height);
  [[nodiscard]] double textWidth() const { return _textWidth; }
  [[nodiscard]] double textHeight() const { return _textHeight; }
  // Builds the text input, the pivot, the controller and the shadow.
  void initialize() override;

  // The slice shown: the very record the wheel keeps in its list. Setting it shows
  // its name.
  [[nodiscard]] const std::shared_ptr<vODataObject>& data() const { return _data; }
  void setData(std::shared_ptr<vODataObject> data);
  // Opens the name for typing.
  void autoFocus();

  [[nodiscard]] int normalAngle() const { return _normalAngle; }
  void setNormalAngle(int angle) { _normalAngle = angle; }
  [[nodiscard]] double radius() const { return _radius; }
  void setRadius(double radius) { _radius = radius; }
  [[nodiscard]] int index() const { return _index; }
  void setIndex(int index) { _index = index; }

  // Null before initialize().
  [[nodiscard]] const std::shared_ptr<TextInput>& userLabel() const { return _userLabel; }
  [[nodiscard]] std::shared_ptr<RurarudHitterController> hitterController() const;

 private:
  std::shared_ptr<vODataObject> _data;
  std::shared_ptr<TextInput> _userLabel;
  double _textWidth = 0;
  double _textHeight = 0;
  double _radius = 0;
  int _normalAngle = 0;
  int _index = -1;
};

}  // namespace ossel
