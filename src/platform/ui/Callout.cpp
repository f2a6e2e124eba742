/*
 * Shows content in a bubble whose arrow points at an origin object, and closes it on touches
 * outside. show() creates the callout, open() puts it on the stage and listens there, and
 * positionRelativeTo() measures the content, picks a side and sets _placed and _arrowOffset. Those
 * two and the body size from layoutContent() drive bounds, hit testing and drawing alike. Stage
 * touches reach onStageTouch(), which may call close() to undo what open() set up.
 */
#include "platform/ui/Callout.h"

#include <algorithm>

#include <QPainter>
#include <QPainterPath>

#include "platform/display/Quad.h"
#include "platform/display/RenderContext.h"
#include "platform/display/Stage.h"
#include "platform/display/TouchEvent.h"

namespace ossel {
namespace {
constexpr double kStageMargin = 12;
}  // namespace

Callout::Callout(std::shared_ptr<DisplayObject> content) : _content(std::move(content)) {
  setName("callout");
  if (_content) addChild(_content);
  layoutContent();
}

// The stage listener holds a bare `this`, so it must go before the callout does. After close()
// _stage is empty and nothing is left to remove.
Callout::~Callout() {
  if (auto stage = _stage.lock()) stage->removeEventListener(Event::TOUCH, _stageListener);
}

std::shared_ptr<Callout> Callout::show(std::shared_ptr<DisplayObject> content, const DisplayObject& origin,
                                       CalloutDirection direction, bool isModal) {
  Stage* stage = origin.stage();
  if (stage == nullptr) return nullptr;
  auto callout = std::make_shared<Callout>(std::move(content));
  callout->open(*stage, isModal);
  callout->positionRelativeTo(origin, direction);
  return callout;
}

void Callout::open(DisplayObject& stageObject, bool isModal) {
  auto* stage = dynamic_cast<Stage*>(&stageObject);
  if (stage == nullptr || _open) return;
  _open = true;
  if (isModal) {
    _overlay = std::make_shared<Quad>(stage->stageWidth(), stage->stageHeight(), 0x000000);
    _overlay->setName("calloutOverlay");
    _overlay->setAlpha(_overlayAlpha);
    stage->addChild(_overlay);
  }
  // Added after the overlay so that it lies above it. shared_from_this() needs a callout already
  // owned by a shared_ptr, which is why this cannot happen in the constructor.
  stage->addChild(std::static_pointer_cast<Callout>(shared_from_this()));
  // The fingers already down (the one that opened the callout) do not close it.
  for (const Touch& touch : stage->activeTouches()) _ignoredTouches.insert(touch.id);
  _stage = stage->weak_from_this();
  _stageListener = stage->addEventListener(Event::TOUCH, [this](Event& event) {
    if (auto* touch = event.as<TouchEvent>()) onStageTouch(*touch);
  });
}

void Callout::close(bool dispose) {
  if (!_open) return;
  // removeFromParent() may drop the last outside reference; this one keeps the object alive for
  // the event and dispose() below.
  const auto keepAlive = shared_from_this();
  // Cleared before anything is sent, so a CLOSE listener that calls close() again returns at once.
  _open = false;
  if (auto stage = _stage.lock()) stage->removeEventListener(Event::TOUCH, _stageListener);
  _stage.reset();
  _stageListener = 0;
  if (_overlay) _overlay->removeFromParent(true);
  _overlay.reset();
  removeFromParent();
  dispatchEventWith(Event::CLOSE);
  if (dispose) this->dispose();
}

void Callout::onStageTouch(TouchEvent& event) {
  for (const Touch& touch : event.touches()) {
    if (_ignoredTouches.count(touch.id) != 0) {
      // Forgetting the id when the touch ends lets a later touch with the same id count. If touch
      // 3 opened the callout, its end is skipped here, but the next touch 3 can close it.
      if (touch.phase == TouchPhase::Ended) _ignoredTouches.erase(touch.id);
      continue;
    }
    const auto target = touch.targetObject();
    // The target is the one the touch began on, so a drag from inside to outside does not close
    // the callout. A target that no longer exists counts as outside.
    const bool outside = !target || !contains(target.get());
    if (!outside) continue;
    if ((touch.phase == TouchPhase::Began && _closeOnBegan) || (touch.phase == TouchPhase::Ended && _closeOnEnded)) {
      close();
      // close() may have released the last reference to this callout, so no member may be used
      // after it.
      return;
    }
  }
}

// Only the body and content are laid out again; position and arrow offset stay as the last
// positionRelativeTo() left them.
void Callout::setPadding(double padding) {
  _padding = std::max(0.0, padding);
  layoutContent();
}

void Callout::setBackgroundColor(std::uint32_t rgb) {
  _color = rgb;
  setRequiresRedraw();
}

void Callout::setFramedContent(std::uint32_t frameRgb, double frameWidth) {
  _frameColor = frameRgb;
  _frameWidth = std::max(0.0, frameWidth);
  setRequiresRedraw();
}

void Callout::setOverlayAlpha(double alpha) {
  _overlayAlpha = alpha;
  if (_overlay) _overlay->setAlpha(alpha);
}

void Callout::layoutContent() {
  if (!_content) {
    _bodyWidth = _bodyHeight = 2 * _padding;
    return;
  }
  const Rectangle box = _content->bounds();
  // Moves the content by the distance between its bounds' corner and the padding, whatever its
  // pivot. With padding 24, x 10 and bounds starting at 5, x becomes 29 and the bounds start at
  // 24.
  _content->setPosition(_content->x() + _padding - box.x, _content->y() + _padding - box.y);
  _bodyWidth = box.width + 2 * _padding;
  _bodyHeight = box.height + 2 * _padding;
  setRequiresRedraw();
}

void Callout::positionRelativeTo(const DisplayObject& origin, CalloutDirection direction) {
  const Stage* stage = origin.stage();
  if (stage == nullptr) return;
  layoutContent();
  // These bounds are in stage coordinates and the result goes straight to setPosition(), so the
  // callout has to be a direct child of the stage, as open() makes it.
  const Rectangle target = origin.getBounds(nullptr);
  const double stageW = stage->stageWidth();
  const double stageH = stage->stageHeight();
  const double centerX = target.x + target.width / 2;
  const double centerY = target.y + target.height / 2;
  const double needH = _bodyHeight + _arrowSize + kStageMargin;
  const double needW = _bodyWidth + _arrowSize + kStageMargin;
  // A body 148 high needs 148 + 28 + 12 = 188. On a stage 600 high, an origin from 400 to 450
  // leaves 150 below and 400 above, so the callout goes Up. When no side has room, the larger of
  // below and above wins.
  if (direction == CalloutDirection::Any) {
    const double below = stageH - target.bottom();
    const double above = target.top();
    const double right = stageW - target.right();
    const double left = target.left();
    if (below >= needH) direction = CalloutDirection::Down;
    else if (above >= needH) direction = CalloutDirection::Up;
    else if (right >= needW) direction = CalloutDirection::Right;
    else if (left >= needW) direction = CalloutDirection::Left;
    else direction = below >= above ? CalloutDirection::Down : CalloutDirection::Up;
  }
  _placed = direction;
  const double arrowRoom = _cornerRadius + _arrowSize;
  double x = 0;
  double y = 0;
  if (direction == CalloutDirection::Up || direction == CalloutDirection::Down) {
    // The inner max keeps the upper limit from falling under the lower one, which std::clamp does
    // not allow; a body too wide for the stage starts at the margin.
    x = std::clamp(centerX - _bodyWidth / 2, kStageMargin, std::max(kStageMargin, stageW - _bodyWidth - kStageMargin));
    // This axis is not clamped, so the arrow's tip always meets the origin's edge.
    y = direction == CalloutDirection::Up ? target.top() - _arrowSize - _bodyHeight : target.bottom() + _arrowSize;
    // Makes up for the clamped x while keeping the arrow's base off the rounded corners. With
    // stage width 800, body width 300 and centre 100, x goes from -50 to 12 and the offset is 88,
    // within 46 to 254.
    _arrowOffset = std::clamp(centerX - x, arrowRoom, std::max(arrowRoom, _bodyWidth - arrowRoom));
  } else {
    y = std::clamp(centerY - _bodyHeight / 2, kStageMargin, std::max(kStageMargin, stageH - _bodyHeight - kStageMargin));
    x = direction == CalloutDirection::Left ? target.left() - _arrowSize - _bodyWidth : target.right() + _arrowSize;
    _arrowOffset = std::clamp(centerY - y, arrowRoom, std::max(arrowRoom, _bodyHeight - arrowRoom));
  }
  // With the pivot at zero, the position is the body's top-left corner, which the sums above
  // assume.
  setPivot(0, 0);
  setPosition(x, y);
  setRequiresRedraw();
}

Rectangle Callout::ownBounds() const {
  Rectangle box = body();
  switch (_placed) {
    case CalloutDirection::Up:
      return {box.x, box.y, box.width, box.height + _arrowSize};
    case CalloutDirection::Down:
      return {box.x, box.y - _arrowSize, box.width, box.height + _arrowSize};
    case CalloutDirection::Left:
      return {box.x, box.y, box.width + _arrowSize, box.height};
    default:
      // Only Right gets here: _placed starts as Down, and positionRelativeTo() replaces Any before
      // storing it.
      return {box.x - _arrowSize, box.y, box.width + _arrowSize, box.height};
  }
}

// Covers the body and arrow, not the children. All four corners are transformed because a rotation
// can make any of them the outermost.
Rectangle Callout::getBounds(const DisplayObject* targetSpace) const {
  const Rectangle own = ownBounds();
  const Matrix matrix = getTransformationMatrix(targetSpace);
  const Point corners[4] = {matrix.transformPoint({own.left(), own.top()}), matrix.transformPoint({own.right(), own.top()}),
                            matrix.transformPoint({own.left(), own.bottom()}),
                            matrix.transformPoint({own.right(), own.bottom()})};
  Rectangle result{corners[0].x, corners[0].y, 0, 0};
  for (const Point& p : corners) result = result.united({p.x, p.y, 0, 0});
  return result;
}

DisplayObject* Callout::hitTest(const Point& localPoint) {
  if (!visible() || !touchable()) return nullptr;
  if (DisplayObject* hit = DisplayObjectContainer::hitTest(localPoint)) return hit;
  // Padding and the space beside the arrow count as the callout, so a touch there is not taken as
  // outside.
  return ownBounds().contains(localPoint) ? this : nullptr;
}

// Points run base, tip, base. For Up with body height 148, offset 88 and inset 1 they are (60,
// 147), (88, 176) and (116, 147).
std::array<Point, 3> Callout::arrowPoints(double inset) const {
  const double a = _arrowSize;
  const double o = _arrowOffset;
  switch (_placed) {
    case CalloutDirection::Up:
      return {Point{o - a, _bodyHeight - inset}, Point{o, _bodyHeight + a}, Point{o + a, _bodyHeight - inset}};
    case CalloutDirection::Down:
      return {Point{o - a, inset}, Point{o, -a}, Point{o + a, inset}};
    case CalloutDirection::Left:
      return {Point{_bodyWidth - inset, o - a}, Point{_bodyWidth + a, o}, Point{_bodyWidth - inset, o + a}};
    default:
      return {Point{inset, o - a}, Point{-a, o}, Point{inset, o + a}};
  }
}

void Callout::render(const RenderContext& context) {
  if (_frameWidth > 0) {
    // The framed card is drawn first, because the arrow has to cover part of its frame; without a
    // frame the body goes beneath the children instead.
    DisplayObjectContainer::render(context);
    renderArrowOverFrame(context);
    return;
  }
  QPainter& painter = *context.painter;
  painter.save();
  painter.setTransform(context.transform);
  painter.setOpacity(context.alpha);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  path.addRoundedRect(QRectF(0, 0, _bodyWidth, _bodyHeight), _cornerRadius, _cornerRadius);
  QPolygonF arrow;
  // The inset of 1 makes the arrow overlap the body, so the union is one outline with no line
  // across the arrow's base.
  for (const Point& point : arrowPoints(1)) arrow << QPointF(point.x, point.y);
  QPainterPath arrowPath;
  arrowPath.addPolygon(arrow);
  arrowPath.closeSubpath();
  path = path.united(arrowPath);
  painter.setPen(QPen(QColor(0, 0, 0, 60), 2));
  painter.setBrush(QColor::fromRgb(_color & 0xffffff));
  painter.drawPath(path);
  painter.restore();
  DisplayObjectContainer::render(context);
}

// The arrow's fill covers the card's frame between its two sides, which continue the
// frame out to the tip.
void Callout::renderArrowOverFrame(const RenderContext& context) const {
  QPainter& painter = *context.painter;
  painter.save();
  painter.setTransform(context.transform);
  painter.setOpacity(context.alpha);
  painter.setRenderHint(QPainter::Antialiasing);
  // The fill reaches in by the whole frame width to hide the frame between the arrow's sides,
  // while the edge lines below stop at half of it, on the frame's middle. For width 4 these are 4
  // and 2.
  const auto fill = arrowPoints(_frameWidth);
  QPolygonF area;
  for (const Point& point : fill) area << QPointF(point.x, point.y);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor::fromRgb(_color & 0xffffff));
  painter.drawPolygon(area);
  const auto edge = arrowPoints(_frameWidth / 2);
  QPen pen(QColor::fromRgb(_frameColor & 0xffffff), _frameWidth);
  // The miter join keeps the tip pointed, and flat caps end the lines exactly at their base
  // points.
  pen.setJoinStyle(Qt::MiterJoin);
  pen.setCapStyle(Qt::FlatCap);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  painter.drawPolyline(QPolygonF{QPointF(edge[0].x, edge[0].y), QPointF(edge[1].x, edge[1].y), QPointF(edge[2].x, edge[2].y)});
  painter.restore();
}

}  // namespace ossel
