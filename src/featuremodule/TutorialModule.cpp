#include "featuremodule/TutorialModule.h"

#include <array>

#include "configurations/Config.h"
#include "configurations/ModelEvents.h"
#include "configurations/OsselConfig.h"
#include "featuremodule/TutorialRequest.h"
#include "lib/QuorAnimator.h"
#include "manager/SettingsManager.h"
#include "mvc/view/components/TrayComponent.h"
#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/Image.h"
#include "platform/display/Quad.h"
#include "platform/display/Sprite.h"
#include "platform/display/TouchEvent.h"
#include "platform/display/AssetManager.h"
#include "utils/MyResource.h"

namespace ossel {

namespace {

// A new tray that waited for the tray tutorial opens its name field once it is seen.
void focusWaitingTray(std::int32_t id, const std::weak_ptr<TrayComponent>& waiting) {
  if (id != OsselConfig::TUTORIAL_ID_EDITTAB) return;
  if (const auto tray = waiting.lock(); tray && !tray->isSaved()) tray->autoFocus();
}

// The add-tutorials whose four keys together move the model's state on to 5.
constexpr std::array<const char*, 4> ADD_TUTORIAL_KEYS = {
    "newTabTutorial", "newJotTutorial", "newSnippetTutorial", "newPixieTutorialStorage"};

bool isAddTutorial(std::int32_t id) {
  return id == OsselConfig::TUTORIAL_ID_ADDTAB || id == OsselConfig::TUTORIAL_ID_ADDNUGGET ||
         id == OsselConfig::TUTORIAL_ID_ADDSNIPPET || id == OsselConfig::TUTORIAL_ID_ADDPIXIE_STORAGE ||
         id == OsselConfig::TUTORIAL_ID_ADDPIXIE_CAMERA;
}

}  // namespace

TutorialModule::TutorialModule(std::shared_ptr<IModel> model,
                               std::shared_ptr<DisplayObjectContainer> container)
    : _model(std::move(model)),
      _container(std::move(container)),
      _stageWidth(static_cast<int>(Config::appBounds.width)),
      _stageHeight(static_cast<int>(Config::appBounds.height)) {
  if (_model) {
    _subscription = _model->signal().add(
        [this](const std::string& action, const std::string&, const std::any& data) {
          onModelAction(action, data);
        });
  }
}

TutorialModule::~TutorialModule() {
  *_alive = false;
  if (_subscription != 0) _model->signal().remove(_subscription);
  if (_container) QuorAnimator::removeTween(_container.get());
  if (_tooltip) QuorAnimator::removeTween(_tooltip.get());
}

void TutorialModule::initialize() {
  SettingsManager& settings = SettingsManager::getInstance();
  const Value firstTutorial = settings.getProperty(SettingsManager::KEY_AS_FIRST_TUTORIAL, true);
  if (!firstTutorial.is_boolean() || firstTutorial.get<bool>()) {
    settings.saveProperty(SettingsManager::KEY_AS_FIRST_TUTORIAL, false);
    setAllKeys();
  }
  if (!_container || _dim) return;
  _dim = _container->addChild(std::make_shared<Quad>(_stageWidth, _stageHeight, 0x000000));
  _dim->setAlpha(DIM_ALPHA);
  _spotlightGroup = _container->addChild(std::make_shared<Sprite>());
  _tooltipGroup = _container->addChild(std::make_shared<Sprite>());
  _catcher = _container->addChild(std::make_shared<Quad>(_stageWidth, _stageHeight, 0x000000));
  _catcher->setName("tutorialTouchCatcher");
  _catcher->setAlpha(0);
  _catcher->addEventListener(Event::TOUCH, [this](Event& event) { onCatcherTouch(event); });
}

void TutorialModule::onShow() {
  if (!_container) return;
  QuorAnimator::removeTween(_container.get());
  _container->setVisible(true);
  _container->setAlpha(0);
  QuorAnimator::justTween(_container.get(), {{"alpha", 1}}, FADE_SECONDS, "easeOut");
}

void TutorialModule::onHide() {
  const auto finish = [this](DisplayObject*) {
    if (_container) _container->setVisible(false);
    _hasTutorialProcess = false;
    setGates(false);
  };
  if (!_container) return finish(nullptr);
  QuorAnimator::removeTween(_container.get());
  QuorAnimator::justTween(_container.get(), {{"alpha", 0}}, FADE_SECONDS, "easeOut", finish);
}

void TutorialModule::onModelAction(const std::string& action, const std::any& data) {
  if (action == ModelEvents::GLOBAL_SHOW_TUTORIAL) showTutorial(data);
}

void TutorialModule::showTutorial(const std::any& data) {
  // One tutorial at a time: a request while one is prepared or shown is dropped and
  // leaves the gates to the one in progress.
  if (_hasTutorialProcess) return;
  const auto* request = std::any_cast<TutorialRequest>(&data);
  const OsselConfig::TutorialEntry* entry =
      request != nullptr ? OsselConfig::getTutorialDataById(request->id) : nullptr;
  if (entry == nullptr) return;
  if (!hasPicture(entry->source)) {
    // A tutorial that cannot be shown counts as seen, so the screen that asked for
    // it is not held up by it (nor asks again at every touch).
    markSeen(request->id);
    focusWaitingTray(request->id, request->trayComponent);
    return;
  }
  setGates(true);
  _hasTutorialProcess = true;
  armTimeOut();
  _state = request->id;
  _trayComponent = request->trayComponent;
  if (_state == OsselConfig::TUTORIAL_ID_WHEEL || _state == OsselConfig::TUTORIAL_ID_DOMAIN ||
      _state == OsselConfig::TUTORIAL_ID_EDITTAB) {
    SettingsManager::getInstance().saveProperty(SettingsManager::KEY_TUTORIAL_STATE,
                                                _model ? _model->tutorialState() : -1);
  }
  // Without the spotlight the whole screen is dimmed under the picture.
  if (_dim) _dim->setAlpha(DIM_ALPHA);
  onShow();
  showTooltip(entry->source);
}

void TutorialModule::showTooltip(const std::string& texture) {
  if (_tooltip) {
    QuorAnimator::removeTween(_tooltip.get());
    _tooltip->removeFromParent(true);
    _tooltip.reset();
  }
  _canClick = false;
  if (!_tooltipGroup) {
    _canClick = true;
    return;
  }
  _tooltip = MyResource::getInstance().getImage(texture);
  _tooltip->alignPivotToCenter();
  _tooltip->setPosition(_stageWidth / 2, _stageHeight / 2);
  _tooltip->setAlpha(0);
  _tooltip->setScale(0.2);
  _tooltipGroup->addChild(_tooltip);
  const double scale = Config::scaleWidth;
  QuorAnimator::justTween(_tooltip.get(), {{"alpha", 1}, {"scaleX", scale}, {"scaleY", scale}},
                          TOOLTIP_SECONDS, "easeOutElastic", [this](DisplayObject*) { _canClick = true; });
}

void TutorialModule::onCatcherTouch(Event& event) {
  auto* touches = dynamic_cast<TouchEvent*>(&event);
  if (!_canClick || touches == nullptr || _catcher == nullptr) return;
  if (touches->getTouch(*_catcher, TouchPhase::Ended) == nullptr) return;
  dismiss();
}

void TutorialModule::dismiss() {
  _canClick = false;
  markSeen(_state);
  onHide();
  focusWaitingTray(_state, _trayComponent);
  _trayComponent.reset();
}

void TutorialModule::markSeen(std::int32_t id) {
  if (const auto* entry = OsselConfig::getTutorialDataById(id)) {
    SettingsManager::getInstance().saveProperty(entry->name, 1);
  }
  applyTutorialState(id);
}

bool TutorialModule::hasPicture(const std::string& texture) {
  const auto store = MyResource::assetStore();
  return store && store->getTexture(texture);
}

void TutorialModule::armTimeOut() {
  const int serial = ++_requestSerial;
  QuorAnimator::delayedCall(
      TIME_OUT_CALL,
      [this, serial, alive = _alive] {
        // The picture never opened: give the screen back instead of holding it.
        if (!*alive || serial != _requestSerial || !_hasTutorialProcess || _canClick) return;
        onHide();
      },
      PREPARE_TIMEOUT_SECONDS);
}

void TutorialModule::applyTutorialState(std::int32_t id) {
  if (!_model) return;
  if (id == OsselConfig::TUTORIAL_ID_WHEEL) _model->setTutorialState(0);
  if (id == OsselConfig::TUTORIAL_ID_DOMAIN) _model->setTutorialState(1);
  if (id == OsselConfig::TUTORIAL_ID_EDITTAB) _model->setTutorialState(2);
  if (id == OsselConfig::TUTORIAL_ID_ACTIVETAB) _model->setTutorialState(3);
  if (!isAddTutorial(id)) return;
  SettingsManager& settings = SettingsManager::getInstance();
  bool allSeen = true;
  for (const char* key : ADD_TUTORIAL_KEYS) allSeen = allSeen && settings.getProperty(key, 1) == 1;
  _model->setTutorialState(allSeen ? 5 : 4);
}

void TutorialModule::setAllKeys() {
  const int seen = OsselConfig::hasTutorial ? 0 : 1;
  SettingsManager& settings = SettingsManager::getInstance();
  for (const auto& entry : OsselConfig::TUTORIAL_LIST) settings.saveProperty(entry.name, seen);
  if (seen == 0 && _model) _model->setTutorialState(-1);
}

void TutorialModule::setGates(bool closed) {
  OsselConfig::hasTriggeredTutorial = closed;
  _hasModuleShowed = closed;
}

}  // namespace ossel
