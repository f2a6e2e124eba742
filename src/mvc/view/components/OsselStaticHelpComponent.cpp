/*
 * Swaps a small button and a full-stage help layer for one another with a single flag. setShown()
 * is where the flag and both visibilities change, so one shows while the other is hidden; the
 * button's trigger and a touch on the layer both end there. initialize() leaves the whole
 * component transparent and deactivated, and activateHelp() brings it in later without touching
 * the flag.
 */
#include "mvc/view/components/OsselStaticHelpComponent.h"

#include <utility>

#include "configurations/Config.h"
#include "lib/QuorAnimator.h"
#include "platform/display/AssetManager.h"
#include "platform/display/Button.h"
#include "platform/display/Image.h"
#include "platform/display/Quad.h"
#include "platform/display/Sprite.h"
#include "platform/display/TouchEvent.h"
#include "utils/MyResource.h"

namespace ossel {
namespace {

// The drawn width of a texture at the UI scale; 0 when it is not loaded.
double scaledTextureWidth(const char* name) {
  const auto store = MyResource::assetStore();
  const auto texture = store ? store->getTexture(name) : nullptr;
  return texture ? texture->width() * Config::scaleWidth : 0;
}

}  // namespace

OsselStaticHelpComponent::OsselStaticHelpComponent(std::shared_ptr<IModel> model) : Component(std::move(model)) {}

OsselStaticHelpComponent::~OsselStaticHelpComponent() = default;

void OsselStaticHelpComponent::initialize() {
  const double stageWidth = Config::appBounds.width;
  const double stageHeight = Config::appBounds.height;

  const auto store = MyResource::assetStore();
  auto skin = store ? store->getTexture(BUTTON_TEXTURE) : nullptr;
  if (!skin) skin = MyResource::getInstance().placeholderTexture();
  _button = addChild(std::make_shared<Button>(skin));
  _button->setName("quickHelpButton");
  _button->setScale(Config::scaleWidth);
  // x is half of the width that the drawn search texture leaves free: on a stage 1080 wide with
  // the texture drawn at 980, it is 50. An unloaded texture counts as 0 wide, which puts the
  // button at the middle of the stage.
  _button->setPosition((stageWidth - scaledTextureWidth(SEARCH_TEXTURE)) / 2, TOP * stageHeight);
  _button->addEventListener(Event::TRIGGERED, [this](Event&) { setShown(!_shown); });

  _helpLayer = addChild(std::make_shared<Sprite>());
  _helpLayer->setName("quickHelpLayer");
  // The help covers everything below it: the scene beside the card is dimmed, as under
  // a tutorial, so no tray or button beneath reads as part of the help or above it.
  _backdrop = _helpLayer->addChild(std::make_shared<Quad>(stageWidth, stageHeight, 0x000000));
  _backdrop->setAlpha(BACKDROP_ALPHA);
  _helpPicture = _helpLayer->addChild(MyResource::getInstance().getImage(HELP_TEXTURE));
  _helpPicture->setName("quickHelpPicture");
  _helpPicture->alignPivotToCenter();
  _helpPicture->setScale(Config::scaleWidth);
  _helpPicture->setPosition(stageWidth / 2, stageHeight / 2);
  _helpLayer->addEventListener(Event::TOUCH, [this](Event& event) {
    auto* touches = event.as<TouchEvent>();
    // The press alone closes the help; the moves and the release that follow it carry no Began
    // touch and change nothing.
    if (touches == nullptr || !_shown || touches->getTouch(*_helpLayer, TouchPhase::Began) == nullptr) return;
    setShown(false);
    event.stopPropagation();
  });

  setShown(false);
  setAlpha(0);
  deactivate();
}

void OsselStaticHelpComponent::activateHelp() {
  activate();
  // A fade still running is dropped first, so a repeated call does not leave two tweens driving
  // the same alpha.
  QuorAnimator::removeTween(this);
  QuorAnimator::justTween(this, {{"alpha", 1}}, FADE_SECONDS, "easeOut");
}

bool OsselStaticHelpComponent::isStaticHelpOn() const { return _helpLayer && _helpLayer->visible(); }

void OsselStaticHelpComponent::setShown(bool shown) {
  _shown = shown;
  if (_helpLayer) _helpLayer->setVisible(shown);
  if (_button) _button->setVisible(!shown);
}

}  // namespace ossel
