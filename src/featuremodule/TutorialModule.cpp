/*
 * Runs one tutorial overlay at a time, from a model action to the tap that ends it. showTutorial()
 * closes the gates and sends a stage snapshot to the worker; onCutOut() lays the answer out, fades
 * the layer in and springs the tooltip up, after which a tap leads through dismiss() to onHide().
 * Failures on the way end in giveUp(). Answers, background filters and the time-out carry the
 * value of _requestSerial they started with, and raising it makes them stale. The shared _alive
 * flag stops the worker's answer, the filters and the time-out after destruction.
 */
#include "featuremodule/TutorialModule.h"

#include <array>
#include <utility>

#include "configurations/Config.h"
#include "configurations/ModelEvents.h"
#include "configurations/OsselConfig.h"
#include "featuremodule/TutorialRequest.h"
#include "lib/QuorAnimator.h"
#include "manager/SettingsManager.h"
#include "mvc/controller/ModelWorker.h"
#include "mvc/view/components/TrayComponent.h"
#include "platform/IntegerFit.h"
#include "platform/MessageCodec.h"
#include "platform/SharedPixels.h"
#include "platform/display/AssetManager.h"
#include "platform/display/BlurFilter.h"
#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/FilteredTexture.h"
#include "platform/display/GlowFilter.h"
#include "platform/display/Image.h"
#include "platform/display/Quad.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"
#include "platform/display/TouchEvent.h"
#include "utils/DebugLog.h"
#include "utils/MyResource.h"
#include "workers/OsselWorker.h"

namespace ossel {

namespace {

// The add-tutorials whose four keys together move the model's state on to 5.
constexpr std::array<const char*, 4> ADD_TUTORIAL_KEYS = {
    "newTabTutorial", "newJotTutorial", "newSnippetTutorial", "newPixieTutorialStorage"};

// These ids have no model state of their own: applyTutorialState() gives them 4 or 5, depending on
// which of the keys above are stored as seen.
bool isAddTutorial(std::int32_t id) {
  return id == OsselConfig::TUTORIAL_ID_ADDTAB || id == OsselConfig::TUTORIAL_ID_ADDNUGGET ||
         id == OsselConfig::TUTORIAL_ID_ADDSNIPPET || id == OsselConfig::TUTORIAL_ID_ADDPIXIE_STORAGE ||
         id == OsselConfig::TUTORIAL_ID_ADDPIXIE_CAMERA;
}

// The tutorials whose tooltip hangs above the wheel rather than below its spot.
bool isWheelTutorial(std::int32_t id) {
  return id == OsselConfig::TUTORIAL_ID_WHEEL || id == OsselConfig::TUTORIAL_ID_DOMAIN ||
         id == OsselConfig::TUTORIAL_ID_SETTINGS;
}

Value pointValue(const Point& point) { return Value{{"x", point.x}, {"y", point.y}}; }

// Gives nothing unless both coordinates are present and numeric, so the caller can fall back to a
// default instead of meeting an exception from get<double>().
std::optional<Point> pointOf(const Value& data, const char* key) {
  if (!data.is_object() || !data.contains(key)) return std::nullopt;
  const Value& point = data[key];
  if (!point.is_object() || !point.value("x", Value()).is_number() || !point.value("y", Value()).is_number()) {
    return std::nullopt;
  }
  return Point{point["x"].get<double>(), point["y"].get<double>()};
}

// One picture of the worker's answer: shared pixels of the size the answer gives it;
// null when they are missing or do not agree.
std::shared_ptr<Texture> takePicture(const Value& description, const Value& pixels, const char* width,
                                     const char* height) {
  // Sizes must be whole numbers that fit an int, and must equal those of the shared pixels. A
  // description of 1080 x 1920 with pixels of 1080 x 1919 gives null, which makes showCutOut()
  // fail.
  const Value w = description.value(width, Value());
  const Value h = description.value(height, Value());
  const auto pixelWidth = w.is_number_integer() ? IntegerFit::of<int>(w) : std::nullopt;
  const auto pixelHeight = h.is_number_integer() ? IntegerFit::of<int>(h) : std::nullopt;
  const auto picture = SharedPixels::fromMessageValue(pixels);
  if (!picture || !pixelWidth || !pixelHeight || picture->width() != *pixelWidth ||
      picture->height() != *pixelHeight) {
    return nullptr;
  }
  return Texture::fromSharedPixels(*picture);
}

}  // namespace

// The stage size is read once here; the layers, the worker's request and the tooltip's limits all
// use these stored values. A subscription of 0 means there is none, which is the case without a
// model.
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
  // The fade and tooltip tweens call back with a bare this and do not test _alive, so they have to
  // be removed here, as does the model subscription.
  if (_subscription != 0) _model->signal().remove(_subscription);
  if (_container) QuorAnimator::removeTween(_container.get());
  if (_screenshot) QuorAnimator::removeTween(_screenshot.get());
  if (_blackLayer) QuorAnimator::removeTween(_blackLayer.get());
  if (_tooltip) QuorAnimator::removeTween(_tooltip.get());
}

