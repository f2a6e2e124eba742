#pragma once

#include <memory>
#include <string>
#include <vector>

#include "lib/QuorAnimator.h"
#include "mvc/view/Component.h"
#include "mvc/view/components/ModelSubscription.h"

namespace ossel {

class DisplayObject;
class Image;
class Quad;
class Sprite;
class TouchEvent;

// The logo animation of the first run, over the start scene: the three pieces of the
// word-mark fly in, the maker's logo rises from the bottom, two slogans appear and
// then take turns, and the eye mark flies from the centre of the rising wheel to its
// place above the word-mark. Until the animation has run (7.5 s) taps are ignored;
// the first tap after that makes the intro fly out (2 s), tells the start scene
// ("animationClear") and the intro then takes itself off the scene.
//
// Every piece keeps two records of target values: its show state (where it rests)
// and its hide state (where it leaves to). All timing runs on the animation clock,
// through named delayed calls that only the intro cancels.
class IntroAnimationComponent : public Component {
 public:
  static constexpr const char* ANIMATION_CLEAR = "animationClear";
  static constexpr const char* LAYOUT_NAME = "data_startscene2";
  static constexpr const char* LOGO_OSS = "logo_oss";
  static constexpr const char* LOGO_I = "logo_i";
  static constexpr const char* LOGO_E = "logo_e";
  static constexpr const char* EYE_MARK = "brivet_logo";
  static constexpr const char* MAKER_LOGO = "qv_logo";
  static constexpr const char* SLOGAN_1 = "slogan1";
  static constexpr const char* SLOGAN_2 = "slogan2";
  static constexpr const char* ADJUSTER_1 = "adjuster1";
  static constexpr const char* ADJUSTER_2 = "adjuster2";
  static constexpr const char* TOUCH_AREA_NAME = "introTouchArea";
  // The animation has run this long when taps start to count.
  static constexpr double ANIMATION_SECONDS = 7.5;
  // From the dismissing tap until the intro has left.
  static constexpr double FLY_OUT_SECONDS = 2.0;

  // The named calls of the animation and the batch of the fly-out.
  static constexpr const char* CALL_SHOW_I = "showI";
  static constexpr const char* CALL_SHOW_LOGO = "showLogo";
  static constexpr const char* CALL_SHOW_SLOGAN_1 = "showSlogan1";
  static constexpr const char* CALL_SLOGAN_ANIMATIONS = "showSloganAnimations";
  static constexpr const char* CALL_SLOGAN_1 = "slogan1";
  static constexpr const char* CALL_SLOGAN_2 = "slogan2";
  static constexpr const char* CALL_FLIP_ALPHA = "flipAlpha";
  static constexpr const char* CALL_MOVE_EYE = "moveEye";
  static constexpr const char* CALL_HIDE_WHEEL_EYE = "hideWheelEye";
  static constexpr const char* BATCH_REMOVE = "batchRemoveAnimations";

  explicit IntroAnimationComponent(std::shared_ptr<IModel> model);
  ~IntroAnimationComponent() override;

  // Listens to the model; builds the pieces in their start states and the touch area.
  void initialize() override;
  // Starts the animation; nothing while it runs.
  void onShow() override;
  // The fly-out; the dismissing tap runs it.
  void onHide() override;

  [[nodiscard]] bool hasAnimation() const { return _hasAnimation; }
  [[nodiscard]] bool isLeaving() const { return _leaving; }
  // A piece by its name; null once the intro has left (or before initialize()).
  [[nodiscard]] Image* piece(const std::string& name) const;
  [[nodiscard]] const std::shared_ptr<Quad>& touchArea() const { return _touchArea; }

 private:
  struct Piece {
    std::string name;
    std::shared_ptr<Image> image;
    double layoutX = 0;  // where the layout places it, before the word-mark's spacing
    QuorAnimator::Properties show;
    QuorAnimator::Properties hide;
  };

  void onModelAction(const std::string& action);
  void buildPieces();
  void placeFromLayout(Piece& piece) const;
  void spaceWordMark();
  void recordStates();
  void putInStartStates();
  Piece* find(const std::string& name);
  void tweenTo(Piece& piece, const QuorAnimator::Properties& values, double seconds,
               QuorAnimator::Completion onComplete = {});
  void schedule(const char* name, double delay, std::function<void()> step, bool batched = false);

  void flyInWordMark(Piece& piece, double overshootRatio);
  void showI();
  void showLogo();
  void showSlogan1();
  void startSloganCycle();
  void crossFadeSlogans(bool firstTime);
  void moveEye();
  void onAnimationDone();
  void bringEyeToFront();

  void onTouch(TouchEvent& event);
  void flyOutAgain();
  void leave();
  void cancelOwnCalls();
  void removePieceTweens();

  ModelSubscription _modelSubscription;
  std::shared_ptr<Sprite> _pieceContainer;
  std::shared_ptr<Quad> _touchArea;
  std::vector<Piece> _pieces;
  bool _started = false;
  bool _hasAnimation = false;
  bool _eyeInFlight = false;
  bool _leaving = false;
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace ossel
