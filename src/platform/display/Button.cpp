/*
 * Builds a button from one inner sprite that holds the skin and, once text or a format is set, a
 * label above it. Touches drive a small state machine, and each state change ends in one layout
 * step that picks the texture, sizes the label and sets the scale, position and opacity of the
 * inner sprite. The button's own transform and alpha are left to its user. A press becomes a
 * trigger event if the button is still in the down state when the touch ends.
 */
#include "platform/display/Button.h"

#include "platform/display/Image.h"
#include "platform/display/Sprite.h"
#include "platform/display/TextField.h"
#include "platform/display/TouchEvent.h"

namespace ossel {

namespace {
// How far (points) a touch may stray outside the button before it lets go.
constexpr double kMaxDragDistance = 50;
}  // namespace

Button::Button(std::shared_ptr<Texture> upState, std::string text, std::shared_ptr<Texture> downState)
    : _upState(std::move(upState)), _downState(std::move(downState)) {
  _contents = std::make_shared<Sprite>();
  _skin = std::make_shared<Image>(_upState);
  _contents->addChild(_skin);
  // Skin and label share this sprite, so that the pressed look can scale and fade both without
  // touching the button's own properties.
  addChildAt(_contents, 0);
  if (!text.empty()) setText(text);
  // The cast relies on events of this type being TouchEvent objects; dispatching a plain Event
  // under the same type would break it.
  addEventListener(Event::TOUCH, [this](Event& event) { onTouch(static_cast<TouchEvent&>(event)); });
}

void Button::setUpState(std::shared_ptr<Texture> texture) {
  _upState = std::move(texture);
  layoutSkin();
}

void Button::setDownState(std::shared_ptr<Texture> texture) {
  _downState = std::move(texture);
  layoutSkin();
}

std::string Button::text() const { return _label ? _label->text() : std::string(); }

void Button::setText(const std::string& text) {
  if (!_label) {
    TextFormat format;
    format.horizontalAlign = TextAlign::Center;
    format.verticalAlign = VerticalAlign::Center;
    format.size = 36;
    // The 1 by 1 size is a placeholder, replaced by layoutSkin at the end of this method.
    _label = std::make_shared<TextField>(1, 1, "", format);
    _label->setTouchable(false);
    _contents->addChild(_label);
  }
  _label->setText(text);
  layoutSkin();
}

TextFormat Button::textFormat() const { return _label ? _label->format() : TextFormat{}; }

void Button::setTextFormat(const TextFormat& format) {
  // A format needs a label to hold it, so an empty one is created first.
  if (!_label) setText("");
  _label->setFormat(format);
}

void Button::setEnabled(bool enabled) {
  if (enabled == _enabled) return;
  _enabled = enabled;
  // Disabling during a press drops the down state, and onTouch then ignores the rest of that
  // touch, so no trigger follows.
  setState(enabled ? State::Up : State::Disabled);
}

void Button::setAlphaWhenDisabled(double alpha) {
  _alphaWhenDisabled = alpha;
  if (_state == State::Disabled) _contents->setAlpha(alpha);
}

// The area comes from the up texture in the button's own space, so it stays the same while the
// contents are shrunk.
DisplayObject* Button::hitTest(const Point& localPoint) {
  if (!visible() || !touchable()) return nullptr;
  // The whole skin is the button, whatever the label covers.
  const Rectangle area{0, 0, _upState ? _upState->width() : 0, _upState ? _upState->height() : 0};
  if (area.contains(localPoint)) return this;
  return DisplayObjectContainer::hitTest(localPoint) != nullptr ? this : nullptr;
}

void Button::onTouch(TouchEvent& event) {
  if (!_enabled) return;
  const Touch* touch = event.getTouch(*this);
  if (touch == nullptr) return;
  if (touch->phase == TouchPhase::Began && _state == State::Up) {
    setState(State::Down);
  } else if (touch->phase == TouchPhase::Moved) {
    // Bounds in root space, to match the global touch coordinates. With bounds from x = 100 to
    // 200, the touch counts as near for 50 < x < 250, and coming back into that range presses the
    // button again.
    const Rectangle area = getBounds(nullptr);
    const bool near = touch->globalX > area.x - kMaxDragDistance && touch->globalX < area.right() + kMaxDragDistance &&
                      touch->globalY > area.y - kMaxDragDistance && touch->globalY < area.bottom() + kMaxDragDistance;
    setState(near ? State::Down : State::Up);
  } else if (touch->phase == TouchPhase::Ended) {
    const bool wasDown = _state == State::Down;
    // The state is reset before the dispatch, so a listener that disables the button does not have
    // its change overwritten.
    setState(State::Up);
    if (wasDown) dispatchEventWith(Event::TRIGGERED, true);
  }
}

void Button::setState(State state) {
  _state = state;
  layoutSkin();
}

// Must run after a change of state, texture or label, since it derives the whole look from those
// fields.
void Button::layoutSkin() {
  const bool down = _state == State::Down;
  _skin->setTexture(down && _downState ? _downState : _upState);
  const double w = _upState ? _upState->width() : 0;
  const double h = _upState ? _upState->height() : 0;
  if (_label) {
    _label->setSize(w, h);
  }
  const double scale = down && !_downState ? _scaleWhenDown : 1.0;
  _contents->setScale(scale);
  // Scaling works from the top left corner, so half of the lost size is added back to keep the
  // centre fixed: a width of 100 at scale 0.9 moves right by 5.
  _contents->setPosition((1 - scale) * w / 2, (1 - scale) * h / 2);
  _contents->setAlpha(_state == State::Disabled ? _alphaWhenDisabled : 1.0);
}

}  // namespace ossel