// ---------------------------------------------------------------- building

void TutorialModule::initialize() {
  SettingsManager& settings = SettingsManager::getInstance();
  const Value firstTutorial = settings.getProperty(SettingsManager::KEY_AS_FIRST_TUTORIAL, true);
  // A stored value that is not a boolean counts as a first start. The flag is saved as false
  // before the keys are set, so later starts keep what the user has already seen.
  if (!firstTutorial.is_boolean() || firstTutorial.get<bool>()) {
    settings.saveProperty(SettingsManager::KEY_AS_FIRST_TUTORIAL, false);
    setAllKeys();
  }
  // Without a container there is nothing to build, and an existing _dim shows that the layers are
  // there, so a repeated call does not stack a second set.
  if (!_container || _dim) return;
  _dim = _container->addChild(std::make_shared<Quad>(_stageWidth, _stageHeight, 0x000000));
  _dim->setAlpha(DIM_ALPHA);
  _spotlightGroup = _container->addChild(std::make_shared<Sprite>());
  _spotlightGroup->setName("tutorialSpotlight");
  _tooltipGroup = _container->addChild(std::make_shared<Sprite>());
  _tooltipGroup->setName("tutorialTooltip");
  // Added last, so it lies above the spotlight and the tooltip and covers the whole stage: a tap
  // anywhere can dismiss the tutorial.
  _catcher = _container->addChild(std::make_shared<Quad>(_stageWidth, _stageHeight, 0x000000));
  _catcher->setName("tutorialTouchCatcher");
  _catcher->setAlpha(0);
  _catcher->addEventListener(Event::TOUCH, [this](Event& event) { onCatcherTouch(event); });
}

void TutorialModule::onShow() {
  if (!_container) return;
  // A fade-out still running would go on lowering the alpha, and its finish step would hide the
  // layer that is being shown.
  QuorAnimator::removeTween(_container.get());
  _container->setVisible(true);
  _container->setAlpha(0);
  QuorAnimator::justTween(_container.get(), {{"alpha", 1}}, FADE_SECONDS, "easeOut");
}

void TutorialModule::onHide() {
  // A cut-out still on its way is not shown any more.
  ++_requestSerial;
  // Runs when the fade-out ends, or at once without a container. The gates stay closed until then,
  // so no new tutorial starts on a layer that is still fading. The exchange empties _trayToFocus,
  // so a later hide cannot focus the same tray again.
  const auto finish = [this](DisplayObject*) {
    if (_container) _container->setVisible(false);
    QuorAnimator::deleteDelayedCall(TIME_OUT_CALL);
    releaseSpotlight();
    _hasTutorialProcess = false;
    setGates(false);
    focusTrayAfterHelp(std::exchange(_trayToFocus, {}));
  };
  if (!_container) return finish(nullptr);
  QuorAnimator::removeTween(_container.get());
  QuorAnimator::justTween(_container.get(), {{"alpha", 0}}, FADE_SECONDS, "easeOut", finish);
}

// ---------------------------------------------------------------- requests

void TutorialModule::onModelAction(const std::string& action, const std::any& data) {
  if (action == ModelEvents::GLOBAL_SHOW_TUTORIAL) showTutorial(data);
  if (action == ModelEvents::GLOBAL_ACTIVATE_TUTORIAL || action == ModelEvents::GLOBAL_DEACTIVATE_TUTORIAL) {
    resetAllTutorials();
  }
}

void TutorialModule::resetAllTutorials() {
  // The overlay is left alone; the gates open whatever it shows.
  setGates(false);
  setAllKeys();
}

