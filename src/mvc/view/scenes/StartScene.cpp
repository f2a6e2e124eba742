/*
 * Assembles the main screen from wheel, search bar, quick help and intro, and manages the stack of
 * open layers above the wheel. The domain list comes from the worker and goes to both the model
 * and the wheel. Afterwards model actions drive the scene: onModelAction() opens, closes or shifts
 * layers in answer to them. _activeLayers is the shared state, where a layer's index is its depth,
 * and the aligner is told of each layer that joins or leaves. Building order matters, since the
 * layer heights are measured from the placed search bar.
 */
#include "mvc/view/scenes/StartScene.h"

#include <cmath>
#include <utility>

#include "classes/Aligner.h"
#include "configurations/Config.h"
#include "configurations/EventConfig.h"
#include "configurations/ModelEvents.h"
#include "configurations/OsselConfig.h"
#include "lib/QuorAnimator.h"
#include "manager/OsselPoolManager.h"
#include "manager/SettingsManager.h"
#include "manager/SingletonMediator.h"
#include "mvc/controller/RurarudController.h"
#include "mvc/model/OsselModel.h"
#include "mvc/model/vODataObject.h"
#include "mvc/view/LayoutTextures.h"
#include "mvc/view/components/IntroAnimationComponent.h"
#include "mvc/view/components/LayerComponentOssel.h"
#include "mvc/view/components/OsselSearchComponent.h"
#include "mvc/view/components/OsselStaticHelpComponent.h"
#include "mvc/view/components/RurarudComponent.h"
#include "platform/MessageCodec.h"
#include "platform/display/Image.h"
#include "platform/display/Quad.h"
#include "utils/DebugLog.h"
#include "utils/MyResource.h"
#include "workers/WorkerManager.h"
#include "platform/IntegerFit.h"

