#pragma once

#include <any>
#include <cstdint>
#include <memory>
#include <string>

#include "mvc/model/IModel.h"
#include "platform/Point.h"
#include "platform/Value.h"

namespace ossel {

class DisplayObjectContainer;
class Event;
class Image;
class Quad;
class Sprite;
class Texture;
class TrayComponent;
struct TutorialRequest;

// Shows the one-time tutorials on the tutorial layer, the top-most layer of the
// application. A "showTutorial" request takes a snapshot of the stage and has the
// worker cut the spotlight out of it (getImageShot); the answer is laid over the
// screen (a softened, darkened still with the lit area left clear), the tutorial's
// picture springs up, and the first tap after that marks the tutorial as seen and
// fades the overlay out.
//
// From the request until the overlay has faded out the module holds the touch gate
// (OsselConfig::hasTriggeredTutorial) and hasModuleShowed, which makes the root
// ignore the back key. Whatever stops a tutorial from showing (a request it cannot
// serve, a worker that does not run, a null answer, no answer in time) opens both
// gates at once, so the screen is never left deaf.
class TutorialModule {
 public:
  static constexpr double FADE_SECONDS = 0.25;
  static constexpr double TOOLTIP_SECONDS = 0.8;
  static constexpr double SPOTLIGHT_SECONDS = 0.5;
  static constexpr double DIM_ALPHA = 0.6;
  static constexpr double BLACK_LAYER_ALPHA = 0.2;
  static constexpr double SHOT_BLUR = 3;
  static constexpr double GLOW_BLUR = 5;
  static constexpr double GLOW_STRENGTH = 4;
  static constexpr double SLICE_HEIGHT_FACTOR = 0.65;
  // A tooltip pushed down from the top keeps this share of the stage height above it.
  static constexpr double TOP_MARGIN_SHARE = 80.0 / 1920.0;
  // A tutorial whose picture has not opened this long after its request is given up.
  static constexpr double PREPARE_TIMEOUT_SECONDS = 5;
  static constexpr const char* TIME_OUT_CALL = "tutorialTimeOut";

  TutorialModule(std::shared_ptr<IModel> model, std::shared_ptr<DisplayObjectContainer> container);
  ~TutorialModule();
  TutorialModule(const TutorialModule&) = delete;
  TutorialModule& operator=(const TutorialModule&) = delete;

  // On the first start ("asFirstTutorial" true) stores it false and sets every
  // tutorial key (0 while tutorials are on, 1 while they are off); then builds the
  // overlay's layers.
  void initialize();
  // The tutorial layer becomes visible at alpha 0 and fades in.
  void onShow();
  // The tutorial layer fades out, is hidden, and both gates open again.
  void onHide();
  [[nodiscard]] bool hasModuleShowed() const { return _hasModuleShowed; }
  // The id of the current tutorial, -1 before the first.
  [[nodiscard]] int state() const { return _state; }
  // The dismissing tap is accepted.
  [[nodiscard]] bool canClick() const { return _canClick; }
  // A tutorial has been accepted and has not yet faded out.
  [[nodiscard]] bool hasTutorialProcess() const { return _hasTutorialProcess; }

  // The blur and the glow, made in the background after the answer, are in place.
  [[nodiscard]] bool isSoftened() const { return _softenedPictures == 2; }
  // The parts of the overlay (null until the first answer made them).
  [[nodiscard]] const std::shared_ptr<Image>& screenshotImage() const { return _screenshot; }
  [[nodiscard]] const std::shared_ptr<Image>& blackLayerImage() const { return _blackLayer; }
  [[nodiscard]] const std::shared_ptr<Image>& tooltip() const { return _tooltip; }

  // The getImageShot request for a tutorial: the stage size, the request with its
  // settings key as `source`, the wheel centre (the stage's middle height for the
  // delete and quick-help tutorials) and the slice sizes that shape the triangle.
  static Value imageShotPayload(const TutorialRequest& request, const std::string& key, int stageWidth,
                                int stageHeight);
  // Where the centre of a tooltip of width x height (as drawn) goes for the answer's
  // anchor, kept on the stage.
  static Point tooltipCentre(std::int32_t id, const Point& anchor, double width, double height, double stageWidth,
                             double stageHeight);

 private:
  void onModelAction(const std::string& action, const std::any& data);
  void showTutorial(const std::any& data);
  void resetAllTutorials();
  // Sends the snapshot to the worker; false when it cannot be sent.
  bool requestCutOut(const TutorialRequest& request, const std::string& key);
  void onCutOut(int serial, const Value& values);
  bool showCutOut(const Value& values);
  void soften(const Texture& shot, const Texture& black);
  // A new picture for a spotlight image; the previous one is freed. A new tutorial's
  // picture also stops the image's running fade.
  void setSpotlightPicture(std::shared_ptr<Image>& image, std::shared_ptr<Texture> texture, bool restart = true);
  void releaseSpotlight();
  void showTooltip(const Value& data);
  void onCatcherTouch(Event& event);
  void dismiss();
  static void focusTrayAfterHelp(const std::weak_ptr<TrayComponent>& waiting);
  // Nothing is shown and the screen is given back at once; the key stays as it is.
  void giveUp();
  // Stores the tutorial as seen and moves the model's tutorial state on.
  void markSeen(std::int32_t id);
  [[nodiscard]] static bool hasPicture(const std::string& texture);
  [[nodiscard]] static bool isSeen(const std::string& key);
  void armTimeOut();
  void setAllKeys();
  void applyTutorialState(std::int32_t id);
  void setGates(bool closed);

  std::shared_ptr<IModel> _model;
  std::shared_ptr<DisplayObjectContainer> _container;
  int _stageWidth;
  int _stageHeight;
  std::shared_ptr<Quad> _dim;
  std::shared_ptr<Sprite> _spotlightGroup;
  std::shared_ptr<Image> _screenshot;
  std::shared_ptr<Image> _blackLayer;
  std::shared_ptr<Sprite> _tooltipGroup;
  std::shared_ptr<Quad> _catcher;
  std::shared_ptr<Image> _tooltip;
  std::weak_ptr<TrayComponent> _trayComponent;
  // The tray of a dismissed tray help, focused when the fade-out ends.
  std::weak_ptr<TrayComponent> _trayToFocus;
  ModelSignal::Connection _subscription = 0;
  bool _hasTutorialProcess = false;
  bool _hasModuleShowed = false;
  bool _canClick = false;
  int _state = -1;
  int _softenedPictures = 0;
  // Tells the answer of the current request from a late one of an abandoned request.
  int _requestSerial = 0;
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace ossel
