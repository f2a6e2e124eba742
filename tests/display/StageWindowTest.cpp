/*
 * Sends Qt events straight to a stage window and checks what the stage and the application make of
 * them. Mouse positions are scaled from window points to stage points before they become touches,
 * and the escape key becomes the back key. The window's size also sets the scale at which textures
 * are rasterised, first at a paint and later after a resize has settled.
 */
#include <memory>
#include <vector>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPaintEvent>
#include <QResizeEvent>
#include <QKeyEvent>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include "platform/display/AppLifecycle.h"
#include "platform/display/KeyboardEvent.h"
#include "platform/display/ManualFrameClock.h"
#include "platform/display/Quad.h"
#include "platform/display/Stage.h"
#include "platform/display/StageWindow.h"
#include "platform/display/TouchEvent.h"

namespace ossel {
namespace {

// A move reports no button as its cause, since none changed; the ones held down travel in the
// buttons argument. sendEvent delivers at once, so the effects can be checked when this returns.
void sendMouse(QWindow& window, QEvent::Type type, QPointF point, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QMouseEvent event(type, point, window.mapToGlobal(point), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                    buttons, modifiers);
  QGuiApplication::sendEvent(&window, &event);
}

// The window rasterises the textures for its density; a resize does it again only
// once the new size has stood for a moment, not at every step of the drag.
TEST(StageWindow, RasterisesForItsDensityAndAgainOnceAfterAResize) {
  auto stage = std::make_shared<Stage>(1080, 1920, std::make_shared<ManualFrameClock>());
  StageWindow window(stage, 540, 960);
  EXPECT_DOUBLE_EQ(window.stageTransform().m11(), 0.5);
  QPaintEvent paint(QRect(0, 0, 540, 960));
  QGuiApplication::sendEvent(&window, &paint);
  EXPECT_DOUBLE_EQ(window.rasterScale(), 0.5 * window.devicePixelRatio());

  window.resize(810, 1440);
  // Sent by hand so the window learns of the new size at this point, without waiting for the
  // platform to report it.
  QResizeEvent resized(QSize(810, 1440), QSize(540, 960));
  QGuiApplication::sendEvent(&window, &resized);
  EXPECT_DOUBLE_EQ(window.rasterScale(), 0.5 * window.devicePixelRatio()) << "not while the size may still change";
  // The settling delay runs in real time and needs Qt's events processed to end, so the loop turns
  // them over for at most two seconds.
  QElapsedTimer waited;
  waited.start();
  while (window.rasterScale() < 0.7 && waited.elapsed() < 2000) QCoreApplication::processEvents();
  // The new width of 810 over the stage's 1080 gives 0.75.
  EXPECT_DOUBLE_EQ(window.rasterScale(), 0.75 * window.devicePixelRatio());
}

TEST(StageWindow, ModifierDragAddsAMirroredFingerAndEscapeIsBack) {
  auto stage = std::make_shared<Stage>(1080, 1920, std::make_shared<ManualFrameClock>());
  auto surface = stage->addChild(std::make_shared<Quad>(1080, 1920));
  std::vector<std::vector<Touch>> events;
  surface->addEventListener(Event::TOUCH, [&](Event& e) { events.push_back(static_cast<TouchEvent&>(e).touches()); });
  StageWindow window(stage, 540, 960);  // half size: window points are two stage points

  sendMouse(window, QEvent::MouseButtonPress, {100, 100}, Qt::LeftButton, Qt::ShiftModifier);
  sendMouse(window, QEvent::MouseMove, {90, 95}, Qt::LeftButton, Qt::ShiftModifier);
  sendMouse(window, QEvent::MouseButtonRelease, {90, 95}, Qt::NoButton, Qt::ShiftModifier);

  // Three mouse events give three touch events, each carrying both fingers together, so a listener
  // never sees one finger of the pair without the other.
  ASSERT_EQ(events.size(), 3u);
  ASSERT_EQ(events[0].size(), 2u);
  EXPECT_DOUBLE_EQ(events[0][0].globalX, 200);
  // The second finger is mirrored through the stage's centre: the press at window (100, 100) is
  // (200, 200) on the stage, and its partner lies at (880, 1720).
  EXPECT_DOUBLE_EQ(events[0][1].globalX, 1080 - 200);
  EXPECT_DOUBLE_EQ(events[0][1].globalY, 1920 - 200);
  EXPECT_EQ(events[1][1].phase, TouchPhase::Moved);
  EXPECT_DOUBLE_EQ(events[1][1].globalX, 1080 - 180);
  EXPECT_EQ(events[2][0].phase, TouchPhase::Ended);
  EXPECT_EQ(events[2][1].phase, TouchPhase::Ended);
  // Both fingers must be released with the button; a mirrored one left behind would count as still
  // touching in later gestures.
  EXPECT_TRUE(stage->activeTouches().empty());

  int backs = 0;
  AppLifecycle::instance().onKeyDown.add([&](KeyboardEvent& key) {
    if (key.isBack()) {
      ++backs;
      key.preventDefault();
    }
  });
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QGuiApplication::sendEvent(&window, &escape);
  EXPECT_EQ(backs, 1);
  // The handler refers to a local counter, so it has to be dropped from the process-wide lifecycle
  // object before this test returns.
  AppLifecycle::instance().reset();
}

}  // namespace
}  // namespace ossel
