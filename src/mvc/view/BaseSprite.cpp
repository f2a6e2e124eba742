/*
 * Carries the document class from its arrival on the stage to a running root object. The
 * constructor only waits for the stage; init() is then the hook where a subclass can begin the
 * remaining steps. initialize() publishes the asset store and animation clock through MyResource,
 * and startGpuRoot() adds the root object and starts the frames. The lifecycle handlers stop and
 * restart those frames afterwards.
 */
#include "mvc/view/BaseSprite.h"

#include <algorithm>

#include "configurations/Config.h"
#include "lib/AnimationClock.h"
#include "platform/RunLoop.h"
#include "platform/display/AppLifecycle.h"
#include "platform/display/AssetManager.h"
#include "platform/display/Event.h"
#include "platform/display/KeyboardEvent.h"
#include "platform/display/Stage.h"
#include "utils/DebugLog.h"
#include "utils/MyResource.h"

namespace ossel {

BaseSprite::BaseSprite(double fullScreenWidth, double fullScreenHeight)
    : _fullScreenWidth(fullScreenWidth), _fullScreenHeight(fullScreenHeight) {
  // The listener's id exists only after addEventListener returns, so the lambda reads it through a
  // shared box to remove itself.
  auto waitForStage = std::make_shared<ListenerId>(0);
  *waitForStage = addEventListener(Event::ADDED_TO_STAGE, [this, waitForStage](Event&) {
    removeEventListener(Event::ADDED_TO_STAGE, *waitForStage);
    init();
  });
}

// Clearing the flag turns a root report that is still queued into a no-op.
BaseSprite::~BaseSprite() {
  *_alive = false;
  disconnectNativeEvents();
}

Stage* BaseSprite::hostStage() const { return stage(); }

// setScaleId() and setReferenceStage() take effect here only if called earlier. With the default
// reference, a 1080 x 2400 screen gives fit 1 and a 1080 x 1920 area starting 240 pixels from the
// top.
void BaseSprite::initialize() {
  // The reference stage fitted into the full screen with its aspect ratio kept.
  const double fit = std::min(_fullScreenWidth / _sw, _fullScreenHeight / _sh);
  const double width = _sw * fit;
  const double height = _sh * fit;
  _viewPort = {(_fullScreenWidth - width) / 2, (_fullScreenHeight - height) / 2, width, height};
  _assetStore = std::make_shared<AssetManager>(_scaleId);
  MyResource::setAssetStore(_assetStore);
  MyResource::setAnimationClock(std::make_shared<AnimationClock>());
}

void BaseSprite::startGpuRoot(RootClass rootClass, bool isDebug) {
  // Statistics and error checks are a debugging aid this platform does not draw.
  (void)isDebug;
  Stage* gpuStage = stage();
  if (gpuStage == nullptr) return;
  _rootClass = std::move(rootClass);
  auto root = _rootClass ? _rootClass() : nullptr;
  if (!root) return;
  gpuStage->addChild(root);
  gpuStage->start();
  _gpuRootStarted = true;
  // The GPU root reports its root object on a later turn, as a phone's does.
  RunLoop::current().post([this, alive = _alive, root] {
    // The captured flag outlives this object, so it can be tested before any member is touched.
    if (!*alive) return;
    _app = root;
    onRootCreated();
  });
}

void BaseSprite::updateViewport(double width, double height) {
  _viewPort = {0, 0, width, height};
  // The larger ratio keeps both stage sides within the reference: 1080 x 2400 gives s = 1.25 and a
  // stage of 864 x 1920.
  const double s = std::max(width / _sw, height / _sh);
  if (s <= 0) return;
  const double stageWidth = width / s;
  const double stageHeight = height / s;
  if (Stage* gpuStage = stage()) gpuStage->setStageSize(stageWidth, stageHeight);
  Config::appBounds.width = stageWidth;
  Config::appBounds.height = stageHeight;
}

void BaseSprite::initNativeEvent() {
  // Keeps a repeated call from registering the handlers twice. It also drops the key listener, so
  // listenToKeyDown() belongs after this call.
  disconnectNativeEvents();
  auto& lifecycle = AppLifecycle::instance();
  _exiting = lifecycle.onExiting.add([this] { onAppExit(); });
  _deactivate = lifecycle.onDeactivate.add([this] { onAppDeactivate(); });
  _activate = lifecycle.onActivate.add([this] { onAppActivate(); });
  _invoke = lifecycle.onInvoke.add([this](const std::vector<std::string>&) { onAppInvoked(); });
}

void BaseSprite::listenToKeyDown(std::function<void(KeyboardEvent&)> listener) {
  auto& lifecycle = AppLifecycle::instance();
  if (_keyDown != 0) lifecycle.onKeyDown.remove(_keyDown);
  _keyDown = lifecycle.onKeyDown.add(std::move(listener));
}

void BaseSprite::disconnectNativeEvents() {
  auto& lifecycle = AppLifecycle::instance();
  lifecycle.onExiting.remove(_exiting);
  lifecycle.onDeactivate.remove(_deactivate);
  lifecycle.onActivate.remove(_activate);
  lifecycle.onInvoke.remove(_invoke);
  lifecycle.onKeyDown.remove(_keyDown);
  _exiting = _deactivate = _activate = _invoke = _keyDown = 0;
}

void BaseSprite::onAppActivate() {
  // Until startGpuRoot() has succeeded there are no frames to resume, so the event is only logged.
  if (Stage* gpuStage = stage(); gpuStage != nullptr && _gpuRootStarted) gpuStage->start();
  DebugLog::log("application activated: the GPU root runs");
}

void BaseSprite::onAppDeactivate() {
  if (Stage* gpuStage = stage(); gpuStage != nullptr && _gpuRootStarted) gpuStage->stop();
  DebugLog::log("application deactivated: the GPU root stops");
}

}  // namespace ossel
