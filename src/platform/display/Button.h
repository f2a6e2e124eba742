#pragma once

#include <memory>
#include <string>

#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/TextFormat.h"
#include "platform/display/Texture.h"

namespace ossel {

class Image;
class Sprite;
class TextField;
class TouchEvent;

// A push button: an up skin, an optional down skin (else the up skin shrunk by
// scaleWhenDown), an optional label centred on the skin. A touch that begins on the
// button and ends on it sends Event::TRIGGERED (bubbling).
class Button : public DisplayObjectContainer {
 public:
  enum class State { Up, Down, Disabled };

  explicit Button(std::shared_ptr<Texture> upState, std::string text = {},
                  std::shared_ptr<Texture> downState = nullptr);

  [[nodiscard]] const std::shared_ptr<Texture>& upState() const { return _upState; }
  void setUpState(std::shared_ptr<Texture> texture);
  [[nodiscard]] const std::shared_ptr<Texture>& downState() const { return _downState; }
  void setDownState(std::shared_ptr<Texture> texture);

  [[nodiscard]] std::string text() const;
  void setText(const std::string& text);
  [[nodiscard]] TextFormat textFormat() const;
  void setTextFormat(const TextFormat& format);

  [[nodiscard]] bool enabled() const { return _enabled; }
  void setEnabled(bool enabled);
  [[nodiscard]] State state() const { return _state; }
  [[nodiscard]] double scaleWhenDown() const { return _scaleWhenDown; }
  void setScaleWhenDown(double scale) { _scaleWhenDown = scale; }
  [[nodiscard]] double alphaWhenDisabled() const { return _alphaWhenDisabled; }
  void setAlphaWhenDisabled(double alpha);

  [[nodiscard]] DisplayObject* hitTest(const Point& localPoint) override;

 private:
  void onTouch(TouchEvent& event);
  void setState(State state);
  void layoutSkin();

  std::shared_ptr<Texture> _upState;
  std::shared_ptr<Texture> _downState;
  std::shared_ptr<Sprite> _contents;
  std::shared_ptr<Image> _skin;
  std::shared_ptr<TextField> _label;
  bool _enabled = true;
  State _state = State::Up;
  double _scaleWhenDown = 0.9;
  double _alphaWhenDisabled = 0.5;
};

}  // namespace ossel
