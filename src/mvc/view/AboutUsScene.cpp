#include "mvc/view/AboutUsScene.h"

#include <utility>

#include "configurations/Config.h"
#include "configurations/LayoutEntry.h"
#include "lib/QuorAnimator.h"
#include "manager/DataManager.h"
#include "manager/SceneManager.h"
#include "platform/display/AssetManager.h"
#include "platform/display/Image.h"
#include "platform/display/TextField.h"
#include "platform/display/TouchEvent.h"
#include "utils/MyResource.h"
#include "utils/Utils.h"

namespace ossel {

AboutUsScene::~AboutUsScene() { QuorAnimator::removeTween(this); }

void AboutUsScene::addSceneManager(std::shared_ptr<SceneManager> sceneManager) {
  _sceneManager = sceneManager;
}

void AboutUsScene::initialize() {
  BaseScene::initialize();
  if (!container()) initContainers();
  createBackground();
  createSpecsText();
  container()->addEventListener(Event::TOUCH, [this](Event& event) { onTouch(event); });
}

void AboutUsScene::createBackground() {
  auto background = MyResource::getInstance().getImage("background_app");
  background->setName("background");
  // The stage's own size: appWidth() is cut to whole units and would leave a sliver.
  background->setWidth(appBounds().width);
  background->setHeight(appBounds().height);
  container()->addChild(background);
  setBackground(std::move(background));
}

void AboutUsScene::createSpecsText() {
  LayoutEntry entry;
  entry.x = 0.6575925925925926;
  entry.y = 0.4427864583333333;
  entry.width = 0.2926851851851852;
  entry.height = 0.3501388888888889;
  const auto store = MyResource::assetStore();
  const Value* layout = store ? store->getObject(LAYOUT_NAME) : nullptr;
  if (layout != nullptr && layout->is_object() && layout->contains(TEXT_ENTRY)) {
    entry = LayoutEntry::fromValue(layout->at(TEXT_ENTRY));
  }
  TextFormat format;
  format.font = "myradpro_regular";
  format.size = 38 * Config::scaleWidth;
  format.color = 0x000000;
  format.horizontalAlign = TextAlign::Right;
  _specsText = std::make_shared<TextField>(appWidth() * entry.width, appHeight() * entry.height,
                                           entry.label.value_or(""), format);
  _specsText->setName("specsText");
  _specsText->setWordWrap(true);
  _specsText->setTouchable(false);
  _specsText->setPosition(entry.x * appWidth(), entry.y * appHeight());
  container()->addChild(_specsText);
}

void AboutUsScene::onShow() {
  const bool wasHidden = !visible();
  BaseScene::onShow();
  QuorAnimator::removeTween(this);
  if (wasHidden) setAlpha(0);
  QuorAnimator::justTween(this, {{"alpha", 1}}, FADE_SECONDS, "easeOut",
                          [this](DisplayObject*) { onShowComplete(); });
}

void AboutUsScene::onShowComplete(Event* /*event*/) {
  QuorAnimator::removeTween(this);
  updateStats();
}

void AboutUsScene::onHide() {
  QuorAnimator::removeTween(this);
  QuorAnimator::justTween(this, {{"alpha", 0}}, FADE_SECONDS, "easeOut",
                          [this](DisplayObject*) { onHideComplete(); });
}

void AboutUsScene::onHideComplete(Event* /*event*/) {
  QuorAnimator::removeTween(this);
  BaseScene::onHideComplete();
}

void AboutUsScene::updateStats() {
  if (!_specsText) return;
  _specsText->setText("Version: " + Utils::getBuildVersion() + "\nInfobase: " +
                      DataManager::getInstance().getInfoBase());
}

void AboutUsScene::onTouch(Event& event) {
  auto* touches = dynamic_cast<TouchEvent*>(&event);
  if (touches == nullptr || touches->getTouch(*this, TouchPhase::Ended) == nullptr) return;
  if (const auto sceneManager = _sceneManager.lock()) sceneManager->changeScreen(Config::PAGE_START);
}

}  // namespace ossel