void TutorialModule::showTutorial(const std::any& data) {
  // One tutorial at a time: a request while one is prepared or shown is dropped and
  // leaves the gates to the one in progress.
  if (_hasTutorialProcess) return;
  setGates(true);
  // The pointer form of any_cast gives null for a payload of another type, which then takes the
  // same way out as an unknown id: the gates closed just above are opened again.
  const auto* request = std::any_cast<TutorialRequest>(&data);
  const OsselConfig::TutorialEntry* entry =
      request != nullptr ? OsselConfig::getTutorialDataById(request->id) : nullptr;
  // Nothing to show: an unknown tutorial, or one already seen.
  if (entry == nullptr || isSeen(entry->name)) return setGates(false);
  if (!hasPicture(entry->source)) {
    // A tutorial that cannot be shown counts as seen, so the screen that asked for
    // it is not held up by it (nor asks again at every touch).
    markSeen(request->id);
    if (request->id == OsselConfig::TUTORIAL_ID_EDITTAB) focusTrayAfterHelp(request->trayComponent);
    return setGates(false);
  }
  _hasTutorialProcess = true;
  _state = request->id;
  if (_state == OsselConfig::TUTORIAL_ID_WHEEL || _state == OsselConfig::TUTORIAL_ID_DOMAIN ||
      _state == OsselConfig::TUTORIAL_ID_EDITTAB) {
    // Stores the state as it is before this tutorial moves it on; applyTutorialState() changes the
    // model only after the tap. Without a model -1 is stored.
    SettingsManager::getInstance().saveProperty(SettingsManager::KEY_TUTORIAL_STATE,
                                                _model ? _model->tutorialState() : -1);
  }
  // Only the tray help remembers a tray, and weakly, so the overlay does not keep alive a tray
  // that is closed in the meantime.
  _trayComponent = _state == OsselConfig::TUTORIAL_ID_EDITTAB ? request->trayComponent : std::weak_ptr<TrayComponent>{};
  // The plain dim layer is made transparent for the tutorial; the darkening comes from the
  // worker's black layer.
  if (_dim) _dim->setAlpha(0);
  if (!requestCutOut(*request, entry->name)) return giveUp();
  // Armed after requestCutOut() has raised the serial, so the timer carries the number of this
  // request.
  armTimeOut();
}

Value TutorialModule::imageShotPayload(const TutorialRequest& request, const std::string& key, int stageWidth,
                                       int stageHeight) {
  const Rectangle& area = request.rectangle;
  Value data{{"id", request.id},
             {"rectangle", {{"x", area.x}, {"y", area.y}, {"width", area.width}, {"height", area.height}}},
             {"radius", request.radius},
             {"texturename", request.texturename},
             {"offsetX", request.offsetX},
             {"source", key}};
  // The copy is adjusted, not the shared wheel centre. On a stage 1920 high the delete and
  // quick-help tutorials get y = 960 and keep the wheel's x.
  Point centre = OsselConfig::centerPtRoulette;
  if (request.id == OsselConfig::TUTORIAL_ID_DELETEHELP || request.id == OsselConfig::TUTORIAL_ID_QUICKHELP) {
    centre.y = stageHeight / 2.0;
  }
  Value payload{{"appWidth", stageWidth},
                {"appHeight", stageHeight},
                {"data", std::move(data)},
                {"centerPt", pointValue(centre)},
                {"sliceWidth", OsselConfig::sliceWidth}};
  // The wheel tutorial goes out with no sliceHeight key at all. For the others the height is
  // reduced: a slice height of 200 is sent as 130.
  if (request.id != OsselConfig::TUTORIAL_ID_WHEEL) {
    payload["sliceHeight"] = SLICE_HEIGHT_FACTOR * OsselConfig::sliceHeight;
  }
  return payload;
}

bool TutorialModule::requestCutOut(const TutorialRequest& request, const std::string& key) {
  const auto worker = runningWorkerOf(_model);
  // Checked before anything is touched: on false the caller gives up, which also opens the gates.
  Stage* stage = _container ? _container->stage() : nullptr;
  if (!worker || stage == nullptr) {
    DebugLog::log("TutorialModule: no running worker or no stage; the tutorial is not shown");
    return false;
  }
  // The snapshot is of the screen as the user sees it, without the overlay. It goes
  // to the worker as it is, shared, and is never drawn into again.
  QuorAnimator::removeTween(_container.get());
  _container->setVisible(false);
  const SharedPixels snapshot = stage->snapshotPixels();
  // A new number for each request, captured by the answer's callback, so an answer to an earlier
  // one no longer matches in onCutOut(). The result of command() is passed on, so a command that
  // is not accepted ends the tutorial at once instead of waiting for the time-out.
  const int serial = ++_requestSerial;
  return worker->command(
      OsselWorker::GET_IMAGE_SHOT, [](const Value&) {},
      [this, serial, alive = _alive](const Value& values) {
        if (*alive) onCutOut(serial, values);
      },
      MessageCodec::toByteArray(imageShotPayload(request, key, _stageWidth, _stageHeight)), snapshot.width(),
      snapshot.height(), snapshot.toMessageValue());
}

