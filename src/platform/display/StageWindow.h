#pragma once

#include <functional>
#include <memory>

#include <QElapsedTimer>
#include <QPointF>
#include <QRasterWindow>
#include <QTimer>

#include "platform/display/Touch.h"

namespace ossel {

class Stage;

// A desktop window that shows a stage scaled to fit (letterboxed, aspect kept) and
// turns the mouse and keyboard into touches and keys. Textures are drawn rasterised
// for the window's density (device pixels per stage point), so a frame copies them
// 1:1 whatever the window size; after a resize they are rasterised again once, when
// the size has settled, and scaled in between. Input: the mouse is one finger,
// Shift or Ctrl while dragging adds a second finger mirrored around the stage
// centre (pinch and rotate), a double click counts two taps, Escape is the back
// key; focus changes are activate/deactivate and closing is exiting.
class StageWindow : public QRasterWindow {
 public:
  StageWindow(std::shared_ptr<Stage> stage, int width, int height);
  ~StageWindow() override;

  [[nodiscard]] const std::shared_ptr<Stage>& stage() const { return _stage; }
  // The stage-to-window transform for the current window size.
  [[nodiscard]] QTransform stageTransform() const;
  // A window point in stage coordinates.
  [[nodiscard]] QPointF toStage(const QPointF& windowPoint) const;
  // The density the stage's textures are rasterised for.
  [[nodiscard]] double rasterScale() const { return _rasterScale; }
  // Called after each frame the window has painted.
  void setPaintedHandler(std::function<void()> handler) { _painted = std::move(handler); }

  // One frame of the window: black, the stage letterboxed on it.
  static void paintStage(Stage& stage, QPainter& painter, const QSize& windowSize, double rasterScale);
  // The letterbox transform of a stage in a window of that size.
  static QTransform stageTransformFor(const Stage& stage, const QSize& windowSize);
  // Milliseconds a size must stand before the textures are rasterised for it.
  static constexpr int RESIZE_SETTLE_MS = 150;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  bool event(QEvent* event) override;

 private:
  [[nodiscard]] bool isDoubleClick(const QPointF& stagePoint) const;
  void sendMouse(TouchPhase phase, const QPointF& stagePoint, Qt::KeyboardModifiers modifiers);
  [[nodiscard]] double windowDensity() const;
  void settleRasterScale();

  std::shared_ptr<Stage> _stage;
  double _rasterScale = 0;  // 0 until the first frame
  std::function<void()> _painted;
  QTimer _resizeSettle;
  bool _pressed = false;
  bool _mirrored = false;
  // The last release of the mouse finger, to count a double click as two taps.
  QElapsedTimer _sinceRelease;
  QPointF _lastReleasePoint;
  int _lastTapCount = 0;
};

}  // namespace ossel
