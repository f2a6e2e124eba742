/*
 * Drives a chain of tweens and named delayed calls over a fixed set of pictures. initialize()
 * places the pieces from the layout, records a show and a hide state for each and moves them to
 * their start states; onShow() then schedules the steps, which tween towards the show states. The
 * eye's landing ends the animation and lets a tap start onHide(), which tweens towards the hide
 * states and ends in leave(). Steps and completions refer to elements of _pieces, so that vector
 * must not grow after buildPieces() and is emptied only once the tweens are removed.
 */
#include "mvc/view/components/IntroAnimationComponent.h"

#include <utility>

#include "configurations/Config.h"
#include "configurations/LayoutEntry.h"
#include "configurations/ModelEvents.h"
#include "configurations/OsselConfig.h"
#include "manager/SettingsManager.h"
#include "mvc/model/IModel.h"
#include "platform/display/AssetManager.h"
#include "platform/display/Image.h"
#include "platform/display/Quad.h"
#include "platform/display/Sprite.h"
#include "platform/display/TouchEvent.h"
#include "utils/MyResource.h"

namespace ossel {
namespace {

using Properties = QuorAnimator::Properties;

constexpr const char* EASING = "easeOut";

// Bottom to top: the word-mark, the eye mark, the maker's logo, the slogans.
constexpr const char* PIECE_ORDER[] = {
    IntroAnimationComponent::LOGO_OSS, IntroAnimationComponent::LOGO_I,     IntroAnimationComponent::LOGO_E,
    IntroAnimationComponent::EYE_MARK, IntroAnimationComponent::MAKER_LOGO, IntroAnimationComponent::SLOGAN_1,
    IntroAnimationComponent::SLOGAN_2};

// The word-mark pieces fly in past their place by a tenth of their width, then settle.
constexpr double OVERSHOOT = 0.1;
// With SETTLE_SECONDS, the outer word-mark pieces come to rest after 0.85 + 1.8 = 2.65 s.
constexpr double OVERSHOOT_SECONDS = 0.85;
constexpr double SETTLE_SECONDS = 1.8;
constexpr double SHOW_I_AT = 1.6;
constexpr double SHOW_I_SECONDS = 0.6;
constexpr double SHOW_LOGO_AT = 1.9;
constexpr double LOGO_RISE_SECONDS = 1.2;
constexpr double LOGO_SETTLE_SECONDS = 2.5;
constexpr double SLOGANS_AT = 3.7;
constexpr double SLOGAN_POP_SECONDS = 0.6;
// Added to the resting scale, not multiplied: a slogan resting at scale 0.5 pops to 0.9 in height
// and 0.55 in width.
constexpr double SLOGAN_POP_SCALE_Y = 0.4;
constexpr double SLOGAN_POP_SCALE_X = 0.05;
constexpr double SLOGAN_SETTLE_SECONDS = 0.5;
constexpr double CYCLE_FIRST_DELAY = 0.1;
constexpr double CYCLE_FIRST_SECONDS = 1.2;
constexpr double CYCLE_PAUSE = 1.0;
constexpr double CROSS_FADE_SECONDS = 0.6;
// Counted from the end of a fade, so the slogans change places every 0.6 + 2.0 = 2.6 s.
constexpr double FLIP_DELAY = 2.0;
// The eye lands at 5.5 + 2.0 = 7.5 s, the header's ANIMATION_SECONDS. Taps wait for the landing
// itself, not for that constant, so a change here must be carried over there by hand.
constexpr double MOVE_EYE_AT = 5.5;
constexpr double MOVE_EYE_SECONDS = 2.0;
// The fly-out: the maker's logo first, the slogans, then the word-mark and the eye.
constexpr double LEAVE_SECONDS = 0.9;
constexpr double LEAVE_SLOGANS_AT = 0.1;
// The word-mark leaves last and its end starts the second push: 0.2 + 0.9 + 0.9 = 2.0 s, the
// header's FLY_OUT_SECONDS.
constexpr double LEAVE_WORD_MARK_AT = 0.2;

// A name the record lacks gives the fallback, so a missing position reads as 0 without any error.
double valueOf(const Properties& values, const std::string& name, double fallback = 0) {
  for (const auto& [property, value] : values) {
    if (property == name) return value;
  }
  return fallback;
}

// Overwrites in place to keep each name once in a record; with a duplicate, valueOf() would read
// the first entry while applyValues() would leave the last one in force.
void setValue(Properties& values, const std::string& name, double value) {
  for (auto& [property, stored] : values) {
    if (property == name) {
      stored = value;
      return;
    }
  }
  values.emplace_back(name, value);
}

// Sets just the five properties tested here; another name in a record is passed over silently.
void applyValues(DisplayObject& target, const Properties& values) {
  for (const auto& [property, value] : values) {
    if (property == "x") target.setX(value);
    if (property == "y") target.setY(value);
    if (property == "alpha") target.setAlpha(value);
    if (property == "scaleX") target.setScaleX(value);
    if (property == "scaleY") target.setScaleY(value);
  }
}

// The positions a record holds, with another alpha.
Properties placeWithAlpha(const Properties& values, double alpha) {
  // The scale is left out on purpose of the result: a cross-fade built from it moves and fades a
  // slogan but does not touch its size.
  return {{"x", valueOf(values, "x")}, {"y", valueOf(values, "y")}, {"alpha", alpha}};
}

// The value stays with the asset store. Null when there is no store, so callers test it before
// reading.
const Value* layoutFile() {
  const auto store = MyResource::assetStore();
  return store ? store->getObject(IntroAnimationComponent::LAYOUT_NAME) : nullptr;
}

// A missing layout, entry or numeric "distance" gives 0, which puts the two neighbours' centres on
// the same spot.
double adjusterDistance(const Value* layout, const char* name) {
  if (layout == nullptr || !layout->contains(name)) return 0;
  const Value& entry = (*layout)[name];
  return entry.contains("distance") && entry["distance"].is_number() ? entry["distance"].get<double>() : 0;
}

}  // namespace

IntroAnimationComponent::IntroAnimationComponent(std::shared_ptr<IModel> model) : Component(std::move(model)) {}

// Tween completions hold a bare this, so the tweens go before the members do. Delayed calls are
// deleted by name, not by owner; an intro that never started therefore leaves those names alone.
IntroAnimationComponent::~IntroAnimationComponent() {
  *_alive = false;
  removePieceTweens();
  if (_started) cancelOwnCalls();
}

void IntroAnimationComponent::initialize() {
  // Subscribed before the pieces exist, and still subscribed after leave() has emptied them, so
  // the handler has to cope with a missing eye piece.
  _modelSubscription.listen(model(), [this](const std::string& action, const std::string&, const std::any&) {
    onModelAction(action);
  });
  _pieceContainer = addChild(std::make_shared<Sprite>());
  _pieceContainer->setName("introPieces");
  buildPieces();
  // Added after the piece container and thus above it, covering the whole stage: a tap anywhere
  // counts, not just one on a picture.
  _touchArea = addChild(std::make_shared<Quad>(Config::appBounds.width, Config::appBounds.height, 0x000000));
  _touchArea->setName(TOUCH_AREA_NAME);
  _touchArea->setAlpha(0);
  _touchArea->addEventListener(Event::TOUCH, [this](Event& event) {
    if (auto* touches = event.as<TouchEvent>()) onTouch(*touches);
  });
}

// ---------------------------------------------------------------- the pieces

void IntroAnimationComponent::buildPieces() {
  // Room for the full set up front; pointers and references to pieces are handed out later and
  // rely on the elements staying where they are.
  _pieces.reserve(std::size(PIECE_ORDER));
  for (const char* name : PIECE_ORDER) {
    Piece piece{name, MyResource::getInstance().getImage(name)};
    piece.image->setName(name);
    piece.image->setTouchable(false);
    // From here on x and y mean the picture's centre. The off-stage positions and the word-mark's
    // spacing are reckoned that way.
    piece.image->alignPivotToCenter();
    piece.image->setScale(Config::scaleWidth);
    placeFromLayout(piece);
    _pieceContainer->addChild(piece.image);
    _pieces.push_back(std::move(piece));
  }
  // The order matters: spacing needs the scaled widths, the records read the spaced positions, and
  // the start states then move the pictures away from them.
  spaceWordMark();
  recordStates();
  putInStartStates();
}

void IntroAnimationComponent::placeFromLayout(Piece& piece) const {
  const Value* layout = layoutFile();
  LayoutEntry entry;
  if (layout != nullptr && layout->contains(piece.name)) entry = LayoutEntry::fromValue((*layout)[piece.name]);
  const double stageWidth = Config::appBounds.width;
  const double stageHeight = Config::appBounds.height;
  // Offsets are shares of the stage measured from its centre: on a stage 1000 wide, distx 0.25
  // gives 500 + 250 = 750.
  piece.layoutX = stageWidth / 2 + entry.distx * stageWidth;
  piece.image->setPosition(piece.layoutX, stageHeight / 2 + entry.disty * stageHeight);
}

// The middle piece keeps its distance from the first, and the last from the middle,
// in proportion to the widths as drawn; the eye mark stands over the middle piece.
void IntroAnimationComponent::spaceWordMark() {
  const Value* layout = layoutFile();
  Image& first = *find(LOGO_OSS)->image;
  Image& middle = *find(LOGO_I)->image;
  Image& last = *find(LOGO_E)->image;
  // Centres are set apart by a share of both widths together. With widths 200 and 40, a distance
  // of 0.5 gives 120, where the edges just touch; more leaves a gap. The last piece builds on the
  // middle one's new x, so the middle must be placed first.
  middle.setX(first.x() + adjusterDistance(layout, ADJUSTER_1) * (first.width() + middle.width()));
  last.setX(middle.x() + adjusterDistance(layout, ADJUSTER_2) * (middle.width() + last.width()));
  find(EYE_MARK)->image->setX(middle.x());
}

void IntroAnimationComponent::recordStates() {
  const double stageWidth = Config::appBounds.width;
  const double stageHeight = Config::appBounds.height;
  for (Piece& piece : _pieces) {
    const Image& image = *piece.image;
    piece.show = {{"x", image.x()}, {"y", image.y()}, {"alpha", 1}};
    // The hide state takes the x from before the spacing, which differs from the show x for the
    // pieces spaceWordMark() has moved.
    piece.hide = {{"x", piece.layoutX}, {"y", image.y()}, {"alpha", 1}};
    const double width = image.width();
    const double height = image.height();
    if (piece.name == LOGO_OSS) {
      // Centre one full width left of the stage: a piece 200 wide gets x = -200 and its right edge
      // lies at -100.
      setValue(piece.hide, "x", -width);
    } else if (piece.name == LOGO_I) {
      // Right for the entrance, where the piece rises from below; onHide() replaces this y before
      // the piece leaves.
      setValue(piece.hide, "y", image.y() + height);
      setValue(piece.hide, "alpha", 0);
    } else if (piece.name == LOGO_E) {
      setValue(piece.hide, "x", stageWidth + 2 * width);
    } else if (piece.name == EYE_MARK) {
      // Replaces the whole record: the eye both starts from and returns to the wheel's centre,
      // transparent.
      piece.hide = {{"x", OsselConfig::centerPtRoulette.x}, {"y", OsselConfig::centerPtRoulette.y}, {"alpha", 0}};
    } else if (piece.name == MAKER_LOGO) {
      setValue(piece.hide, "y", stageHeight - height);
      setValue(piece.hide, "alpha", 0);
    } else if (piece.name == SLOGAN_1) {
      // The pop changes this slogan's scale, so its show state must hold the resting scale for the
      // settling tween to restore.
      setValue(piece.show, "scaleX", image.scaleX());
      setValue(piece.show, "scaleY", image.scaleY());
      setValue(piece.hide, "alpha", 0);
    } else if (piece.name == SLOGAN_2) {
      // Transparent in both states; crossFadeSlogans() supplies the alpha that makes this slogan
      // visible.
      setValue(piece.show, "alpha", 0);
      setValue(piece.hide, "alpha", 0);
    }
  }
}

// Each piece starts where it leaves to; only the middle piece starts under its spaced
// place (it rises into it) and leaves from its layout place.
void IntroAnimationComponent::putInStartStates() {
  for (Piece& piece : _pieces) {
    applyValues(*piece.image, piece.hide);
    if (piece.name == LOGO_I) piece.image->setX(valueOf(piece.show, "x"));
  }
}

// The pointer is good until leave() clears the pieces. Callers that dereference it unchecked rely
// on buildPieces() having made the full set.
IntroAnimationComponent::Piece* IntroAnimationComponent::find(const std::string& name) {
  for (Piece& piece : _pieces) {
    if (piece.name == name) return &piece;
  }
  return nullptr;
}

Image* IntroAnimationComponent::piece(const std::string& name) const {
  for (const Piece& piece : _pieces) {
    if (piece.name == name) return piece.image.get();
  }
  return nullptr;
}

void IntroAnimationComponent::tweenTo(Piece& piece, const Properties& values, double seconds,
                                      QuorAnimator::Completion onComplete) {
  QuorAnimator::justTween(piece.image.get(), values, seconds, EASING, std::move(onComplete));
}

// The step runs only while the intro lives: the call keeps a weak reference to the _alive flag, so
// one that fires after the destructor does nothing instead of using a dead this.
void IntroAnimationComponent::schedule(const char* name, double delay, std::function<void()> step, bool batched) {
  QuorAnimator::delayedCall(
      name,
      [alive = std::weak_ptr<bool>(_alive), step = std::move(step)] {
        if (const auto flag = alive.lock(); flag && *flag) step();
      },
      delay, batched);
}

// ---------------------------------------------------------------- the animation

void IntroAnimationComponent::onShow() {
  Component::onShow();
  // Empty pieces mean initialize() has not run or the intro has already left; the find() calls
  // below would then give null.
  if (_hasAnimation || _leaving || _pieces.empty()) return;
  _started = true;
  _hasAnimation = true;
  flyInWordMark(*find(LOGO_OSS), OVERSHOOT);
  flyInWordMark(*find(LOGO_E), -OVERSHOOT);
  schedule(CALL_SHOW_I, SHOW_I_AT, [this] { showI(); });
  schedule(CALL_SHOW_LOGO, SHOW_LOGO_AT, [this] { showLogo(); });
  schedule(CALL_SHOW_SLOGAN_1, SLOGANS_AT, [this] { showSlogan1(); });
  schedule(CALL_SLOGAN_ANIMATIONS, SLOGANS_AT, [this] { startSloganCycle(); });
  schedule(CALL_MOVE_EYE, MOVE_EYE_AT, [this] { moveEye(); });
}

// The sign of the ratio follows the direction of flight. Coming from the left, a piece 200 wide
// that rests at x 300 runs on to 320 and settles back; the one from the right uses a negative
// ratio.
void IntroAnimationComponent::flyInWordMark(Piece& piece, double overshootRatio) {
  const double pastPlace = valueOf(piece.show, "x") + overshootRatio * piece.image->width();
  tweenTo(piece, {{"x", pastPlace}}, OVERSHOOT_SECONDS, [this, &piece](DisplayObject*) {
    tweenTo(piece, piece.show, SETTLE_SECONDS);
  });
}

void IntroAnimationComponent::showI() {
  Piece& middle = *find(LOGO_I);
  tweenTo(middle, middle.show, SHOW_I_SECONDS);
}

void IntroAnimationComponent::showLogo() {
  Piece& logo = *find(MAKER_LOGO);
  const double height = logo.image->height();
  logo.image->setY(Config::appBounds.height - height);
  // Rises half its height too far, then sinks back: resting at y 600 with height 80, it goes to
  // 560 first.
  const Properties risen{{"y", valueOf(logo.show, "y") - height / 2}, {"alpha", 1}};
  tweenTo(logo, risen, LOGO_RISE_SECONDS, [this, &logo](DisplayObject*) {
    tweenTo(logo, logo.show, LOGO_SETTLE_SECONDS);
  });
}

// The first slogan pops up from a flat line, stretched a little, then settles.
void IntroAnimationComponent::showSlogan1() {
  Piece& slogan = *find(SLOGAN_1);
  Image& image = *slogan.image;
  // Read before the vertical scale becomes 0, since the height as drawn would then be 0 too. With
  // height 40 and rest y 500, the slogan starts at 520, pops to 480 and settles at 500.
  const double height = image.height();
  image.setAlpha(0);
  image.setY(image.y() + height / 2);
  image.setScaleY(0);
  const Properties popped{{"y", valueOf(slogan.show, "y") - height / 2},
                          {"scaleY", valueOf(slogan.show, "scaleY") + SLOGAN_POP_SCALE_Y},
                          {"scaleX", valueOf(slogan.show, "scaleX") + SLOGAN_POP_SCALE_X},
                          {"alpha", 1}};
  tweenTo(slogan, popped, SLOGAN_POP_SECONDS, [this, &slogan](DisplayObject*) {
    tweenTo(slogan, slogan.show, SLOGAN_SETTLE_SECONDS);
  });
}

// Counted from the start of the animation, the first cross-fade begins at about 3.7 + 0.1 + 1.2 +
// 1.0 = 6.0 s, while the eye is still flying.
void IntroAnimationComponent::startSloganCycle() {
  schedule(CALL_SLOGAN_1, CYCLE_FIRST_DELAY, [this] {
    Piece& slogan = *find(SLOGAN_1);
    tweenTo(slogan, slogan.show, CYCLE_FIRST_SECONDS, [this](DisplayObject*) {
      schedule(CALL_SLOGAN_2, CYCLE_PAUSE, [this] { crossFadeSlogans(true); });
    });
  });
}

// The first cross-fade hands over to the second slogan; every later one swaps them.
// Each end of the second slogan's fade schedules the next swap, until the intro leaves.
void IntroAnimationComponent::crossFadeSlogans(bool firstTime) {
  Piece& first = *find(SLOGAN_1);
  Piece& second = *find(SLOGAN_2);
  // Anything not fully transparent counts as shown and fades out. After the first fade the alphas
  // are 0 and 1, so the next call aims for 1 and 0.
  const auto swapped = [](const Image& image) { return image.alpha() == 0 ? 1.0 : 0.0; };
  const double firstAlpha = firstTime ? 0 : swapped(*first.image);
  const double secondAlpha = firstTime ? 1 : swapped(*second.image);
  tweenTo(first, placeWithAlpha(first.show, firstAlpha), CROSS_FADE_SECONDS);
  tweenTo(second, placeWithAlpha(second.show, secondAlpha), CROSS_FADE_SECONDS, [this](DisplayObject*) {
    // onHide() can cancel a waiting swap but not one that a fade still running would schedule at
    // its end; this test stops that one.
    if (!_leaving) schedule(CALL_FLIP_ALPHA, FLIP_DELAY, [this] { crossFadeSlogans(false); });
  });
}

void IntroAnimationComponent::moveEye() {
  // Set before the broadcast, so that a listener answering at once with EYE_IN_ROULETTE_INPLACE
  // finds the eye already in flight.
  _eyeInFlight = true;
  if (model()) model()->broadcastAction(ModelEvents::EYE_READY_ANIMATION, "");
  Piece& eye = *find(EYE_MARK);
  tweenTo(eye, eye.show, MOVE_EYE_SECONDS, [this](DisplayObject*) { onAnimationDone(); });
}

void IntroAnimationComponent::onAnimationDone() {
  // Cleared before the broadcast: a pending call from bringEyeToFront() then does not ask for the
  // wheel's eye to be hidden again after it was told to show.
  _eyeInFlight = false;
  if (model()) model()->broadcastAction(ModelEvents::EYE_SHOW_ONRURARUD, "");
  _hasAnimation = false;
  // Stored at the very end, so an intro destroyed before the eye lands leaves the setting as it
  // was.
  SettingsManager::getInstance().saveProperty(SettingsManager::KEY_AS_FIRST_MENU_RUN, false);
}

void IntroAnimationComponent::onModelAction(const std::string& action) {
  if (action == ModelEvents::EYE_IN_ROULETTE_INPLACE) bringEyeToFront();
}

void IntroAnimationComponent::bringEyeToFront() {
  const Piece* eye = find(EYE_MARK);
  if (eye == nullptr) return;
  // The hide state left the eye transparent; it becomes visible at once here instead of fading in
  // along its flight.
  eye->image->setAlpha(1);
  _pieceContainer->addChild(eye->image);  // on top of the other pieces
  // The wheel settles in the moment the eye sets off and shows its own eye once it has
  // told us; at the next step it is asked again to keep it hidden while ours flies.
  if (_eyeInFlight) {
    schedule(CALL_HIDE_WHEEL_EYE, 0, [this] {
      // Tested again because the eye may have landed, or the flight flag changed, between
      // scheduling and this step.
      if (_eyeInFlight && model()) model()->broadcastAction(ModelEvents::EYE_READY_ANIMATION, "");
    });
  }
}

// ---------------------------------------------------------------- leaving

void IntroAnimationComponent::onTouch(TouchEvent& event) {
  // A cleared _hasAnimation alone is not enough, as it is also false before onShow(); _started
  // tells the two apart.
  if (!_started || _hasAnimation || _leaving || !_touchArea) return;
  if (event.getTouch(*_touchArea, TouchPhase::Began) == nullptr) return;
  // Runs before the event goes out, so a listener for ANIMATION_CLEAR already finds isLeaving()
  // true.
  onHide();
  // The dispatch holds the area while its listeners run.
  _touchArea->removeEventListeners(Event::TOUCH);
  _touchArea->removeFromParent();
  _touchArea.reset();
  dispatchEventWith(ANIMATION_CLEAR);
}

void IntroAnimationComponent::onHide() {
  if (_leaving || _pieces.empty()) return;
  _leaving = true;
  // Steps still waiting would tween pieces back towards their show states while they fly out.
  for (const char* name :
       {CALL_MOVE_EYE, CALL_SLOGAN_ANIMATIONS, CALL_SLOGAN_1, CALL_SLOGAN_2, CALL_FLIP_ALPHA, CALL_SHOW_I, CALL_SHOW_LOGO}) {
    QuorAnimator::deleteDelayedCall(name);
  }
  Piece& middle = *find(LOGO_I);
  // The middle piece leaves over the top, not down to where it came from: with its centre at minus
  // its height, its lower edge is half a height above the stage.
  setValue(middle.hide, "y", -middle.image->height());
  const auto leaveNow = [this](const char* name, QuorAnimator::Completion onComplete = {}) {
    Piece& piece = *find(name);
    tweenTo(piece, piece.hide, LEAVE_SECONDS, std::move(onComplete));
  };
  // The three steps share one batch name, so leave() and the destructor can drop them with a
  // single call.
  schedule(BATCH_REMOVE, 0, [leaveNow] { leaveNow(MAKER_LOGO); }, true);
  schedule(BATCH_REMOVE, LEAVE_SLOGANS_AT, [leaveNow] {
    leaveNow(SLOGAN_1);
    leaveNow(SLOGAN_2);
  }, true);
  schedule(BATCH_REMOVE, LEAVE_WORD_MARK_AT, [this, leaveNow] {
    // One piece's end starts the second push for the whole set; hanging it on more pieces would
    // run flyOutAgain() several times.
    leaveNow(LOGO_OSS, [this](DisplayObject*) { flyOutAgain(); });
    leaveNow(LOGO_I);
    leaveNow(LOGO_E);
    leaveNow(EYE_MARK);
  }, true);
}

// A second push on the way out; the eye mark, back at the wheel, leaves upwards unseen.
void IntroAnimationComponent::flyOutAgain() {
  for (Piece& piece : _pieces) {
    if (piece.name == EYE_MARK) {
      tweenTo(piece, {{"y", -piece.image->height()}}, LEAVE_SECONDS);
    } else if (piece.name == MAKER_LOGO) {
      // The maker's logo is already at its hide state, so this tween mostly serves as the 0.9 s
      // timer that ends the intro. Exactly one piece may carry leave(), since it clears the
      // vector.
      tweenTo(piece, piece.hide, LEAVE_SECONDS, [this](DisplayObject*) { leave(); });
    } else {
      tweenTo(piece, piece.hide, LEAVE_SECONDS);
    }
  }
}

void IntroAnimationComponent::leave() {
  // Must come before the pieces are cleared: the completions hold references into the vector.
  removePieceTweens();
  QuorAnimator::deleteBatchedDelayedCalls(BATCH_REMOVE);
  for (Piece& piece : _pieces) piece.image->removeFromParent(true);
  _pieces.clear();
  QuorAnimator::removeTween(this);
  // Already taken off by someone else; the destructor then cancels the calls that remain.
  if (parent() == nullptr) return;
  // Only the intro's own calls: other components' calls (a search's "searchFail", a
  // tray's tutorial, a dialog's steps) run on.
  cancelOwnCalls();
  // The parent may hold the last reference; without this one, removeFromParent() could destroy the
  // intro while its own method is running.
  const auto keepAlive = shared_from_this();
  removeFromParent();
}

// Must name every call that schedule() is given in this class; a new CALL_ name left out here
// would outlast the intro in the animator's queue.
void IntroAnimationComponent::cancelOwnCalls() {
  for (const char* name : {CALL_SHOW_I, CALL_SHOW_LOGO, CALL_SHOW_SLOGAN_1, CALL_SLOGAN_ANIMATIONS, CALL_SLOGAN_1,
                           CALL_SLOGAN_2, CALL_FLIP_ALPHA, CALL_MOVE_EYE, CALL_HIDE_WHEEL_EYE}) {
    QuorAnimator::deleteDelayedCall(name);
  }
  QuorAnimator::deleteBatchedDelayedCalls(BATCH_REMOVE);
}

void IntroAnimationComponent::removePieceTweens() {
  for (const Piece& piece : _pieces) QuorAnimator::removeTween(piece.image.get());
}

}  // namespace ossel