// ---------------------------------------------------------------- the answer

void TutorialModule::onCutOut(int serial, const Value& values) {
  // The late answer of a request given up meanwhile changes nothing.
  if (serial != _requestSerial || !_hasTutorialProcess) return;
  if (!showCutOut(values)) {
    DebugLog::log("TutorialModule: the spotlight could not be made; the tutorial is not shown");
    giveUp();
  }
}

// Both pictures are checked before an image on the layer is changed, so a bad answer leaves no
// half-built spotlight. False makes onCutOut() give up.
bool TutorialModule::showCutOut(const Value& values) {
  // The answer: the pictures' description, the cut-out snapshot and the black layer.
  if (!values.is_array() || values.size() < 3 || !_spotlightGroup) return false;
  auto decoded = MessageCodec::fromByteArray(values[0]);
  if (!decoded || !decoded->is_object()) return false;
  auto shot = takePicture(*decoded, values[1], "sShotWidth", "sShotHeight");
  auto black = takePicture(*decoded, values[2], "bmdWidth", "bmdHeight");
  if (!shot || !black) return false;

  // The screenshot goes first because a new image is added on top of its group: the black layer
  // has to lie over it.
  setSpotlightPicture(_screenshot, shot);
  _screenshot->setAlpha(0);
  setSpotlightPicture(_blackLayer, black);
  // Stretched to the stage, whatever size the worker made it; the screenshot keeps its own size.
  _blackLayer->setWidth(_stageWidth);
  _blackLayer->setHeight(_stageHeight);
  _blackLayer->setAlpha(0);
  soften(*shot, *black);

  onShow();
  QuorAnimator::justTween(_screenshot.get(), {{"alpha", 1}}, SPOTLIGHT_SECONDS, "linear");
  QuorAnimator::justTween(_blackLayer.get(), {{"alpha", BLACK_LAYER_ALPHA}}, SPOTLIGHT_SECONDS, "linear");
  // The tooltip's anchor is read from the answer's "data"; when that is missing, an empty object
  // leads to the middle of the stage.
  showTooltip(decoded->value("data", Value::object()));
  return true;
}

void TutorialModule::soften(const Texture& shot, const Texture& black) {
  // Both pictures fade in from nothing: they show sharp for their first frames, while
  // the blur and the glow are made once on a background thread (a stage-size filter
  // drawn on the main thread would hold the first frame up for a long moment).
  const int serial = _requestSerial;
  _softenedPictures = 0;
  const auto replaceWith = [this, serial, alive = _alive](bool still) {
    return [this, serial, alive, still](std::shared_ptr<Texture> softened) {
      // A filter that fails leaves the sharp picture in place and isSoftened() false. One that
      // ends after onHide() or giveUp() is dropped by the serial, so it does not refill images
      // whose textures have been released.
      if (!*alive || serial != _requestSerial || !softened) return;
      // Passing false for restart leaves the fade-in running while the texture is swapped;
      // otherwise the image would stop at a partial alpha.
      setSpotlightPicture(still ? _screenshot : _blackLayer, std::move(softened), false);
      ++_softenedPictures;
    };
  };
  FilteredTexture::makeInBackground(shot, std::make_shared<BlurFilter>(SHOT_BLUR, SHOT_BLUR), replaceWith(true));
  FilteredTexture::makeInBackground(black, std::make_shared<GlowFilter>(0x000000, 1, GLOW_BLUR, GLOW_STRENGTH),
                                    replaceWith(false));
}

void TutorialModule::setSpotlightPicture(std::shared_ptr<Image>& image, std::shared_ptr<Texture> texture,
                                         bool restart) {
  if (!image) {
    image = _spotlightGroup->addChild(std::make_shared<Image>(std::move(texture)));
    return;
  }
  if (restart) QuorAnimator::removeTween(image.get());
  // The old texture is freed only after the image has the new one, so the image does not point at
  // a disposed texture in between.
  const std::shared_ptr<Texture> previous = image->texture();
  image->setTexture(std::move(texture));
  if (previous) previous->dispose();
}

