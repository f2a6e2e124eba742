/*
 * Paints a stage into a Qt raster window and feeds the window's input back to it. Frames go
 * through one letterbox transform and pointer positions through its inverse, so a click lands on
 * what is drawn under it. Mouse events pass through sendMouse, which may add a second touch, and
 * reach the stage in one call. The raster scale is kept apart from the transform: the first paint
 * sets it, and later resizes change it only once a timer runs out.
 */
#include "platform/display/StageWindow.h"

#include <algorithm>
#include <cmath>

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleHints>

#include "platform/display/AppLifecycle.h"
#include "platform/display/KeyboardEvent.h"
#include "platform/display/RasterPrefetch.h"
#include "platform/display/Stage.h"

namespace ossel {

namespace {

constexpr int kMouseFinger = 0;
constexpr int kMirroredFinger = 1;

bool wantsSecondFinger(Qt::KeyboardModifiers modifiers) {
  return modifiers.testFlag(Qt::ShiftModifier) || modifiers.testFlag(Qt::ControlModifier);
}

}  // namespace

StageWindow::StageWindow(std::shared_ptr<Stage> stage, int width, int height) : _stage(std::move(stage)) {
  resize(width, height);
  setTitle(QStringLiteral("Ossel"));
  // update() marks the window dirty; requestUpdate() alone would paint nothing.
  _stage->setRedrawRequestHandler([this] { update(); });
  // resizeEvent restarts this timer at each new size, so dragging the window edge settles once,
  // after the last change.
  _resizeSettle.setSingleShot(true);
  _resizeSettle.setInterval(RESIZE_SETTLE_MS);
  QObject::connect(&_resizeSettle, &QTimer::timeout, [this] { settleRasterScale(); });
  // Pictures drawn ahead are drawn for this window.
  RasterPrefetch::instance().setDisplayDensity(windowDensity());
}

StageWindow::~StageWindow() {
  // The handler captures this window, and the shared stage can outlive it.
  _stage->setRedrawRequestHandler(nullptr);
  RasterPrefetch::instance().setDisplayDensity(0);
}

QTransform StageWindow::stageTransformFor(const Stage& stage, const QSize& windowSize) {
  // The smaller ratio wins, so the whole stage fits. A 1080 by 1920 stage in a 540 by 1200 window
  // gets min(0.5, 0.625) = 0.5 and starts 120 below the top, (1200 - 960) / 2.
  const double scale = std::min(windowSize.width() / stage.stageWidth(), windowSize.height() / stage.stageHeight());
  // Whole pixels for the letterbox, so that 1:1 textures land on the pixel grid.
  const double offsetX = std::floor((windowSize.width() - stage.stageWidth() * scale) / 2);
  const double offsetY = std::floor((windowSize.height() - stage.stageHeight() * scale) / 2);
  return QTransform(scale, 0, 0, scale, offsetX, offsetY);
}

QTransform StageWindow::stageTransform() const { return stageTransformFor(*_stage, size()); }

double StageWindow::windowDensity() const { return stageTransform().m11() * devicePixelRatio(); }

void StageWindow::settleRasterScale() {
  const double density = windowDensity();
  // A resize that only changes the letterbox bars ends at the same density and needs no new
  // rasterising.
  if (std::abs(density - _rasterScale) < 1e-6) return;
  _rasterScale = density;
  RasterPrefetch::instance().setDisplayDensity(density);
  update();
}

void StageWindow::paintStage(Stage& stage, QPainter& painter, const QSize& windowSize, double rasterScale) {
  painter.fillRect(QRect(QPoint(0, 0), windowSize), Qt::black);
  stage.drawTo(painter, stageTransformFor(stage, windowSize), rasterScale);
}

QPointF StageWindow::toStage(const QPointF& windowPoint) const {
  return stageTransform().inverted().map(windowPoint);
}

void StageWindow::paintEvent(QPaintEvent*) {
  if (_rasterScale <= 0) _rasterScale = windowDensity();
  QPainter painter(this);
  paintStage(*_stage, painter, size(), _rasterScale);
  painter.end();
  if (_painted) _painted();
}

void StageWindow::resizeEvent(QResizeEvent*) {
  _stage->markDirty();
  // Until the size settles, the textures of the last density are scaled.
  if (_rasterScale > 0) _resizeSettle.start();
  update();
}

// Turns one mouse event into one or two touches. The second is the first mirrored through the
// stage centre: on a 1080 by 1920 stage, 300, 400 gives 780, 1520.
void StageWindow::sendMouse(TouchPhase phase, const QPointF& stagePoint, Qt::KeyboardModifiers modifiers) {
  const bool shift = modifiers.testFlag(Qt::ShiftModifier);
  const bool ctrl = modifiers.testFlag(Qt::ControlModifier);
  std::vector<TouchInput> inputs{TouchInput{kMouseFinger, phase, stagePoint.x(), stagePoint.y(), 0}};
  // A forced count lets the system's double-click limits overrule the stage's own tap interval and
  // distance.
  if (phase == TouchPhase::Began && isDoubleClick(stagePoint)) inputs.front().tapCount = _lastTapCount + 1;
  const double mirroredX = _stage->stageWidth() - stagePoint.x();
  const double mirroredY = _stage->stageHeight() - stagePoint.y();
  // The second finger lives only while the mouse finger is down. Pressing Shift or Ctrl in
  // mid-drag starts it at the next move; letting go of the key ends it at the next move or
  // release.
  const bool want = phase != TouchPhase::Hover && phase != TouchPhase::Ended && wantsSecondFinger(modifiers);
  if (want && !_mirrored) {
    inputs.push_back({kMirroredFinger, TouchPhase::Began, mirroredX, mirroredY, 0});
    _mirrored = true;
  } else if (_mirrored && (!want || phase == TouchPhase::Ended)) {
    inputs.push_back({kMirroredFinger, TouchPhase::Ended, mirroredX, mirroredY, 0});
    _mirrored = false;
  } else if (_mirrored) {
    inputs.push_back({kMirroredFinger, phase, mirroredX, mirroredY, 0});
  }
  _stage->injectTouches(inputs, shift, ctrl);
}

void StageWindow::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  _pressed = true;
  sendMouse(TouchPhase::Began, toStage(event->position()), event->modifiers());
  // Reads back the count the stage settled on, so a further double click continues it: 1, 2, then
  // 3.
  for (const Touch& touch : _stage->activeTouches())
    if (touch.id == kMouseFinger) _lastTapCount = touch.tapCount;
}

