#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <set>

#include "platform/display/DisplayObjectContainer.h"

namespace ossel {

class Quad;
class TouchEvent;

// Where a callout opens from its origin: Up puts it above the origin with its arrow
// pointing down at it. Any picks the side with room, below first.
enum class CalloutDirection { Any, Up, Down, Left, Right };

// A bubble that shows a content object and points at an origin object. show() puts
// it on the origin's stage, over a modal overlay that keeps touches from what lies
// beneath; a tap outside the callout closes it. Closing sends Event::CLOSE.
class Callout : public DisplayObjectContainer {
 public:
  explicit Callout(std::shared_ptr<DisplayObject> content);
  ~Callout() override;

  // Null when the origin is not on a stage.
  static std::shared_ptr<Callout> show(std::shared_ptr<DisplayObject> content, const DisplayObject& origin,
                                       CalloutDirection direction = CalloutDirection::Any, bool isModal = true);

  [[nodiscard]] const std::shared_ptr<DisplayObject>& content() const { return _content; }
  [[nodiscard]] bool isOpen() const { return _open; }
  void close(bool dispose = false);

  // Which touches outside close it: by default the end of a tap that began while it was open.
  [[nodiscard]] bool closeOnTouchBeganOutside() const { return _closeOnBegan; }
  void setCloseOnTouchBeganOutside(bool close) { _closeOnBegan = close; }
  [[nodiscard]] bool closeOnTouchEndedOutside() const { return _closeOnEnded; }
  void setCloseOnTouchEndedOutside(bool close) { _closeOnEnded = close; }

  void setPadding(double padding);
  void setBackgroundColor(std::uint32_t rgb);
  // Opacity of the modal overlay's black (0 by default: the overlay only blocks touches).
  void setOverlayAlpha(double alpha);
  // For a content that is a framed card filling the body (padding 0): the callout draws
  // no body of its own, only its arrow, over the card's frame of this colour and
  // width, so that card and arrow make one bubble with one frame.
  void setFramedContent(std::uint32_t frameRgb, double frameWidth);

  // Places the callout next to the origin's stage bounds, inside the stage.
  void positionRelativeTo(const DisplayObject& origin, CalloutDirection direction);
  // The side the callout ended up on.
  [[nodiscard]] CalloutDirection direction() const { return _placed; }

  [[nodiscard]] Rectangle getBounds(const DisplayObject* targetSpace) const override;
  [[nodiscard]] DisplayObject* hitTest(const Point& localPoint) override;
  void render(const RenderContext& context) override;

 private:
  void open(DisplayObject& stage, bool isModal);
  void onStageTouch(TouchEvent& event);
  void layoutContent();
  // The arrow's three points, its base `inset` inside the body's edge.
  [[nodiscard]] std::array<Point, 3> arrowPoints(double inset) const;
  void renderArrowOverFrame(const RenderContext& context) const;
  [[nodiscard]] Rectangle body() const { return {0, 0, _bodyWidth, _bodyHeight}; }
  [[nodiscard]] Rectangle ownBounds() const;

  std::shared_ptr<DisplayObject> _content;
  std::shared_ptr<Quad> _overlay;
  std::weak_ptr<DisplayObject> _stage;
  ListenerId _stageListener = 0;
  std::set<int> _ignoredTouches;
  bool _open = false;
  bool _closeOnBegan = false;
  bool _closeOnEnded = true;
  double _padding = 24;
  double _arrowSize = 28;
  double _cornerRadius = 18;
  std::uint32_t _color = 0xffffff;
  std::uint32_t _frameColor = 0;
  double _frameWidth = 0;  // 0: the callout draws its own body
  double _overlayAlpha = 0;
  double _bodyWidth = 0;
  double _bodyHeight = 0;
  CalloutDirection _placed = CalloutDirection::Down;
  double _arrowOffset = 0;  // along the side the arrow sits on
};

}  // namespace ossel