// Disposes of the textures but keeps the image objects, which setSpotlightPicture() fills again
// for the next tutorial.
void TutorialModule::releaseSpotlight() {
  // Two stage-size pictures are not kept while hidden.
  for (const auto* image : {&_screenshot, &_blackLayer}) {
    if (!*image) continue;
    QuorAnimator::removeTween(image->get());
    if (const auto texture = (*image)->texture()) texture->dispose();
  }
}

// ---------------------------------------------------------------- the tooltip

Point TutorialModule::tooltipCentre(std::int32_t id, const Point& anchor, double width, double height,
                                    double stageWidth, double stageHeight) {
  // Below its spot by default, with the top edge at the anchor. The limits after it run in order:
  // on a 1080 x 1920 stage a wheel tooltip 400 high with its anchor at y = 100 starts at 100 - 360
  // = -260, would stick out at the top, and moves to 200 + 80 = 280. The bottom limit comes later
  // and wins, so a tooltip taller than the stage overhangs at the top.
  Point centre{stageWidth / 2, anchor.y + height / 2};
  if (isWheelTutorial(id)) centre.y = anchor.y - 0.9 * height;
  if (id == OsselConfig::TUTORIAL_ID_QUICKHELP) centre.y = stageHeight / 2;
  if (centre.y - height / 2 < 0) centre.y = height / 2 + TOP_MARGIN_SHARE * stageHeight;
  if (centre.y + height / 2 > stageHeight) centre.y = stageHeight - height / 2;
  if (centre.x - width / 2 < 0) centre.x = width / 2;
  if (centre.x + width / 2 > stageWidth) centre.x = stageWidth - width / 2;
  return centre;
}

void TutorialModule::showTooltip(const Value& data) {
  // onHide() leaves the last tooltip in its group, so it is taken out here before the next one is
  // added.
  if (_tooltip) {
    QuorAnimator::removeTween(_tooltip.get());
    _tooltip->removeFromParent(true);
    _tooltip.reset();
  }
  _canClick = false;
  const OsselConfig::TutorialEntry* entry = OsselConfig::getTutorialDataById(_state);
  if (!_tooltipGroup || entry == nullptr) {
    // With no tooltip to wait for, the tap is accepted at once; otherwise the overlay could not be
    // dismissed.
    _canClick = true;
    return;
  }
  _tooltip = MyResource::getInstance().getImage(entry->source);
  _tooltip->alignPivotToCenter();
  const double scale = Config::scaleWidth;
  // The size as finally drawn, not at the small starting scale set below: a texture 800 wide at a
  // scale of 0.5 is placed as 400. A missing texture counts as size 0.
  const double width = _tooltip->texture() ? _tooltip->texture()->width() * scale : 0;
  const double height = _tooltip->texture() ? _tooltip->texture()->height() * scale : 0;
  const Point anchor = pointOf(data, "toolTipPoint").value_or(Point{_stageWidth / 2.0, _stageHeight / 2.0});
  const Point centre = tooltipCentre(_state, anchor, width, height, _stageWidth, _stageHeight);
  _tooltip->setPosition(centre.x, centre.y);
  _tooltip->setAlpha(0);
  _tooltip->setScale(0.2);
  _tooltipGroup->addChild(_tooltip);
  // Taps count only once the spring has ended, so a touch made while the tutorial is still opening
  // does not dismiss it unread.
  QuorAnimator::justTween(_tooltip.get(), {{"alpha", 1}, {"scaleX", scale}, {"scaleY", scale}}, TOOLTIP_SECONDS,
                          "easeOutElastic", [this](DisplayObject*) { _canClick = true; });
}

// ---------------------------------------------------------------- the tap

void TutorialModule::onCatcherTouch(Event& event) {
  auto* touches = dynamic_cast<TouchEvent*>(&event);
  if (!_canClick || touches == nullptr || _catcher == nullptr) return;
  // Only a finger lifted from the catcher counts; the start of a touch and its moves are ignored.
  if (touches->getTouch(*_catcher, TouchPhase::Ended) == nullptr) return;
  dismiss();
}

void TutorialModule::dismiss() {
  // Cleared first, so a second tap during the fade-out does not dismiss again. The key is stored
  // before applyTutorialState(), which reads the stored keys to choose between 4 and 5.
  _canClick = false;
  if (const auto* entry = OsselConfig::getTutorialDataById(_state)) {
    SettingsManager::getInstance().saveChoice(entry->name, 1);
  }
  // The tray takes the focus once the overlay has gone (after the key is stored: the
  // tray refuses the focus while its tutorial is due), so a tap during the fade-out
  // cannot end the edit it opens.
  if (_state == OsselConfig::TUTORIAL_ID_EDITTAB) _trayToFocus = std::exchange(_trayComponent, {});
  applyTutorialState(_state);
  onHide();
}

