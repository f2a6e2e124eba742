/*
 * Slides three buttons up from below the stage and lets them slide away again after a delay.
 * showUIButtons starts the upward move, the end of the camera's tween clears _moving and starts
 * the timer, and the timer calls hideUIButtons. _moving keeps a second slide from starting during
 * the first. The callbacks watch _alive through a weak pointer, because they can outlive the
 * object.
 */
#include "mvc/view/popups/PhotoSlideButtons.h"

#include "configurations/Config.h"
#include "lib/QuorAnimator.h"
#include "platform/display/Button.h"
#include "platform/display/Image.h"
#include "platform/display/Sprite.h"
#include "utils/MyResource.h"

namespace ossel {
namespace {

constexpr const char* EASE_OUT = "easeOut";
constexpr double EDGE_SHARE = 0.1;   // the outer buttons stand a tenth of a button from the edge
constexpr double TOP_SHARE = 1.1;    // a shown button's top lies 1.1 of its height above the bottom

}  // namespace

PhotoSlideButtons::PhotoSlideButtons(Sprite& layer) {
  _camera = makeButton(CAMERA_SKIN, "photoSlideCamera");
  _gallery = makeButton(GALLERY_SKIN, "photoSlideGallery");
  _exit = makeButton(EXIT_SKIN, "photoSlideExit");
  const double stageWidth = Config::appBounds.width;
  // makeButton has already scaled the buttons, so these widths are the ones on the stage. With a
  // stage of 1000 and buttons of 200 the left edges lie at 20, 400 and 780.
  _camera->setX(EDGE_SHARE * _camera->width());
  _gallery->setX((stageWidth - _gallery->width()) / 2);
  _exit->setX(stageWidth - (1 + EDGE_SHARE) * _exit->width());
  for (const auto& button : {_camera, _gallery, _exit}) {
    button->setY(hiddenTop(*button));
    button->setAlpha(0);
    button->setVisible(false);
    layer.addChild(button);
  }
}

// The timer's call and the tweens' completions check that the buttons still exist.
PhotoSlideButtons::~PhotoSlideButtons() = default;

std::shared_ptr<Button> PhotoSlideButtons::makeButton(const char* skin, const char* name) {
  auto button = std::make_shared<Button>(MyResource::getInstance().getImage(skin)->texture());
  button->setName(name);
  button->setScale(Config::scaleWidth);
  return button;
}

// With a stage 800 high and a button of 100, the shown top is 690, which leaves 10 below the
// button; the hidden top is 900, a full button height under the edge.
double PhotoSlideButtons::shownTop(const Button& button) {
  return Config::appBounds.height - TOP_SHARE * button.height();
}

double PhotoSlideButtons::hiddenTop(const Button& button) { return Config::appBounds.height + button.height(); }

bool PhotoSlideButtons::hasHideTimer() const { return QuorAnimator::hasDelayedCall(HIDE_TIMER); }

void PhotoSlideButtons::showUIButtons() {
  if (_moving) return;
  _moving = true;
  // An old timer is cancelled first, or it could hide the buttons soon after they come up.
  QuorAnimator::deleteDelayedCall(HIDE_TIMER);
  for (const auto& button : {_camera, _gallery, _exit}) button->setVisible(true);
  slide(true, SHOW_SECONDS);
}

void PhotoSlideButtons::hideUIButtons() {
  // A hide asked for during a slide is put off, not dropped: the timer asks again after
  // HIDE_DELAY.
  if (_moving) return startHideTimer();
  _moving = true;
  QuorAnimator::deleteDelayedCall(HIDE_TIMER);
  slide(false, HIDE_SECONDS);
}

// Puts the camera and gallery buttons in their hidden state at once, without a slide, and leaves
// the exit button as it is.
void PhotoSlideButtons::hideAddButtons() {
  for (const auto& button : {_camera, _gallery}) {
    QuorAnimator::removeTween(button.get());
    button->setVisible(false);
    button->setAlpha(0);
    button->setY(hiddenTop(*button));
  }
}

void PhotoSlideButtons::stop() {
  QuorAnimator::deleteDelayedCall(HIDE_TIMER);
  for (const auto& button : {_camera, _gallery, _exit}) {
    if (button) QuorAnimator::removeTween(button.get());
  }
  // Cleared by hand, so that the next show or hide is not turned away on account of a slide that
  // was halted.
  _moving = false;
}

// Every button slides; the camera's tween, which ends with the others, ends the move.
void PhotoSlideButtons::slide(bool up, double seconds) {
  const std::weak_ptr<bool> alive = _alive;
  for (const auto& button : {_camera, _gallery, _exit}) {
    // An earlier tween is removed first, so that two do not pull the same button's y and alpha in
    // different directions.
    QuorAnimator::removeTween(button.get());
    QuorAnimator::Completion done;
    if (button == _camera) {
      done = [this, alive, up](DisplayObject*) {
        // Tested before any member is touched, since this may no longer point to a living object.
        if (alive.expired()) return;
        _moving = false;
        // Only the upward move starts the timer; after the downward one nothing is left to hide.
        if (up) startHideTimer();
      };
    }
    QuorAnimator::justTween(button.get(), {{"y", up ? shownTop(*button) : hiddenTop(*button)}, {"alpha", up ? 1 : 0}},
                            seconds, EASE_OUT, std::move(done));
  }
}

void PhotoSlideButtons::startHideTimer() {
  const std::weak_ptr<bool> alive = _alive;
  // If a slide is running when the timer fires, hideUIButtons starts the timer again, so the hide
  // is retried until it can begin.
  QuorAnimator::delayedCall(HIDE_TIMER, [this, alive] {
    if (!alive.expired()) hideUIButtons();
  }, HIDE_DELAY);
}

}  // namespace ossel
