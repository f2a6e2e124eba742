/*
 * Checks keys, application lifecycle, timers, buttons and text layout without real input or real
 * time. Keys and touches are injected into the stage, and a manual clock moves the timers, so each
 * effect can be checked right after its cause. Keys reach the application-wide handlers first and
 * the stage's listeners after them, unless a handler stops them.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/display/AppLifecycle.h"
#include "platform/display/Button.h"
#include "platform/display/KeyboardEvent.h"
#include "platform/display/ManualFrameClock.h"
#include "platform/display/Stage.h"
#include "platform/display/TextField.h"
#include "platform/display/Timer.h"

namespace ossel {
namespace {

class KeysTimersTest : public ::testing::Test {
 protected:
  // The lifecycle object is one instance for the whole process and the tests' handlers capture
  // locals by reference, so it is reset before those handlers could outlive their test.
  void TearDown() override { AppLifecycle::instance().reset(); }
  std::shared_ptr<ManualFrameClock> clock = std::make_shared<ManualFrameClock>();
  std::shared_ptr<Stage> stage = std::make_shared<Stage>(1080, 1920, clock);
};

TEST_F(KeysTimersTest, BackKeyCanBePreventedAndStopped) {
  int stageHeard = 0;
  stage->addEventListener(Event::KEY_DOWN, [&](Event&) { ++stageHeard; });
  // The result tells whether a handler prevented the key's default action, not whether somebody
  // heard it: the stage's listener counts this key and the result is still false.
  EXPECT_FALSE(stage->injectKey(KeyboardEvent::BACK)) << "nobody handles it yet";
  EXPECT_EQ(stageHeard, 1);

  AppLifecycle::instance().onKeyDown.add([](KeyboardEvent& key) {
    if (!key.isBack()) return;
    key.preventDefault();
    key.stopImmediatePropagation();
  });
  EXPECT_TRUE(stage->injectKey(KeyboardEvent::BACK));
  EXPECT_EQ(stageHeard, 1) << "stopped before the stage";
  EXPECT_FALSE(stage->injectKey('A', "A"));
  EXPECT_EQ(stageHeard, 2);
}

TEST_F(KeysTimersTest, LifecycleFiresOnChangesOnly) {
  std::vector<std::string> log;
  auto& app = AppLifecycle::instance();
  app.onActivate.add([&] { log.push_back("activate"); });
  app.onDeactivate.add([&] { log.push_back("deactivate"); });
  app.onInvoke.add([&](const std::vector<std::string>& args) { log.push_back("invoke " + args.at(0)); });
  app.dispatchActivate();
  app.dispatchActivate();
  app.dispatchDeactivate();
  app.dispatchInvoke({"file"});
  int exitCode = -1;
  // The handler receives the exit code, which lets the test check it and carry on.
  app.setExitHandler([&](int code) { exitCode = code; });
  app.onExiting.add([&] { log.push_back("exiting"); });
  app.exit(3);
  EXPECT_EQ(log, (std::vector<std::string>{"activate", "deactivate", "invoke file", "exiting"}));
  EXPECT_EQ(exitCode, 3);
}

TEST_F(KeysTimersTest, TimersFollowTheManualClock) {
  // The timer's interval is in milliseconds while the clock advances in seconds, so two steps of
  // 0.05 make the first tick of 100.
  Timer repeating(100, 3, clock);
  int ticks = 0;
  int completes = 0;
  repeating.onTimer.add([&] { ++ticks; });
  repeating.onTimerComplete.add([&] { ++completes; });
  repeating.start();
  clock->advance(0.05);
  EXPECT_EQ(ticks, 0);
  clock->advance(0.05);
  EXPECT_EQ(ticks, 1);
  clock->advance(1.0);  // catches up but stops at the repeat count
  EXPECT_EQ(ticks, 3);
  EXPECT_EQ(completes, 1);
  EXPECT_FALSE(repeating.running());

  // A timer destroyed by its own callback.
  auto once = std::make_unique<Timer>(10, 1, clock);
  // The callback destroys the timer that is calling it, so the timer may not touch its own members
  // after the call returns, not even to count or to complete.
  once->onTimer.add([&] { once.reset(); });
  once->start();
  clock->advance(0.02);
  EXPECT_EQ(once, nullptr);
}

TEST_F(KeysTimersTest, ButtonTriggersOnlyWhenReleasedOnIt) {
  // At (100, 100) the 200 by 100 button covers x 100 to 300 and y 100 to 200: the touch at 150 is
  // on it, the one at 900 well off it.
  auto button = stage->addChild(std::make_shared<Button>(Texture::fromColor(200, 100, 0xff336699), "OK"));
  button->setPosition(100, 100);
  int triggered = 0;
  button->addEventListener(Event::TRIGGERED, [&](Event&) { ++triggered; });
  stage->injectTouch(0, TouchPhase::Began, 150, 150);
  EXPECT_EQ(button->state(), Button::State::Down);
  stage->injectTouch(0, TouchPhase::Ended, 150, 150);
  EXPECT_EQ(triggered, 1);
  stage->injectTouch(0, TouchPhase::Began, 150, 150);
  stage->injectTouch(0, TouchPhase::Moved, 900, 900);
  stage->injectTouch(0, TouchPhase::Ended, 900, 900);
  EXPECT_EQ(triggered, 1);
}

TEST_F(KeysTimersTest, TextFieldMeasuresAndWraps) {
  TextFormat format;
  format.size = 40;
  TextField field(300, 400, "word word word word word word", format);
  EXPECT_GT(field.numLines(), 1);
  EXPECT_LE(field.textWidth(), 300);
  const double wrappedHeight = field.textHeight();
  field.setWordWrap(false);
  EXPECT_EQ(field.numLines(), 1);
  EXPECT_GT(field.textWidth(), 300);
  EXPECT_LT(field.textHeight(), wrappedHeight);
  format.leading = 20;
  field.setWordWrap(true);
  // The new leading has only been set on the local format so far, so this height is still without
  // it.
  const double plainHeight = field.textHeight();
  field.setFormat(format);
  // Leading goes between lines and not after the last: three lines would grow by 2 * 20 = 40. The
  // tolerance of 1 allows for rounding in the measured heights.
  EXPECT_NEAR(field.textHeight(), plainHeight + 20 * (field.numLines() - 1), 1);
  field.setAutoSize(TextFieldAutoSize::Vertical);
  EXPECT_NEAR(field.height(), std::ceil(field.textHeight()), 1e-9);
  EXPECT_DOUBLE_EQ(field.width(), 300);
}

}  // namespace
}  // namespace ossel