void TutorialModule::focusTrayAfterHelp(const std::weak_ptr<TrayComponent>& waiting) {
  // A new tray waited with its name field for the tray help.
  if (const auto tray = waiting.lock(); tray && !tray->isSaved()) tray->autoFocus();
}

void TutorialModule::giveUp() {
  // Makes the pending answer, the filters and the time-out stale. Unlike onHide() there is no
  // fade, the remembered trays are dropped without focus, and the tutorial can be asked for again
  // because it is not marked as seen.
  ++_requestSerial;
  QuorAnimator::deleteDelayedCall(TIME_OUT_CALL);
  if (_container) {
    QuorAnimator::removeTween(_container.get());
    _container->setVisible(false);
  }
  if (_tooltip) {
    QuorAnimator::removeTween(_tooltip.get());
    _tooltip->removeFromParent(true);
    _tooltip.reset();
  }
  releaseSpotlight();
  _trayComponent.reset();
  _trayToFocus.reset();
  _canClick = false;
  _hasTutorialProcess = false;
  setGates(false);
}

void TutorialModule::markSeen(std::int32_t id) {
  if (const auto* entry = OsselConfig::getTutorialDataById(id)) {
    SettingsManager::getInstance().saveChoice(entry->name, 1);
  }
  applyTutorialState(id);
}

bool TutorialModule::hasPicture(const std::string& texture) {
  const auto store = MyResource::assetStore();
  return store && store->getTexture(texture);
}

bool TutorialModule::isSeen(const std::string& key) {
  // A key that was never stored counts as not seen here, whereas the check in applyTutorialState()
  // takes a missing key as seen.
  return SettingsManager::getInstance().getProperty(key, 0) == 1;
}

void TutorialModule::armTimeOut() {
  const int serial = _requestSerial;
  QuorAnimator::delayedCall(
      TIME_OUT_CALL,
      [this, serial, alive = _alive] {
        // The picture never opened: give the screen back instead of holding it.
        if (!*alive || serial != _requestSerial || !_hasTutorialProcess || _canClick) return;
        DebugLog::log("TutorialModule: no spotlight in time; the tutorial is not shown");
        giveUp();
      },
      PREPARE_TIMEOUT_SECONDS);
}

void TutorialModule::applyTutorialState(std::int32_t id) {
  if (!_model) return;
  // The single tutorials map to fixed states 0 to 3; an id in neither group leaves the state
  // alone.
  if (id == OsselConfig::TUTORIAL_ID_WHEEL) _model->setTutorialState(0);
  if (id == OsselConfig::TUTORIAL_ID_DOMAIN) _model->setTutorialState(1);
  if (id == OsselConfig::TUTORIAL_ID_EDITTAB) _model->setTutorialState(2);
  if (id == OsselConfig::TUTORIAL_ID_ACTIVETAB) _model->setTutorialState(3);
  if (!isAddTutorial(id)) return;
  SettingsManager& settings = SettingsManager::getInstance();
  bool allSeen = true;
  // A key counts as open only if it is stored with a value other than 1. With three keys at 1 and
  // one at 0 the state becomes 4; once the last is 1 it becomes 5.
  for (const char* key : ADD_TUTORIAL_KEYS) allSeen = allSeen && settings.getProperty(key, 1) == 1;
  _model->setTutorialState(allSeen ? 5 : 4);
}

void TutorialModule::setAllKeys() {
  // With tutorials on, every key becomes 0 and the model returns to -1, so all are due again. With
  // them off, every key becomes 1 and the model's state is left as it is.
  const int seen = OsselConfig::hasTutorial ? 0 : 1;
  SettingsManager& settings = SettingsManager::getInstance();
  for (const auto& entry : OsselConfig::TUTORIAL_LIST) settings.saveProperty(entry.name, seen);
  if (seen == 0 && _model) _model->setTutorialState(-1);
}

void TutorialModule::setGates(bool closed) {
  // Both flags change together here, so the touch gate and the one for the back key cannot
  // disagree after a call.
  OsselConfig::hasTriggeredTutorial = closed;
  _hasModuleShowed = closed;
}

}  // namespace ossel