namespace ossel {
namespace {

// A shared record is passed on as it is, while a record held by value is copied into a new object.
// Other content, an empty any included, gives null, which openLayer() ignores.
std::shared_ptr<vODataObject> recordOf(const std::any& dataObject) {
  if (const auto* shared = std::any_cast<std::shared_ptr<vODataObject>>(&dataObject)) return *shared;
  if (const auto* record = std::any_cast<vODataObject>(&dataObject)) return std::make_shared<vODataObject>(*record);
  return nullptr;
}

// any_cast matches the exact type, so an id stored as int, double or Value needs its own test. The
// pointer form returns null on a mismatch instead of throwing.
std::optional<int> idOf(const std::any& dataObject) {
  if (const auto* whole = std::any_cast<int>(&dataObject)) return *whole;
  if (const auto* real = std::any_cast<double>(&dataObject)) return IntegerFit::of<int>(Value(*real));
  if (const auto* value = std::any_cast<Value>(&dataObject); value != nullptr) return IntegerFit::of<int>(*value);
  return std::nullopt;
}

// Gives the receiver its own records, so its changes do not reach the source list. Null entries
// are left out, so the copy can be shorter.
UnitList clonedList(const UnitList& list) {
  UnitList copy;
  copy.reserve(list.size());
  for (const auto& record : list) {
    if (record) copy.push_back(std::make_shared<vODataObject>(record->clone()));
  }
  return copy;
}

// A stored value of another type counts as unset and yields the fallback.
bool boolSetting(const char* key, bool fallback) {
  const Value stored = SettingsManager::getInstance().getProperty(key, fallback);
  return stored.is_boolean() ? stored.get<bool>() : fallback;
}

}  // namespace

StartScene::StartScene() : _aligner(std::make_unique<Aligner>()) {}

// A worker reply may arrive after the scene is gone. Its callback shares the _alive flag, which
// outlives the scene, and finds it false here. The tweens hold raw pointers to the two sprites and
// are removed for the same reason.
StartScene::~StartScene() {
  *_alive = false;
  if (_mainContainer) QuorAnimator::removeTween(_mainContainer.get());
  if (_tm) QuorAnimator::removeTween(_tm.get());
}

// ---------------------------------------------------------------- building

void StartScene::initialize() {
  BaseScene::initialize();
  _modelSubscription.listen(model(), [this](const std::string& action, const std::string&, const std::any& data) {
    onModelAction(action, data);
  });
  if (const auto osselModel = std::dynamic_pointer_cast<OsselModel>(model())) {
    _workerManager = osselModel->workerManager();
  }
  // The create methods below add to these containers, so they have to exist first.
  initContainers();
  if (boolSetting(SettingsManager::KEY_AS_FIRST_MENU_RUN, true)) createIntro();
  createBackground();
  createWheel();
  createStaticHelp();
  createSearch();
  setLayerHeights();
}

void StartScene::initContainers() {
  if (_mainContainer) return;
  // Later children lie above earlier ones: background, wheel, layer list, search, then intro.
  // adjustScene() moves only _mainContainer, so the background stays where it is during a lift.
  _backgroundContainer = addChild(std::make_shared<Sprite>());
  _mainContainer = addChild(std::make_shared<Sprite>());
  _mainContainer->setName("mainContainer");
  setContainer(_mainContainer->addChild(std::make_shared<Sprite>()));
  _conceptsContainer = _mainContainer->addChild(std::make_shared<Sprite>());
  _listContainer = _conceptsContainer->addChild(std::make_shared<Sprite>());
  _listContainer->setName("listContainer");
  _searchContainer = _conceptsContainer->addChild(std::make_shared<Sprite>());
  _topAnimationContainer = _mainContainer->addChild(std::make_shared<Sprite>());
}

void StartScene::createIntro() {
  _introAnimation = std::make_shared<IntroAnimationComponent>(model());
  _introAnimation->setName("introAnimation");
  // The listener's handle is kept so that onIntroCleared() can remove exactly this one.
  _introClearListener =
      _introAnimation->addEventListener(IntroAnimationComponent::ANIMATION_CLEAR, [this](Event&) { onIntroCleared(); });
  // The intro takes itself off the scene when it has flown out; then it is let go.
  _introAnimation->addEventListener(Event::REMOVED, [this](Event& event) {
    // The target check keeps the intro when the event concerns some other object.
    if (_introAnimation && event.target() == _introAnimation.get()) _introAnimation.reset();
  });
  _topAnimationContainer->addChild(_introAnimation);
  _introAnimation->initialize();
}

void StartScene::createBackground() {
  auto background = MyResource::getInstance().getImage(layoutTextureName(LAYOUT_NAME, BACKGROUND_ENTRY));
  background->setName("background");
  // The stage's own size: appWidth() is cut to whole units and would leave a sliver.
  background->setWidth(appBounds().width);
  background->setHeight(appBounds().height);
  _backgroundContainer->addChild(background);
  setBackground(std::move(background));
}

void StartScene::createWheel() {
  // The wheel starts with an empty list; onDomainList() fills it when the worker replies.
  _rurarud = std::make_shared<RurarudComponent>(model(), UnitList{});
  _rurarud->setName("rurarudComponent");
  container()->addChild(_rurarud);
  _rurarud->initialize();

  _tm = container()->addChild(MyResource::getInstance().getImage(TM_TEXTURE));
  _tm->setName(TM_TEXTURE);
  _tm->setScale(Config::scaleWidth);
  _tm->setAlpha(0);
  // The mark lies over the wheel's rim: taps on it belong to the wheel.
  _tm->setTouchable(false);
  _rurarud->setTmCallback([this](bool flag) { showTM(flag); });

  // An invisible quad over the whole stage, handed to the wheel as its hit area.
  _hitArea = container()->addChild(std::make_shared<Quad>(appBounds().width, appBounds().height, 0x000000));
  _hitArea->setName(HIT_AREA_NAME);
  _hitArea->setAlpha(0);
  _rurarud->addHitArea(_hitArea);
  requestDomainList();
  placeTM();
}

// The mark's place is a share of the wheel picture: for a wheel at x 40 and 1000 wide, a share of
// 0.5 would give x 540. Taking the mark off and adding it again puts it above the hit area, which
// was added after it.
void StartScene::placeTM() {
  const Rectangle wheel = _rurarud->getRurarudImageCoords();
  _tm->setPosition(wheel.x + TM_X * wheel.width, wheel.y + TM_Y * wheel.height);
  _tm->removeFromParent();
  container()->addChild(_tm);
}

void StartScene::createStaticHelp() {
  _staticHelp = std::make_shared<OsselStaticHelpComponent>(model());
  _staticHelp->setName("staticHelp");
  addChild(_staticHelp);
  _staticHelp->initialize();
}

void StartScene::createSearch() {
  _search = std::make_shared<OsselSearchComponent>(model());
  _search->setName("searchComponent");
  _search->addEventListener(OsselSearchComponent::SEARCH_VISIBLE_OFF, [this](Event&) {
    // A quick help that is not yet brought in stays out of reach.
    if (_staticHelp && _helpActivated) _staticHelp->setVisible(true);
  });
  _search->addEventListener(OsselSearchComponent::SEARCH_VISIBLE_ON, [this](Event&) {
    if (_staticHelp) _staticHelp->setVisible(false);
  });
  _searchContainer->addChild(_search);
  _search->initialize();
  // Has to be set before setLayerHeights(), which reads the bar's position.
  _search->setY(SEARCH_TOP * appBounds().height);
}

// Layers get the room between the search bar and the stage's bottom edge. With a stage height of
// 1920 and a search bottom of 300.5, maxLayerHeight is 1618 and _maxHeight is 1619, as the casts
// drop the fraction. The aligner receives the same two edges uncut.
void StartScene::setLayerHeights() {
  const double stageHeight = appBounds().height;
  const double searchBottom = _search->y() + _search->barHeight();
  OsselConfig::maxLayerHeight = static_cast<int>(stageHeight - (searchBottom + 1));
  _maxHeight = static_cast<int>(stageHeight - searchBottom);
  _aligner->setModel(model());
  _aligner->addCeiling(searchBottom);
  _aligner->addFloor(stageHeight);
}

// ---------------------------------------------------------------- the domain list

void StartScene::requestDomainList() {
  // Without a running worker no request goes out, and the wheel keeps its empty list.
  if (!_workerManager || !_workerManager->isRunning()) return;
  _workerManager->command(
      "dataQuery", [](const Value&) {},
      [this, alive = _alive](const Value& values) {
        if (*alive) onDomainList(values);
      },
      ModelEvents::DATA_REQUEST_DOMAINLIST);
}

void StartScene::onDomainList(const Value& values) {
  // The reply may be the payload itself or an array with the payload in front. An empty array has
  // no front and is passed on whole.
  const Value& payload = values.is_array() && !values.empty() ? values.front() : values;
  if (payload.is_null()) return;
  const auto list = MessageCodec::fromByteArray(payload);
  if (!list || !list->is_array()) {
    DebugLog::log("StartScene: the domain list reply holds no list");
    return;
  }
  UnitList domains;
  domains.reserve(list->size());
  for (const Value& record : *list) domains.push_back(std::make_shared<vODataObject>(vODataObject::fromValue(record)));
  // The model gets clones so that it and the wheel do not share records. This comes before the
  // move below, which empties domains.
  if (model()) model()->setDomainList(clonedList(domains));
  if (_rurarud) _rurarud->setDomainList(std::move(domains));
}

// ---------------------------------------------------------------- showing

void StartScene::onShow() {
  BaseScene::onShow();
  if (_rurarud) _rurarud->onShow();
  const bool firstRun = boolSetting(SettingsManager::KEY_AS_FIRST_MENU_RUN, true);
  // Both tests are needed: the intro exists only if the setting was true during initialize(), and
  // it is released once it has left the scene. When it plays, search and help wait for
  // onIntroCleared().
  if (firstRun && _introAnimation) {
    _introAnimation->onShow();
  } else {
    activateSearchAndHelp();
  }
  SingletonMediator::getInstance().callRatingPrompt(SingletonMediator::RULE_LAUNCH_COUNT);
}

void StartScene::activateSearchAndHelp() {
  _helpActivated = true;
  if (_search) _search->activateSearch();
  if (_staticHelp) _staticHelp->activateHelp();
}

void StartScene::onIntroCleared() {
  // The handler removes itself, so the intro's clearing activates search and help once.
  if (_introAnimation) _introAnimation->removeEventListener(IntroAnimationComponent::ANIMATION_CLEAR, _introClearListener);
  activateSearchAndHelp();
}

void StartScene::onUpdate() {
  if (_rurarud) _rurarud->onUpdate();
  // A layer's frame may close layers; go through a copy.
  const auto layers = _activeLayers;
  // The copy also holds a reference to each layer, so one closed during the loop stays valid until
  // the loop ends.
  for (const auto& layer : layers) layer->onUpdate();
}

// With true the mark appears at once; with false it fades in from its current alpha. The running
// fade is removed first so that it cannot overwrite the new value.
void StartScene::showTM(bool flag) {
  if (!_tm) return;
  QuorAnimator::removeTween(_tm.get());
  if (flag) {
    _tm->setAlpha(1);
    return;
  }
  QuorAnimator::justTween(_tm.get(), {{"alpha", 1}}, TM_FADE_SECONDS, "easeOut");
}

// offsetY is the target position, not a distance to add, so 0 brings the content back down.
void StartScene::adjustScene(double offsetY) {
  if (!_mainContainer) return;
  Sprite* content = _mainContainer.get();
  // A new lift replaces the running one, so its clean-up cannot cut this one short.
  QuorAnimator::removeTween(content);
  QuorAnimator::justTween(content, {{"y", offsetY}}, LIFT_SECONDS, "easeOut",
                          [](DisplayObject* target) { QuorAnimator::removeTween(target); });
}

// One press undoes one thing: an open search first, then the quick help, then the topmost layer.
// The callback runs only when none of these was open.
void StartScene::backButtonPressed(const std::function<void()>& callback) {
  if (_search && _search->isSearchOn()) return _search->forceHideSearch();
  if (_staticHelp && _staticHelp->isStaticHelpOn()) return _staticHelp->hideStaticHelp();
  if (!_activeLayers.empty()) return removeLayers(static_cast<int>(_activeLayers.size()) - 1);
  if (callback) callback();
}

// ---------------------------------------------------------------- the model

void StartScene::onModelAction(const std::string& action, const std::any& dataObject) {
  // This is -1 when no layer is open; the removal loop then finds nothing to close.
  const int topPosition = static_cast<int>(_activeLayers.size()) - 1;
  if (action == ModelEvents::RURARUD_SELECTED || action == ModelEvents::LAYER_ADD_SUB_LAYER) {
    openLayer(recordOf(dataObject));
  } else if (action == ModelEvents::LAYER_CLOSE_SUB_LAYER) {
    // Keeps the base layer at position 0 and closes those above it. While an object is in focus,
    // both closing actions are ignored.
    if (!OsselConfig::hasCurrentObjectInFocus) removeLayers(1);
  } else if (action == ModelEvents::LAYER_CLOSE) {
    if (!OsselConfig::hasCurrentObjectInFocus) removeLayers(topPosition);
  } else if (action == ModelEvents::RURARUD_WHEEL_ACTIVATED) {
    removeLayers(ALL_LAYERS);
    if (_search) _search->hideSearch();
  } else if (action == EventConfig::SEARCH_RESULT) {
    removeLayers(ALL_LAYERS);
    // An id that cannot be read leaves the wheel where it is; the layers are closed either way.
    if (const auto domainId = idOf(dataObject); domainId && _rurarud) _rurarud->autoPointToId(*domainId);
  } else if (action == ModelEvents::TRAY_TO_SORT) {
    if (!_activeLayers.empty()) _activeLayers.back()->sortTray();
  } else if (action == ModelEvents::GLOBAL_FIRST_CLICK) {
    firstClick();
  } else if (action == ModelEvents::GLOBAL_FOCUS_BELOW_APPCENTER) {
    shiftLayerList();
  } else if (action == ModelEvents::GLOBAL_NORMALIZE_YPOS_SCENE || action == ModelEvents::GLOBAL_FOCUS_NORMALIZE) {
    resetLayerListShift();
  }
}

void StartScene::firstClick() {
  if (!OsselConfig::hasTutorial || boolSetting(SettingsManager::KEY_INITIAL_TOUCH, false)) return;
  SettingsManager& settings = SettingsManager::getInstance();
  // Saved before the tutorial is looked up, so later clicks return at the first test even if no
  // tutorial is requested now.
  settings.saveProperty(SettingsManager::KEY_INITIAL_TOUCH, true);
  const auto* entry = OsselConfig::getTutorialDataById(OsselConfig::TUTORIAL_ID_QUICKHELP);
  if (entry == nullptr || !model()) return;
  const Value seen = settings.getProperty(entry->name, 0);
  // A stored number other than 0 means the tutorial was seen; a value that is not a number counts
  // as unseen.
  if (seen.is_number() && seen.get<double>() != 0) return;
  RurarudController::requestTutorial(*model(), OsselConfig::TUTORIAL_ID_QUICKHELP);
}

// The list is lifted for a tray whose name field sits low; a later normalise, or the
// next opening or closing of a layer, puts it back.
void StartScene::shiftLayerList() {
  if (_listContainer) _listContainer->setY(_listContainer->y() - appBounds().height / 2);
}

void StartScene::resetLayerListShift() {
  // An absolute position, so it undoes the shift however often the list was lifted.
  if (_listContainer) _listContainer->setY(0);
}

// ---------------------------------------------------------------- layers

void StartScene::openLayer(const std::shared_ptr<vODataObject>& record) {
  // The limit also bounds the index used on the model's concept list below.
  if (_activeLayers.size() >= MAX_LAYERS || !record || !model()) return;
  resetLayerListShift();
  const auto layer = OsselPoolManager::getInstance().getLayer();
  if (!layer) return;
  // Taken before the layer is added, so it equals the new layer's index: 0 for the base layer, 1
  // for the first sub-layer.
  const int position = static_cast<int>(_activeLayers.size());
  layer->setMaxContainerHeight(_maxHeight);
  layer->setLayerIndex(position);
  layer->setAsSubLayer(position > 0);
  layer->setData(record);
  // The concept list is indexed by depth, and the layer works on clones of the entry for its own
  // position.
  layer->setTrayDataList(clonedList(model()->conceptList()[static_cast<std::size_t>(position)]));
  _listContainer->addChild(layer);
  _activeLayers.push_back(layer);
  _aligner->registerLayer(layer, position);
  if (position == 0) {
    // Worked out at the first opening and kept, so later base layers start from the same point.
    // Subtracting from y moves the point up from the wheel's centre in proportion to its radius.
    if (!_primaryLayerPt) {
      const Point center = OsselConfig::centerPtRoulette;
      _primaryLayerPt = Point{center.x, center.y - BASE_POINT_RATIO * _rurarud->radius()};
    }
    _aligner->addBasePoint(*_primaryLayerPt);
  }
  // Comes last, when the layer is registered and, for the first one, the base point is set.
  _aligner->positionLayers();
}

// Closes the layers from fromPosition upwards: with three open, a value of 1 closes positions 2
// and 1 and keeps 0.
void StartScene::removeLayers(int fromPosition) {
  resetLayerListShift();
  auto& pools = OsselPoolManager::getInstance();
  // Going from the top down keeps the remaining indices valid while entries are erased.
  for (int position = static_cast<int>(_activeLayers.size()) - 1; position >= 0; --position) {
    if (position < fromPosition) continue;
    const auto layer = _activeLayers[static_cast<std::size_t>(position)];
    layer->removeFromParent();
    // The layer is reset before it goes back to the pool, because openLayer() may be handed the
    // same object again.
    layer->reset();
    _aligner->removeLayer(layer);
    pools.returnLayer(layer);
    _activeLayers.erase(_activeLayers.begin() + position);
  }
  _aligner->positionLayers();
}

}  // namespace ossel