bool StageWindow::isDoubleClick(const QPointF& stagePoint) const {
  if (!_sinceRelease.isValid()) return false;
  const auto* hints = QGuiApplication::styleHints();
  const double distance = std::hypot(stagePoint.x() - _lastReleasePoint.x(), stagePoint.y() - _lastReleasePoint.y());
  // Qt's limit is in window units, so the distance is converted from stage points: 8 points at
  // scale 0.5 are 4.
  const double windowDistance = distance * stageTransform().m11();
  return _sinceRelease.elapsed() <= hints->mouseDoubleClickInterval() &&
         windowDistance <= hints->mouseDoubleClickDistance();
}

void StageWindow::mouseDoubleClickEvent(QMouseEvent* event) {
  // Qt sends the second press before this event; mousePressEvent counted it.
  event->accept();
}

void StageWindow::mouseMoveEvent(QMouseEvent* event) {
  sendMouse(_pressed ? TouchPhase::Moved : TouchPhase::Hover, toStage(event->position()), event->modifiers());
}

void StageWindow::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !_pressed) return;
  _pressed = false;
  const QPointF point = toStage(event->position());
  sendMouse(TouchPhase::Ended, point, event->modifiers());
  _lastReleasePoint = point;
  _sinceRelease.start();
}

void StageWindow::keyPressEvent(QKeyEvent* event) {
  const bool back = event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back;
  const int code = back ? KeyboardEvent::BACK : event->key();
  const bool prevented =
      _stage->injectKey(code, event->text().toStdString(), event->modifiers().testFlag(Qt::ShiftModifier),
                        event->modifiers().testFlag(Qt::ControlModifier), event->modifiers().testFlag(Qt::AltModifier));
  // An unhandled back key sends the application to the background, as on a phone.
  if (back && !prevented) showMinimized();
}

void StageWindow::keyReleaseEvent(QKeyEvent* event) {
  // The same mapping as on press, so both halves of a key stroke carry one code.
  const bool back = event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back;
  _stage->injectKeyUp(back ? KeyboardEvent::BACK : event->key());
}

void StageWindow::focusInEvent(QFocusEvent*) { AppLifecycle::instance().dispatchActivate(); }
void StageWindow::focusOutEvent(QFocusEvent*) { AppLifecycle::instance().dispatchDeactivate(); }

bool StageWindow::event(QEvent* event) {
  // Sent before the base class handles the close event.
  if (event->type() == QEvent::Close) AppLifecycle::instance().dispatchExiting();
  return QRasterWindow::event(event);
}

}  // namespace ossel
