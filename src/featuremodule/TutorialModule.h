#pragma once

#include <any>
#include <cstdint>
#include <memory>
#include <string>

#include "mvc/model/IModel.h"

namespace ossel {

class TrayComponent;

class DisplayObjectContainer;
class Event;
class Image;
class Quad;
class Sprite;

// Shows the one-time tutorials on the tutorial layer, the top-most layer of the
// application. From a "showTutorial" request until its overlay has faded out it holds
// the touch gate (OsselConfig::hasTriggeredTutorial) and hasModuleShowed, which makes
// the root ignore the back key. The overlay dims the screen, shows the tutorial's
// picture and takes every touch; the first tap after the picture has sprung open
// marks the tutorial as seen and fades the overlay out.
class TutorialModule {
 public:
  static constexpr double FADE_SECONDS = 0.25;
  static constexpr double TOOLTIP_SECONDS = 0.8;
  static constexpr double DIM_ALPHA = 0.6;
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

 private:
  void onModelAction(const std::string& action, const std::any& data);
  void showTutorial(const std::any& data);
  void showTooltip(const std::string& texture);
  void onCatcherTouch(Event& event);
  void dismiss();
  // Stores the tutorial as seen and moves the model's tutorial state on.
  void markSeen(std::int32_t id);
  [[nodiscard]] static bool hasPicture(const std::string& texture);
  void armTimeOut();
  void setAllKeys();
  void applyTutorialState(std::int32_t id);
  void setGates(bool closed);

  std::shared_ptr<IModel> _model;
  std::shared_ptr<DisplayObjectContainer> _container;
  double _stageWidth;
  double _stageHeight;
  std::shared_ptr<Quad> _dim;
  std::shared_ptr<Sprite> _spotlightGroup;
  std::shared_ptr<Sprite> _tooltipGroup;
  std::shared_ptr<Quad> _catcher;
  std::shared_ptr<Image> _tooltip;
  ModelSignal::Connection _subscription = 0;
  bool _hasTutorialProcess = false;
  bool _hasModuleShowed = false;
  bool _canClick = false;
  int _state = -1;
  int _requestSerial = 0;
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
  // The tray that asked for the tray tutorial; focused for naming once it is seen.
  std::weak_ptr<TrayComponent> _trayComponent;
};

}  // namespace ossel
