#include "mvc/view/scenes/StartScene.h"

#include <utility>

#include "configurations/LayoutEntry.h"
#include "configurations/ModelEvents.h"
#include "lib/QuorAnimator.h"
#include "manager/SingletonMediator.h"
#include "mvc/model/OsselModel.h"
#include "mvc/model/vODataObject.h"
#include "platform/MessageCodec.h"
#include "platform/display/AssetManager.h"
#include "platform/display/Image.h"
#include "utils/DebugLog.h"
#include "utils/MyResource.h"
#include "workers/WorkerManager.h"

namespace ossel {

StartScene::~StartScene() {
  if (_mainContainer) QuorAnimator::removeTween(_mainContainer.get());
}

void StartScene::initialize() {
  BaseScene::initialize();
  if (const auto osselModel = std::dynamic_pointer_cast<OsselModel>(model())) {
    _workerManager = osselModel->workerManager();
  }
  initContainers();
  createBackground();
  requestDomainList();
}

void StartScene::initContainers() {
  if (_mainContainer) return;
  _backgroundContainer = addChild(std::make_shared<Sprite>());
  _mainContainer = addChild(std::make_shared<Sprite>());
  setContainer(_mainContainer->addChild(std::make_shared<Sprite>()));
  _conceptsContainer = _mainContainer->addChild(std::make_shared<Sprite>());
  _listContainer = _conceptsContainer->addChild(std::make_shared<Sprite>());
  _searchContainer = _conceptsContainer->addChild(std::make_shared<Sprite>());
  _topAnimationContainer = _mainContainer->addChild(std::make_shared<Sprite>());
}

void StartScene::createBackground() {
  std::string texture = BACKGROUND_ENTRY;
  const auto store = MyResource::assetStore();
  const Value* layout = store ? store->getObject(LAYOUT_NAME) : nullptr;
  if (layout != nullptr && layout->is_object() && layout->contains(BACKGROUND_ENTRY)) {
    const LayoutEntry entry = LayoutEntry::fromValue(layout->at(BACKGROUND_ENTRY));
    if (!entry.texturename.empty()) texture = entry.texturename;
  } else {
    DebugLog::log("StartScene: no \"" + std::string(BACKGROUND_ENTRY) + "\" in \"" + LAYOUT_NAME +
                  "\"; using the texture of that name");
  }
  auto background = MyResource::getInstance().getImage(texture);
  background->setName("background");
  // The stage's own size: appWidth() is cut to whole units and would leave a sliver.
  background->setWidth(appBounds().width);
  background->setHeight(appBounds().height);
  _backgroundContainer->addChild(background);
  setBackground(std::move(background));
}

void StartScene::requestDomainList() {
  if (!_workerManager || !_workerManager->isRunning()) return;
  const std::weak_ptr<int> alive = _alive;
  _workerManager->command(
      "dataQuery", [](const Value&) {},
      [this, alive](const Value& values) {
        if (!alive.expired()) onDomainList(values);
      },
      ModelEvents::DATA_REQUEST_DOMAINLIST);
}

void StartScene::onDomainList(const Value& values) {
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
  if (model()) model()->setDomainList(std::move(domains));
}

void StartScene::onShow() {
  BaseScene::onShow();
  SingletonMediator::getInstance().callRatingPrompt(SingletonMediator::RULE_LAUNCH_COUNT);
}

void StartScene::adjustScene(double offsetY) {
  if (!_mainContainer) return;
  Sprite* content = _mainContainer.get();
  // A new lift replaces the running one, so its clean-up cannot cut this one short.
  QuorAnimator::removeTween(content);
  QuorAnimator::justTween(content, {{"y", offsetY}}, LIFT_SECONDS, "easeOut",
                          [](DisplayObject* target) { QuorAnimator::removeTween(target); });
}

void StartScene::backButtonPressed(const std::function<void()>& callback) {
  // Nothing of its own can be open yet: the search bar, the quick help and the tray
  // layers come with the wheel.
  if (callback) callback();
}

}  // namespace ossel
