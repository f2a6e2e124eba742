#pragma once

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/Sprite.h"

namespace ossel {

class TouchEvent;
class EnterFrameEvent;

enum class ScrollPolicy { Auto, On, Off };

// A view of width by height points onto a larger content, scrolled by dragging
// (with momentum and elastic edges, driven by the stage's frames) or from code.
// Content goes into content() (or through addContent); the view clips it.
//
// Events: "scrollStart" when a drag or an animated scroll begins, "scroll" at every
// change of the scroll position, "scrollComplete" when the scrolling has come to rest.
class ScrollContainer : public DisplayObjectContainer {
 public:
  static constexpr const char* SCROLL_START = "scrollStart";
  static constexpr const char* SCROLL = "scroll";
  static constexpr const char* SCROLL_COMPLETE = "scrollComplete";
  // Seconds of scrollToPosition's standard animation.
  static constexpr double DEFAULT_SCROLL_DURATION = 0.5;

  ScrollContainer();
  ~ScrollContainer() override;

  // --- content
  [[nodiscard]] const std::shared_ptr<Sprite>& content() const { return _content; }
  template <typename T>
  std::shared_ptr<T> addContent(std::shared_ptr<T> child) {
    _content->addChild(child);
    invalidate();
    return child;
  }

  // --- size: a set side is fixed; an unset one follows the content (and never scrolls)
  void setSize(double width, double height);
  void setWidth(double width) override;
  void setHeight(double height) override;
  [[nodiscard]] double viewWidth() const;
  [[nodiscard]] double viewHeight() const;
  // The content's extent: from its origin to its right and bottom edges.
  [[nodiscard]] double contentWidth() const;
  [[nodiscard]] double contentHeight() const;

  void setPadding(double top, double right, double bottom, double left);
  void setPadding(double all) { setPadding(all, all, all, all); }
  [[nodiscard]] double paddingTop() const { return _padding[0]; }
  [[nodiscard]] double paddingRight() const { return _padding[1]; }
  [[nodiscard]] double paddingBottom() const { return _padding[2]; }
  [[nodiscard]] double paddingLeft() const { return _padding[3]; }

  // --- scrolling
  // On: always draggable (with elastic edges when the content fits); Auto: only when
  // the content is larger than the view; Off: never.
  [[nodiscard]] ScrollPolicy verticalScrollPolicy() const { return _axes[1].policy; }
  void setVerticalScrollPolicy(ScrollPolicy policy);
  [[nodiscard]] ScrollPolicy horizontalScrollPolicy() const { return _axes[0].policy; }
  void setHorizontalScrollPolicy(ScrollPolicy policy);

  [[nodiscard]] double verticalScrollPosition() const { return _axes[1].position; }
  [[nodiscard]] double horizontalScrollPosition() const { return _axes[0].position; }
  [[nodiscard]] double maxVerticalScrollPosition() const;
  [[nodiscard]] double maxHorizontalScrollPosition() const;
  // Clamped to 0..max; sends "scroll" when it moves.
  void setVerticalScrollPosition(double position);
  void setHorizontalScrollPosition(double position);
  // Scrolls to the positions (clamped). A duration of 0 jumps at once (sending only
  // "scroll"); a negative one uses DEFAULT_SCROLL_DURATION. An animation eases out
  // and sends "scrollStart", "scroll" each frame and "scrollComplete".
  void scrollToPosition(double horizontal, double vertical, double duration = -1);
  // Ends a drag's momentum or an animation where it stands (clamped to the content).
  void stopScrolling();
  // A drag, its momentum or an animation is under way.
  [[nodiscard]] bool isScrolling() const { return _scrolling; }

  // How far beyond an edge a drag goes, as a share of the finger's movement.
  [[nodiscard]] double elasticity() const { return _elasticity; }
  void setElasticity(double elasticity) { _elasticity = elasticity; }
  [[nodiscard]] bool hasElasticEdges() const { return _elasticEdges; }
  void setHasElasticEdges(bool elastic) { _elasticEdges = elastic; }
  // Points a finger must move before the view starts to scroll.
  [[nodiscard]] double minimumDragDistance() const { return _minimumDragDistance; }
  void setMinimumDragDistance(double points) { _minimumDragDistance = points; }

  // A thin bar beside the content's right edge; moves with the scroll position and
  // shows while the content can scroll. Null removes it.
  void setVerticalScrollBar(std::shared_ptr<DisplayObject> thumb);

  // The content changed size: measure it again (and clamp the position when at rest).
  void invalidate();
  void validate();
  // While a hold lasts, size changes and validate() wait; the last hold's end
  // measures the content once, so a layout that sets the view's size several times
  // over a long content measures that content only once.
  class ValidationHold {
   public:
    explicit ValidationHold(ScrollContainer& list);
    ~ValidationHold();
    ValidationHold(const ValidationHold&) = delete;
    ValidationHold& operator=(const ValidationHold&) = delete;

   private:
    ScrollContainer& _list;
  };
  [[nodiscard]] ValidationHold holdValidation() { return ValidationHold(*this); }
  void readjustLayout() {
    invalidate();
    validate();
  }

  [[nodiscard]] Rectangle getBounds(const DisplayObject* targetSpace) const override;
  [[nodiscard]] DisplayObject* hitTest(const Point& localPoint) override;

 protected:
  // Whether the finger of the latest touch has dragged the view (until the next touch).
  [[nodiscard]] bool touchDragged() const { return _touchDragged; }

 private:
  struct Sample {
    double time;
    double position;
  };
  struct Axis {
    ScrollPolicy policy = ScrollPolicy::Auto;
    double position = 0;
    std::optional<double> explicitSize;
    // drag
    bool dragging = false;
    double touchStart = 0;
    double positionAtStart = 0;
    std::vector<Sample> samples;
    // momentum and animation
    double velocity = 0;
    bool tweening = false;
    double tweenFrom = 0;
    double tweenTo = 0;
  };

  [[nodiscard]] double maxPosition(int axis) const;
  // Both axes' greatest positions from one measurement of the content.
  [[nodiscard]] std::pair<double, double> maxPositions() const;
  [[nodiscard]] bool canScroll(int axis) const;
  void setPositions(double horizontal, double vertical);
  void applyPositions();
  void onTouch(TouchEvent& event);
  void onEnterFrame(double seconds);
  void beginScrolling();
  void release();
  void finishScrolling();
  void startTween(double horizontal, double vertical, double duration);
  void listenToFrames(bool listen);
  [[nodiscard]] double elasticPosition(int axis, double raw) const;

  std::shared_ptr<Sprite> _content;
  std::shared_ptr<DisplayObject> _scrollBar;
  Axis _axes[2];  // 0 horizontal, 1 vertical
  double _padding[4] = {0, 0, 0, 0};
  double _elasticity = 0.33;
  bool _elasticEdges = true;
  double _minimumDragDistance = 20;
  bool _scrolling = false;
  bool _throwing = false;
  bool _touchDragged = false;
  int _touchId = -1;
  double _tweenElapsed = 0;
  double _tweenDuration = 0;
  ListenerId _frameListener = 0;
  bool _invalid = false;
  int _validationHolds = 0;
  bool _validationDue = false;
};

}  // namespace ossel
